#pragma once

#include <cmark-gfm.h>

#include "platform/markdown/tree.h"

namespace tolva::platform::markdown::detail {

// The drawn tree of a parsed document: one block per top-level node, in
// cmark's order. Walks cmark's iterator with a stack of its own, capped at
// `kMaxNesting` containers, so input nesting of any depth costs no stack.
Tree buildTree(cmark_node* root);

}  // namespace tolva::platform::markdown::detail
