#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/ui/window.h"

namespace tolva::platform::ui::widgets {

// Opaque white or opaque black, whichever reads better on `c` (by its
// relative luminance; its alpha plays no part).
Color textOn(Color c);

// A compact text button for rows of text: as high as the larger of the
// label size plus 12 and 24, the label one size below the theme's (at least
// 8). A primary one is filled with the accent. A click leaves the keyboard
// focus where it is.
El smallButton(Context& c, Key key, std::string_view label, bool primary, ActionFn onClick);

// A 22 × 22 button holding a 14 × 14 icon (an image drawn in the muted text
// colour), its label as accessible label and tooltip.
El iconButton(Context& c, Key key, std::uint64_t icon, std::string_view label, ActionFn onClick);

template <class F>
requires(!std::is_same_v<std::decay_t<F>, ActionFn>) El
    smallButton(Context& c, Key key, std::string_view label, bool primary, F&& f) {
    return smallButton(c, key, label, primary, ActionFn::make(c.arena(), std::forward<F>(f)));
}
template <class F>
requires(!std::is_same_v<std::decay_t<F>, ActionFn>) El
    iconButton(Context& c, Key key, std::uint64_t icon, std::string_view label, F&& f) {
    return iconButton(c, key, icon, label, ActionFn::make(c.arena(), std::forward<F>(f)));
}

}  // namespace tolva::platform::ui::widgets
