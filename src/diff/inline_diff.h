#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "diff/tokens.h"

namespace tolva::diff {

// How the changed parts inside a changed line are shown.
enum class DiffInline : uint8_t {
    WordsMerged = 0,  // words, with gaps of at most one rune closed
    Words = 1,
    Span = 2,  // one span from the first to the last change
    Characters = 3,
    None = 4,
};

// 1 for strings equal but for white space; otherwise the bytes of their
// common prefix and suffix over the longer length, white space removed.
double similarity(std::string_view a, std::string_view b);

// The offset into the longer list (`b` when both are as long) at which the
// shorter one lines up best; 0 when the lists are as long, one is empty, or
// the search would take more than 4096 line comparisons.
int64_t alignBySimilarity(std::span<const std::string_view> a, std::span<const std::string_view> b);

// The changed byte ranges of two lines, shaped by `mode`.
Changed inlineDiff(std::string_view a, std::string_view b, DiffInline mode);

}  // namespace tolva::diff
