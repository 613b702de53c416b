#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::symbols {

// Gives the window `a` go to definition (the window's gotoDefinition slot:
// pass `view.core().slots`).
void installSymbols(window::WindowSlots& slots, const std::shared_ptr<App>& a);

// Points the quick panel's go to symbol at the scanner and the documents'
// cached symbols: start-up binds them once.
void wireSymbols(Services& services);

}  // namespace tolva::app::symbols
