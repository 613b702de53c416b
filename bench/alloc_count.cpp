/*
 * Replaces the program's global operator new and delete with malloc and free, and counts a
 * thread's allocations while that thread's flag is set. Under AddressSanitizer only the two
 * variables are defined.
 */
#include "alloc_count.h"

#include <cstdlib>
#include <new>

namespace tolva::bench {

thread_local bool counting = false;
thread_local long counted = 0;

}  // namespace tolva::bench

#if !defined(__SANITIZE_ADDRESS__)

namespace {

void* allocate(std::size_t n) {
    if (tolva::bench::counting) ++tolva::bench::counted;
    // malloc(0) may return null, which would look like failure here.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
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
#endif
