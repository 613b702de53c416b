/*
 * Replaces the global operator new and delete with versions built on malloc and free, counting
 * allocations on threads that have counting switched on. The operators that allocate pass through
 * note() first; the deletes count nothing. The counters are thread-local, so other threads do not
 * disturb a measurement. When AddressSanitizer and TOLVA_ALLOC_TESTING_SPARES_ASAN are both
 * defined, the operators are left out.
 */
#include "base/alloc_testing.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace tolva::testing {

thread_local bool countingAllocations = false;
thread_local long countedAllocations = 0;
thread_local int detail::tracedAllocations = 0;

#if defined(__SANITIZE_ADDRESS__) && defined(TOLVA_ALLOC_TESTING_SPARES_ASAN)
// The header's `extern` declaration gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file.
const bool kCountsAllocations = false;
#else
const bool kCountsAllocations = true;
#endif

}  // namespace tolva::testing

#if !defined(__SANITIZE_ADDRESS__) || !defined(TOLVA_ALLOC_TESTING_SPARES_ASAN)

namespace {

using namespace tolva::testing;

// Runs before the memory is requested, so a failed attempt counts too. Counting is off while a
// trace prints, or the trace's own allocations would come back here and be counted.
void note() {
    if (!countingAllocations) return;
    ++countedAllocations;
#if defined(__SANITIZE_ADDRESS__)
    if (detail::tracedAllocations > 0) {
        --detail::tracedAllocations;
        countingAllocations = false;  // the trace allocates
        __sanitizer_print_stack_trace();
        countingAllocations = true;
    }
#endif
}

void* allocate(std::size_t n) {
    note();
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t n, std::align_val_t a) {
    note();
    const auto align = std::size_t(a);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
    // alignment 16 become (20 + 15) / 16 * 16 = 32.
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
// Failure is returned as null; going through allocate() could throw out of a noexcept function and
// terminate the program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    note();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    note();
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// Memory from aligned_alloc is released with plain free, so the alignment is not needed here.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

#endif
