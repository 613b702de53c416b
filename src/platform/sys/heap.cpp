#include "platform/sys/heap.h"

#include <malloc.h>

namespace tolva::platform::sys {

HeapStats heapStats() {
    const struct mallinfo2 m = mallinfo2();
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

}  // namespace tolva::platform::sys
