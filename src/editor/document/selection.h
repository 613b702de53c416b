#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "base/error.h"

namespace tolva::editor {

// A selection as the host sees it. A head before the anchor is a selection
// made backwards.
struct Selection {
    int64_t Anchor = 0;
    int64_t Head = 0;

    int64_t Start() const { return std::min(Anchor, Head); }
    int64_t End() const { return std::max(Anchor, Head); }
    bool Empty() const { return Anchor == Head; }
    bool operator==(const Selection&) const = default;
};

// The editor's own selection. `goal` is the x that vertical motion keeps (-1
// none); `id` is the creation number, and the greatest id is the primary.
struct Sel {
    int64_t anchor = 0;
    int64_t head = 0;
    float goal = -1;
    int64_t id = 0;

    int64_t start() const { return std::min(anchor, head); }
    int64_t end() const { return std::max(anchor, head); }
    bool empty() const { return anchor == head; }
    bool operator==(const Sel&) const = default;
};

// Sorts the list by start, then end, and merges overlapping selections, a
// caret touching another selection and carets at one offset. Two non-empty
// selections that only touch stay apart. A merged selection keeps the greater
// id and the direction of the selection that owned it; its goal is cleared.
void mergeSels(std::vector<Sel>& sels);

// Index of the primary selection (the greatest id, the first on a tie); 0 for
// an empty list.
size_t primaryIndex(std::span<const Sel> sels);

// Checks a list as `mergeSels` leaves it, within a text of `len` bytes: never
// empty, sorted, disjoint (only two non-empty selections may touch), every
// offset in [0, len]. The error names the first broken rule.
Result<void> checkSels(std::span<const Sel> sels, int64_t len);

}  // namespace tolva::editor
