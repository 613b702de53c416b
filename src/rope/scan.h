#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "rope/summary.h"

// Byte scans on leaf-sized strings, the inner loops of lookups.
namespace tolva::rope::detail {

// countNewlines of longer texts, a block at a time.
int64_t countNewlinesInBlocks(std::string_view s);

// Most texts an edit inserts or removes are a few bytes, too few for the
// block scan to pay: they are counted inline.
inline int64_t countNewlines(std::string_view s) {
    constexpr size_t kShort = 16;
    if (s.size() <= kShort) return std::count(s.begin(), s.end(), '\n');
    return countNewlinesInBlocks(s);
}

// Offset just past the n-th "\n" of `s` (n >= 1); s.size() when there are fewer.
int64_t afterNthNewline(std::string_view s, int64_t n);

// Offset just past the n-th "\n" counted from the end of `s` (n >= 1); 0 when
// there are fewer.
int64_t afterNthLastNewline(std::string_view s, int64_t n);

// Runes and UTF-16 units of well-formed UTF-8, counted by byte class: every
// byte but a continuation byte starts a rune, and a lead byte of 0xF0 or more
// starts one of two units.
struct RuneCounts {
    int64_t runes;
    int64_t units;
};
RuneCounts wellFormedCounts(std::string_view s);
// The units alone, in one pass.
int64_t wellFormedUnits(std::string_view s);

struct Walked {
    size_t bytes;
    int64_t runes;
};

// Walks whole runes of well-formed UTF-8 while their cost fits in `budget`: a
// rune costs one, or with `unitCost` its UTF-16 units.
Walked walkWellFormed(std::string_view s, int64_t budget, bool unitCost);

// The counts of `s` taken sixteen bytes at a time, when it is well-formed
// UTF-8; none when it is not, when it is shorter than sixteen bytes, or
// where blocks are not compared with SSE2.
std::optional<Scanned> wellFormedBlocks(std::string_view s);

}  // namespace tolva::rope::detail
