#pragma once

#include <memory>

#include "app/services/completion/completer.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::completion {

// Gives the window `a` word completion: the window's `complete` and `typing` slots
// (pass `view.core().slots`) answer through the returned completer.
std::shared_ptr<Completer> installCompletion(window::WindowSlots& slots,
                                             const std::shared_ptr<App>& a);

}  // namespace tolva::app::completion
