#pragma once

// Invariant checks in product code. `TOLVA_ASSERT(cond)` stops the program with
// the condition and its place when `cond` is false; it is active where
// TOLVA_CHECKS is defined (the sanitizer build) and compiles to nothing
// elsewhere, so a check may walk a whole structure. `cond` must have no side
// effects: release builds do not evaluate it.

namespace tolva::detail {

// Prints the failed condition and its place to stderr and aborts.
[[noreturn]] void assertFailed(const char* condition, const char* file, int line);

}  // namespace tolva::detail

#if defined(TOLVA_CHECKS)
#define TOLVA_ASSERT(cond) \
    ((cond) ? static_cast<void>(0) : ::tolva::detail::assertFailed(#cond, __FILE__, __LINE__))
#else
#define TOLVA_ASSERT(cond) static_cast<void>(sizeof(static_cast<bool>(cond)))
#endif
