#pragma once

#include <optional>
#include <string_view>

namespace tolva::platform::ui {

// The interface scale an X11 desktop asks for: `gdkScale` (the GDK_SCALE
// variable) when it is a whole number from 1 to 8, else the `Xft.dpi` of the
// X resource manager string (`resources`, lines of "name:\tvalue") over 96,
// else 1. Rounded to a quarter, the steps glyphs are kept at, within 1 … 8.
float displayScale(std::string_view resources, std::optional<std::string_view> gdkScale);

}  // namespace tolva::platform::ui
