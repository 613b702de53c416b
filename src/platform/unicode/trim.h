#pragma once

#include <string_view>

namespace tolva::platform::unicode {

// `s` without leading and trailing White_Space runes.
std::string_view trimSpace(std::string_view s);

}  // namespace tolva::platform::unicode
