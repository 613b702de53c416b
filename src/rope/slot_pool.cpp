#include "rope/slot_pool.h"

#include <sys/mman.h>

#include <bit>
#include <new>

#include "rope/poison.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Regions are not heap memory, so the leak checker is told to look for
// references in them.
#define TOLVA_WATCH(p, n) __lsan_register_root_region(p, n)
#define TOLVA_UNWATCH(p, n) __lsan_unregister_root_region(p, n)
#else
#define TOLVA_WATCH(p, n) ((void)(p), (void)(n))
#define TOLVA_UNWATCH(p, n) ((void)(p), (void)(n))
#endif

namespace tolva::rope::detail {

// The header at the start of each region, followed by the stack of its free
// slot numbers. Free slots are never written, so they stay poisoned whole.
struct SlotPool::Region {
    Region* prev = nullptr;
    Region* next = nullptr;
    uint32_t live = 0;       // slots in use
    uint32_t carved = 0;     // slots handed out at least once; the rest untouched
    uint32_t freeCount = 0;  // entries on the free stack
    bool open = false;       // in the list of regions with a free slot

    uint16_t* freeSlots() { return reinterpret_cast<uint16_t*>(this + 1); }
    char* base() { return reinterpret_cast<char*>(this); }
};

namespace {

size_t roundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

size_t headerBytes(size_t slots, size_t align) {
    return roundUp(sizeof(SlotPool::Region) + slots * sizeof(uint16_t), align);
}

void* mapRegion() {
    // Twice the size, so that an aligned region lies inside; the rest goes back.
    size_t span = 2 * kRegionBytes;
    void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    auto start = reinterpret_cast<uintptr_t>(m);
    uintptr_t aligned = (start + kRegionBytes - 1) & ~(uintptr_t{kRegionBytes} - 1);
    if (aligned > start) munmap(m, aligned - start);
    uintptr_t end = aligned + kRegionBytes;
    if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
    auto* region = reinterpret_cast<void*>(aligned);
    // Only a hint: without huge pages the region works the same, only slower.
    madvise(region, kRegionBytes, MADV_HUGEPAGE);
    return region;
}

}  // namespace

SlotPool::SlotPool(size_t slotBytes, size_t keptEmptyRegions)
    : slotBytes_(slotBytes), keptEmpty_(keptEmptyRegions) {
    size_t align = std::min<size_t>(size_t{1} << std::countr_zero(slotBytes), 128);
    size_t slots = (kRegionBytes - sizeof(Region)) / (slotBytes + sizeof(uint16_t));
    while (headerBytes(slots + 1, align) + (slots + 1) * slotBytes <= kRegionBytes)
        ++slots;
    while (headerBytes(slots, align) + slots * slotBytes > kRegionBytes)
        --slots;
    slotsPerRegion_ = slots;
    firstSlot_ = headerBytes(slots, align);
}

void SlotPool::link(Region* r, bool front) {
    r->open = true;
    if (!open_) {
        r->prev = r->next = r;
        open_ = r;
        return;
    }
    Region* last = open_->prev;
    r->prev = last;
    r->next = open_;
    last->next = r;
    open_->prev = r;
    if (front) open_ = r;
}

void SlotPool::unlink(Region* r) {
    r->open = false;
    if (r->next == r) {
        open_ = nullptr;
    } else {
        r->prev->next = r->next;
        r->next->prev = r->prev;
        if (open_ == r) open_ = r->next;
    }
    r->prev = r->next = nullptr;
}

SlotPool::Region* SlotPool::newRegion() {
    void* mem = mapRegion();
    auto* r = new (mem) Region;
    TOLVA_WATCH(r->base() + firstSlot_, slotsPerRegion_ * slotBytes_);
    TOLVA_POISON(r->base() + firstSlot_, slotsPerRegion_ * slotBytes_);
    ++regions_;
    ++empty_;
    link(r, true);
    return r;
}

void* SlotPool::takeLocked() {
    Region* r = open_ ? open_ : newRegion();
    uint32_t slot = r->freeCount > 0 ? r->freeSlots()[--r->freeCount] : r->carved++;
    if (r->live++ == 0) --empty_;
    if (r->freeCount == 0 && r->carved == slotsPerRegion_) unlink(r);
    void* p = r->base() + firstSlot_ + slot * slotBytes_;
    TOLVA_UNPOISON(p, slotBytes_);
    return p;
}

void SlotPool::giveLocked(void* p) noexcept {
    auto* r =
        reinterpret_cast<Region*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kRegionBytes} - 1));
    auto slot = (static_cast<char*>(p) - r->base() - firstSlot_) / slotBytes_;
    TOLVA_POISON(p, slotBytes_);
    r->freeSlots()[r->freeCount++] = static_cast<uint16_t>(slot);
    if (--r->live == 0) {
        if (empty_ >= keptEmpty_) {
            if (r->open) unlink(r);
            TOLVA_UNWATCH(r->base() + firstSlot_, slotsPerRegion_ * slotBytes_);
            TOLVA_UNPOISON(r->base() + firstSlot_, slotsPerRegion_ * slotBytes_);
            munmap(r, kRegionBytes);
            --regions_;
            return;
        }
        ++empty_;
    }
    // A region that was full comes after the others, which fill up first.
    if (!r->open) link(r, false);
}

void* SlotPool::take() {
    std::lock_guard lock(mu_);
    return takeLocked();
}

void SlotPool::give(void* p) noexcept {
    std::lock_guard lock(mu_);
    giveLocked(p);
}

size_t SlotPool::takeMany(void** out, size_t n) {
    std::lock_guard lock(mu_);
    for (size_t i = 0; i < n; ++i) {
        try {
            out[i] = takeLocked();
        } catch (const std::bad_alloc&) {
            if (i == 0) throw;
            return i;
        }
    }
    return n;
}

void SlotPool::giveMany(void* const* slots, size_t n) noexcept {
    std::lock_guard lock(mu_);
    for (size_t i = 0; i < n; ++i)
        giveLocked(slots[i]);
}

size_t SlotPool::mappedBytes() const {
    std::lock_guard lock(mu_);
    return regions_ * kRegionBytes;
}

}  // namespace tolva::rope::detail
