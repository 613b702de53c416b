#pragma once

#include <cstdint>

namespace tolva::diff {

// Elements [A0, A1) of the old sequence were replaced by [B0, B1) of the new
// one; 0-based, half-open. Never empty on both sides.
struct Hunk {
    int64_t A0 = 0;
    int64_t A1 = 0;
    int64_t B0 = 0;
    int64_t B1 = 0;

    bool operator==(const Hunk&) const = default;
};

// Byte offsets into a string, half-open.
struct Range {
    int64_t Start = 0;
    int64_t End = 0;

    bool operator==(const Range&) const = default;
};

}  // namespace tolva::diff
