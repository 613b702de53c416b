#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "rope/node.h"

namespace tolva::rope {

// Bytes [Start, End) of a text replaced by Text.
struct Splice {
    int64_t Start = 0;
    int64_t End = 0;
    std::string_view Text;
    // Where a caller knows them: the leaf holding byte Start and that byte,
    // fetched a few splices ahead of the walk.
    const Node* Leaf = nullptr;
    const char* At = nullptr;
};

// The text with all splices applied. They refer to `root`, are sorted and do
// not overlap (a splice may start where the previous one ends, and then
// follows it). Nodes only `root` reaches are edited in place, shared ones are
// copied first, as ReplaceBytesInPlace does; the tree is walked once, each
// leaf visited at most once. Splices outside that order are applied one by
// one, from the last.
NodeRef SpliceInPlace(NodeRef root, std::span<const Splice> splices);

}  // namespace tolva::rope
