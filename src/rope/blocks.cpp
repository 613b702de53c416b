#include "rope/blocks.h"

#include <mutex>
#include <new>

#include "rope/node.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TOLVA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TOLVA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TOLVA_POISON(p, n) ((void)(p), (void)(n))
#define TOLVA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tolva::rope::detail {
namespace {

// Every leaf of more than kSmallest bytes, up to the largest Build makes,
// takes one block of kBlockSize; smaller ones waste too much of it.
constexpr size_t kLargest = 4099;
constexpr size_t kSmallest = 2048;
constexpr size_t kBlockSize = sizeof(Node) + sizeof(LeafIndex) + kLargest;
// Free blocks kept; more go back to the general allocator.
constexpr size_t kKept = 1024;

bool pooled(size_t bytes) {
    return bytes > sizeof(Node) + sizeof(LeafIndex) + kSmallest && bytes <= kBlockSize;
}

class Pool {
public:
    void* take() {
        {
            std::lock_guard lock(mu_);
            if (count_ > 0) {
                void* p = free_[--count_];
                TOLVA_UNPOISON(p, kBlockSize);
                return p;
            }
        }
        return ::operator new(kBlockSize);
    }

    void give(void* p) noexcept {
        {
            std::lock_guard lock(mu_);
            if (count_ < kKept) {
                TOLVA_POISON(p, kBlockSize);
                free_[count_++] = p;
                return;
            }
        }
        ::operator delete(p);
    }

private:
    std::mutex mu_;
    void* free_[kKept] = {};
    size_t count_ = 0;
};

// Never destroyed: nodes of static texts are freed after every destructor ran.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

// Inner blocks freed on this thread, for its next edits. Plain data, so it
// stays usable while the thread's destructors run and nodes die after them.
struct InnerCache {
    static constexpr size_t kKept = 256;
    void* free[kKept];
    size_t count;
    bool closed;
};
thread_local InnerCache innerCache;

// Empties the cache when the thread ends; later frees go past it.
struct InnerCacheCloser {
    ~InnerCacheCloser() {
        while (innerCache.count > 0) {
            void* p = innerCache.free[--innerCache.count];
            TOLVA_UNPOISON(p, sizeof(Node));
            ::operator delete(p);
        }
        innerCache.closed = true;
    }
};
thread_local InnerCacheCloser innerCacheCloser;

}  // namespace

void* allocateInner() {
    InnerCache& c = innerCache;
    if (c.count == 0) return ::operator new(sizeof(Node));
    void* p = c.free[--c.count];
    TOLVA_UNPOISON(p, sizeof(Node));
    return p;
}

void freeInner(void* p) noexcept {
    InnerCache& c = innerCache;
    if (c.closed || c.count == InnerCache::kKept) {
        ::operator delete(p);
        return;
    }
    (void)innerCacheCloser;  // constructed before the thread keeps a block
    TOLVA_POISON(p, sizeof(Node));
    c.free[c.count++] = p;
}

void* allocateBlock(size_t bytes) {
    if (pooled(bytes)) return pool().take();
    return ::operator new(bytes);
}

size_t blockCapacity(size_t bytes) {
    // A leaf past kSmallest bytes is always in a reused block: allocated there
    // or grown in place within one. One that shrank below is treated as full.
    return pooled(bytes) ? kBlockSize : bytes;
}

void freeBlock(void* p, size_t bytes) noexcept {
    if (pooled(bytes)) {
        pool().give(p);
        return;
    }
    ::operator delete(p);
}

}  // namespace tolva::rope::detail
