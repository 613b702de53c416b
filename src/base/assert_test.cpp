/*
 * Checks that a false condition ends the process where TOLVA_CHECKS is defined and is ignored
 * elsewhere.
 */
#include "base/assert.h"

#include <gtest/gtest.h>

namespace {

TEST(Assert, StopsWithTheConditionWhereChecksAreOn) {
#if defined(TOLVA_CHECKS)
    // The expected text is a regular expression, so the plus sign is escaped.
    EXPECT_DEATH(TOLVA_ASSERT(1 + 1 == 3), "invariant failed: 1 \\+ 1 == 3");
#else
    TOLVA_ASSERT(1 + 1 == 3);  // compiled out: nothing happens
#endif
    TOLVA_ASSERT(1 + 1 == 2);
}

}  // namespace
