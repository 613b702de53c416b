#pragma once

// Heap allocations of the benchmark's thread while `counting` is set: every
// operator new of the program passes through alloc_count.cpp. Not under
// AddressSanitizer, whose own operator new checks that each delete matches it:
// libraries that allocate through it (Mesa's LLVM in the GL benchmarks) would
// free through ours.
namespace tolva::bench {

extern thread_local bool counting;
extern thread_local long counted;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountsAllocations = false;
#else
inline constexpr bool kCountsAllocations = true;
#endif

}  // namespace tolva::bench
