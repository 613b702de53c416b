#pragma once

// Heap allocations of the calling thread while `counting` is set, for suites
// that report allocations. ui_bench.cpp replaces operator new for the whole
// executable, except under AddressSanitizer, whose own operator new checks
// that each delete matches it.
namespace tolva::bench {

inline thread_local bool counting = false;
inline thread_local long counted = 0;
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountsAllocations = false;
#else
inline constexpr bool kCountsAllocations = true;
#endif

}  // namespace tolva::bench
