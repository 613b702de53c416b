#pragma once

#include <cstdint>
#include <optional>

namespace tolva::platform::sys {

// The allocator's view of the heap, in bytes.
struct HeapStats {
    std::uint64_t arena = 0;          // obtained from the system through brk
    std::uint64_t mapped = 0;         // obtained through mmap (large blocks)
    std::uint64_t inUse = 0;          // handed out and not freed
    std::uint64_t free = 0;           // free inside the arena, not yet returned
    std::uint64_t topReleasable = 0;  // the free tail that a trim returns at once
};

HeapStats heapStats();

// Free heap bytes the allocator still holds instead of the system.
std::uint64_t unreturnedHeapBytes();

// The memory the system can give without swapping (MemAvailable of
// /proc/meminfo), in bytes; none when it cannot be read.
std::optional<std::int64_t> availableMemory();

// Gives as much free heap memory back to the system as the allocator can.
void returnMemory();

}  // namespace tolva::platform::sys
