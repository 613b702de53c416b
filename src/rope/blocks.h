#pragma once

#include <cstddef>
#include <cstdint>

// Memory for nodes. Leaf-sized blocks are kept for reuse: edits free and take
// one almost every time, and the general allocator handles blocks of that
// size slowly (it merges its small free chunks before each one). Leaf-sized
// and inner blocks come from regions of their own (slot_pool.h).
namespace tolva::rope::detail {

// Where a node's block came from.
enum class BlockKind : uint8_t { heap, leafSlot, innerSlot };

// Where allocateBlock takes a block of `bytes` bytes from.
BlockKind leafBlockKind(size_t bytes);
void* allocateBlock(size_t bytes);
void freeBlock(void* p, BlockKind kind) noexcept;
// How many bytes a leaf block of `bytes` bytes has room for.
size_t blockCapacity(size_t bytes, BlockKind kind);

// Blocks of sizeof(Node) for inner nodes. Freed ones are kept per thread
// without a lock: an edit frees about as many as it takes, and the general
// allocator spends more on them than the rest of a small edit.
void* allocateInner();
void freeInner(void* p) noexcept;

// Bytes of the regions that node blocks hold from the system.
size_t mappedNodeBytes();

}  // namespace tolva::rope::detail
