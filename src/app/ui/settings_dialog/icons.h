#pragma once

#include <string_view>

// The settings dialog's icons: SVG drawings on a 16 × 16 view box, stroked
// in the current colour with round caps. The keyboard icon belongs to the
// shortcuts page; `closeIcon` also serves its key chips and the terminal
// header.
namespace tolva::app::icons {

std::string_view general();
std::string_view editor();
std::string_view appearance();
std::string_view fonts();
std::string_view keyboard();
std::string_view system();
std::string_view light();
std::string_view dark();
std::string_view closeIcon();
std::string_view check();
std::string_view minus();
std::string_view plus();

}  // namespace tolva::app::icons
