#include "rope/regions.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tolva::rope::detail {

void* mapRegions(size_t bytes) {
    // One region more, so that an aligned run lies inside; the rest goes back.
    size_t span = bytes + kRegionBytes;
    void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    auto start = reinterpret_cast<uintptr_t>(m);
    uintptr_t aligned = (start + kRegionBytes - 1) & ~(uintptr_t{kRegionBytes} - 1);
    if (aligned > start) munmap(m, aligned - start);
    uintptr_t end = aligned + bytes;
    if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
    auto* run = reinterpret_cast<void*>(aligned);
    // Only a hint: without huge pages the memory works the same, only slower.
    madvise(run, bytes, MADV_HUGEPAGE);
    return run;
}

void unmapRegions(void* p, size_t bytes) noexcept {
    munmap(p, bytes);
}

}  // namespace tolva::rope::detail
