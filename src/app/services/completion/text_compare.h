#pragma once

#include <cstdint>

#include "rope/text.h"

// Comparisons of two versions of a text, piece against piece, never copying
// either. Any thread.
namespace tolva::app::completion {

// The number of equal leading bytes, at most min(both lengths, limit).
int64_t commonPrefix(const rope::Text& a, const rope::Text& b, int64_t limit);

// Whether bytes [from, to) of `a` equal as many bytes of `b` from `bFrom`.
bool sameSnapshotSlice(const rope::Text& a, int64_t from, int64_t to, const rope::Text& b,
                       int64_t bFrom);

// The number of equal trailing bytes, never counting into the first `p`
// bytes of either: blocks from the ends of 4 KiB doubling up to 1 MiB, the
// first unequal one searched by halves.
int64_t commonSuffix(const rope::Text& a, const rope::Text& b, int64_t p);

}  // namespace tolva::app::completion
