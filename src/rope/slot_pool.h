#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

// Slots of one size cut from 2 MiB huge-page regions of their own; a region
// goes back once empty, but for a few kept. Why: README.md, "Blocks, slot pools
// and huge-page regions".
namespace tolva::rope::detail {

inline constexpr size_t kRegionBytes = size_t{2} << 20;

class SlotPool {
public:
    // `slotBytes` is a multiple of 64; slots start on a multiple of their
    // size's largest power-of-two factor, up to 128.
    SlotPool(size_t slotBytes, size_t keptEmptyRegions);
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    // Throws std::bad_alloc when the system has no memory left, as new does.
    void* take();
    void give(void* p) noexcept;
    // Puts up to `n` slots into `out` under one lock and says how many: fewer
    // only when the system ran out of memory after the first.
    size_t takeMany(void** out, size_t n);
    void giveMany(void* const* slots, size_t n) noexcept;

    size_t slotBytes() const { return slotBytes_; }
    // Bytes of the regions currently held from the system.
    size_t mappedBytes() const;

    struct Region;

private:
    void* takeLocked();
    void giveLocked(void* p) noexcept;
    Region* newRegion();
    void link(Region* r, bool front);
    void unlink(Region* r);

    const size_t slotBytes_;
    const size_t keptEmpty_;
    size_t slotsPerRegion_;
    size_t firstSlot_;  // offset of slot 0 in a region, past its header
    mutable std::mutex mu_;
    Region* open_ = nullptr;  // regions with a free slot, the one to use first
    size_t regions_ = 0;
    size_t empty_ = 0;  // regions kept with no slot in use
};

}  // namespace tolva::rope::detail
