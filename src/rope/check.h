#pragma once

#include "base/error.h"
#include "rope/node.h"
#include "rope/text.h"

namespace tolva::rope {

// Checks every node of a tree: both children or none, non-empty leaves, counts
// and heights consistent with the children, AVL balance, and each leaf's marks
// equal to marks built afresh from its bytes. Iterative, so it also walks
// degenerate trees. The error names the first broken rule. Costs a pass over
// every byte: for tests and the sanitizer build's `TOLVA_ASSERT`s.
Result<void> checkTree(const Node* root);
Result<void> checkTree(const Text& text);

}  // namespace tolva::rope
