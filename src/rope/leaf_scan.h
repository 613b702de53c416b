#pragma once

#include <optional>
#include <string_view>

#include "rope/leaf_index.h"
#include "rope/summary.h"

// A new leaf's counts and marks taken in one pass over its bytes: a file read
// into a tree is scanned once, not once for its counts and again for its marks.
namespace tolva::rope::detail {

// wellFormedBlocks, filling in the marks of `s` (at most kMarks * kStretch +
// kStretch - 1 bytes) as the blocks go by; none on the same terms, and then
// the marks are not filled in.
std::optional<Scanned> markedBlocks(std::string_view s, LeafIndex& marks);

}  // namespace tolva::rope::detail
