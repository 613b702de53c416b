/*
 * Reports the allocator's counters through mallinfo2, trims the heap on request and reads the
 * system's available memory from /proc/meminfo.
 */
#include "platform/sys/heap.h"

#include <malloc.h>

#include <cstdio>

namespace tolva::platform::sys {

HeapStats heapStats() {
    const struct mallinfo2 m = mallinfo2();
    // Blocks obtained through mmap are not part of uordblks, so hblkhd is added to get all bytes
    // in use.
    return HeapStats{
        .arena = m.arena,
        .mapped = m.hblkhd,
        .inUse = m.uordblks + m.hblkhd,
        .free = m.fordblks,
        .topReleasable = m.keepcost,
    };
}

std::uint64_t unreturnedHeapBytes() {
    return heapStats().free;
}

void returnMemory() {
    malloc_trim(0);
}

std::optional<std::int64_t> availableMemory() {
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return std::nullopt;
    char line[256];
    std::optional<std::int64_t> out;
    while (std::fgets(line, sizeof line, f)) {
        long long kib = 0;
        // Other lines fail on the literal prefix and give 0. A value of 2048 kB becomes 2097152
        // bytes.
        if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) {
            out = std::int64_t(kib) * 1024;
            break;
        }
    }
    std::fclose(f);
    return out;
}

}  // namespace tolva::platform::sys
