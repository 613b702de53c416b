/*
 * Reports a broken invariant on stderr and flushes before abort(), which need not flush open
 * streams.
 */
#include "base/assert.h"

#include <cstdio>
#include <cstdlib>

namespace tolva::detail {

void assertFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace tolva::detail
