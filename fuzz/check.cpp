/*
 * Ends the process when a TOLVA_FUZZ_CHECK fails.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz/harness.h"

namespace tolva::fuzz {

void failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: fuzz property failed: %s\n", file, line, what);
    // SIGABRT counts as a crash; a plain exit would not.
    std::abort();
}

}  // namespace tolva::fuzz
