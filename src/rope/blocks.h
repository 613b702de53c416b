#pragma once

#include <cstddef>

// Memory for nodes. Leaf-sized blocks are kept for reuse: edits free and take
// one almost every time, and the general allocator handles blocks of that
// size slowly (it merges its small free chunks before each one).
namespace tolva::rope::detail {

void* allocateBlock(size_t bytes);
// `bytes` is the size the block was allocated with, or, for a leaf edited in
// place, the size of the node and the bytes it holds now.
void freeBlock(void* p, size_t bytes) noexcept;
// How many bytes a block allocated with `bytes` bytes has room for.
size_t blockCapacity(size_t bytes);

// Blocks of sizeof(Node) for inner nodes. Freed ones are kept per thread
// without a lock: an edit frees about as many as it takes, and the general
// allocator spends more on them than the rest of a small edit.
void* allocateInner();
void freeInner(void* p) noexcept;

}  // namespace tolva::rope::detail
