#pragma once

// Heap allocations of the current thread, counted by a replaced global
// operator new (alloc_testing.cpp). The replacement holds for the whole
// executable that links `tolva_alloc_testing`, so allocation tests live in
// executables of their own.
namespace tolva::testing {

// Set while this thread's allocations are counted; each one adds to `countedAllocations`.
extern thread_local bool countingAllocations;
extern thread_local long countedAllocations;

// Whether this executable counts at all: `tolva_alloc_testing_beside_asan`
// leaves operator new alone under AddressSanitizer, for programs that load
// libraries allocating through the sanitizer's own one (Mesa's LLVM), which
// would otherwise free through ours.
extern const bool kCountsAllocations;

namespace detail {
// How many more counted allocations print their stack.
extern thread_local int tracedAllocations;
}  // namespace detail

// Allocations `f` made on this thread. Under AddressSanitizer the first `traced`
// of them print where they come from, for whoever has to remove them.
long allocationsIn(auto&& f, int traced = 0) {
    detail::tracedAllocations = traced;
    countedAllocations = 0;
    countingAllocations = true;
    f();
    countingAllocations = false;
    return countedAllocations;
}

}  // namespace tolva::testing
