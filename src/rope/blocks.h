#pragma once

#include <cstddef>

// Memory for nodes. Leaf-sized blocks are kept for reuse: edits free and take
// one almost every time, and the general allocator handles blocks of that
// size slowly (it merges its small free chunks before each one).
namespace tolva::rope::detail {

void* allocateBlock(size_t bytes);
// `bytes` is the size the block was allocated with.
void freeBlock(void* p, size_t bytes) noexcept;

}  // namespace tolva::rope::detail
