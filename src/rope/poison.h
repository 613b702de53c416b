#pragma once

// Marks node memory that is free as unreadable under AddressSanitizer, so a
// use after free in a pool is caught as it would be in the heap.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TOLVA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TOLVA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TOLVA_POISON(p, n) ((void)(p), (void)(n))
#define TOLVA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif
