#pragma once

#include <functional>

#include "platform/ui/geometry.h"

// Where a window is now: new windows open beside it. UI thread.
namespace tolva::app {

struct App;

// The bounds of the native window of `a` now, after the user's moves and
// resizes (start-up); unset, the window's bounds as restored. Replaceable in
// tests.
std::function<platform::ui::Rect(const App&)>& windowBounds();

}  // namespace tolva::app
