#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

// Trimming by the Unicode white-space class (space, tab, line breaks,
// no-break space and the other Unicode spaces), over UTF-8 bytes.
namespace tolva::app {

// The byte offsets [from, to) of `s` without its white space at both ends;
// from == to when it is all white space.
std::pair<int64_t, int64_t> trimmedBounds(std::string_view s);

// Whether `s` is empty after trimming.
bool isBlank(std::string_view s);

}  // namespace tolva::app
