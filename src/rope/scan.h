#pragma once

#include <cstdint>
#include <string_view>

// Newline scans on leaf-sized strings, the inner loops of line lookups.
namespace tolva::rope::detail {

int64_t countNewlines(std::string_view s);

// Offset just past the n-th "\n" of `s` (n >= 1); s.size() when there are fewer.
int64_t afterNthNewline(std::string_view s, int64_t n);

}  // namespace tolva::rope::detail
