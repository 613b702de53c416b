#pragma once

#include <memory>

#include "app/ui/window/window_view.h"

namespace tolva::app::symbols {

// Gives the window `a` go to definition (its hooks' gotoDefinition slot:
// pass `view.core().hooks`) and points the quick panel's go to symbol at
// the scanner and the documents' cached symbols.
void installSymbols(window::WindowHooks& hooks, const std::shared_ptr<App>& a);

}  // namespace tolva::app::symbols
