#pragma once

#include <functional>
#include <string_view>

#include "base/clock.h"

// A window's notice in its status bar: any part reports a result or a
// failure with `notify` or `notifyError`. A notice lives 4 seconds from its
// own call, unless a newer one replaces it first; a window without its native
// window yet keeps it until the next one. UI thread.
namespace tolva::app {

struct App;

namespace window {

// How long a notice shows.
inline constexpr Clock::Duration kNoticeLife = std::chrono::seconds(4);

// Shows `text` (empty hides the notice at once); with the window's native
// window's timer (`NativeWindow::after`) it is cleared 4 seconds later unless another notice came
// meanwhile.
void notify(App& a, std::string_view text);
// The same, marked as a failure: the warning icon, the danger colour.
void notifyError(App& a, std::string_view text);

}  // namespace window
}  // namespace tolva::app
