#pragma once

#include <cstddef>
#include <cstdint>

// Memory for nodes: leaf slots, inner slots with a per-thread cache, the heap
// for the rest. Why each exists: README.md, "Blocks, slot pools and huge-page regions".
namespace tolva::rope::detail {

// Where a node's block came from.
enum class BlockKind : uint8_t { heap, leafSlot, innerSlot };

// Where allocateBlock takes a block of `bytes` bytes from.
BlockKind leafBlockKind(size_t bytes);
void* allocateBlock(size_t bytes);
void freeBlock(void* p, BlockKind kind) noexcept;
// How many bytes a leaf block of `bytes` bytes has room for.
size_t blockCapacity(size_t bytes, BlockKind kind);

// Blocks of sizeof(Node) for inner nodes; freed ones are kept per thread
// without a lock, so these are safe from any thread.
void* allocateInner();
void freeInner(void* p) noexcept;

// Bytes of the regions that node blocks hold from the system.
size_t mappedNodeBytes();

}  // namespace tolva::rope::detail
