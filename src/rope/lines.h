#pragma once

#include <cstdint>
#include <string_view>

#include "rope/scan.h"
#include "rope/tree.h"

// Line-break counts for code that walks leaves and strings itself.
namespace tolva::rope {

// The "\n" bytes of `s`; short strings are counted inline, longer ones a
// block at a time.
inline int64_t CountNewlines(std::string_view s) {
    return detail::countNewlines(s);
}

// The "\n" bytes among bytes [start, end) of the text under `node`
// (0 <= start <= end <= its length). A leaf answers from its marks, reading
// only the bytes near each end, so long ranges cost no scan.
inline int64_t LinesBetween(const Node* node, int64_t start, int64_t end) {
    return detail::PrefixLines(node, end) - detail::PrefixLines(node, start);
}

}  // namespace tolva::rope
