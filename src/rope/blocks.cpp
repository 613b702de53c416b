#include "rope/blocks.h"

#include <algorithm>
#include <new>

#include "rope/node.h"
#include "rope/poison.h"
#include "rope/slot_pool.h"

namespace tolva::rope::detail {
namespace {

// Every leaf of more than kSmallest bytes, up to the largest Build makes,
// takes one block of kBlockSize; smaller ones waste too much of it.
constexpr size_t kLargest = 4099;
constexpr size_t kSmallest = 2048;
constexpr size_t kBlockSize = sizeof(Node) + sizeof(LeafIndex) + kLargest;
// A leaf's node and index share one aligned pair of cache lines, which the
// processor fetches together.
constexpr size_t kLeafSlot = (kBlockSize + 127) / 128 * 128;
static_assert(sizeof(Node) == 64 && sizeof(LeafIndex) == 64);

// Empty regions kept for the next texts; more go back to the system.
constexpr size_t kKeptLeafRegions = 2;
constexpr size_t kKeptInnerRegions = 1;

// Never destroyed: nodes of static texts are freed after every destructor ran.
SlotPool& leafSlots() {
    static auto* p = new SlotPool(kLeafSlot, kKeptLeafRegions);
    return *p;
}

SlotPool& innerSlots() {
    static auto* p = new SlotPool(sizeof(Node), kKeptInnerRegions);
    return *p;
}

// Inner blocks freed on this thread, for its next edits, and blocks taken in
// batches. Plain data, so it stays usable while the thread's destructors run
// and nodes die after them.
struct InnerCache {
    static constexpr size_t kKept = 256;
    static constexpr size_t kBatch = 64;
    void* free[kKept];
    size_t count;
    bool closed;
};
thread_local InnerCache innerCache;

// Empties the cache when the thread ends; later frees go past it.
struct InnerCacheCloser {
    ~InnerCacheCloser() {
        for (size_t i = 0; i < innerCache.count; ++i)
            TOLVA_UNPOISON(innerCache.free[i], sizeof(Node));
        innerSlots().giveMany(innerCache.free, innerCache.count);
        innerCache.count = 0;
        innerCache.closed = true;
    }
};
thread_local InnerCacheCloser innerCacheCloser;

}  // namespace

void* allocateInner() {
    InnerCache& c = innerCache;
    if (c.count == 0) {
        if (c.closed) return innerSlots().take();
        (void)innerCacheCloser;  // constructed before the thread keeps a block
        c.count = innerSlots().takeMany(c.free, InnerCache::kBatch);
        for (size_t i = 0; i < c.count; ++i)
            TOLVA_POISON(c.free[i], sizeof(Node));
    }
    void* p = c.free[--c.count];
    TOLVA_UNPOISON(p, sizeof(Node));
    return p;
}

void freeInner(void* p) noexcept {
    InnerCache& c = innerCache;
    if (c.closed) {
        innerSlots().give(p);
        return;
    }
    (void)innerCacheCloser;
    if (c.count == InnerCache::kKept) {
        // The older half goes back, so that a region can empty out.
        constexpr size_t kBack = InnerCache::kKept / 2;
        for (size_t i = 0; i < kBack; ++i)
            TOLVA_UNPOISON(c.free[i], sizeof(Node));
        innerSlots().giveMany(c.free, kBack);
        std::copy(c.free + kBack, c.free + c.count, c.free);
        c.count -= kBack;
    }
    TOLVA_POISON(p, sizeof(Node));
    c.free[c.count++] = p;
}

size_t mappedNodeBytes() {
    return leafSlots().mappedBytes() + innerSlots().mappedBytes();
}

BlockKind leafBlockKind(size_t bytes) {
    bool slot = bytes > sizeof(Node) + sizeof(LeafIndex) + kSmallest && bytes <= kBlockSize;
    return slot ? BlockKind::leafSlot : BlockKind::heap;
}

void* allocateBlock(size_t bytes) {
    if (leafBlockKind(bytes) == BlockKind::leafSlot) return leafSlots().take();
    return ::operator new(bytes);
}

size_t blockCapacity(size_t bytes, BlockKind kind) {
    // No larger than the largest leaf Build makes, though the slot has room.
    return kind == BlockKind::leafSlot ? kBlockSize : bytes;
}

void freeBlock(void* p, BlockKind kind) noexcept {
    switch (kind) {
        case BlockKind::leafSlot:
            leafSlots().give(p);
            return;
        case BlockKind::innerSlot:
            freeInner(p);
            return;
        case BlockKind::heap:
            ::operator delete(p);
            return;
    }
}

}  // namespace tolva::rope::detail
