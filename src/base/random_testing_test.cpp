/*
 * Checks that the environment overrides the seeds a test asks for, and that the seeded draws
 * repeat and stay in range.
 */
#include "base/random_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tolva::testing {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Keeps the pointer, not a copy, so the name must outlive the object, as a literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
    // Removes the variable rather than restoring an earlier value.
    ~ScopedEnv() { ::unsetenv(name_); }

private:
    const char* name_;
};

TEST(Seeds, DefaultsUnlessTheEnvironmentSaysOtherwise) {
    ::unsetenv("TOLVA_SEED");
    ::unsetenv("TOLVA_ITERATIONS");
    EXPECT_EQ(seeds(5, 3), (std::vector<uint64_t>{5, 6, 7}));
    {
        ScopedEnv seed("TOLVA_SEED", "17");
        ScopedEnv iterations("TOLVA_ITERATIONS", "1");
        EXPECT_EQ(seeds(5, 3), (std::vector<uint64_t>{17}));
    }
    {
        // Parsing stops at the x, and the leftover text rejects the whole value, so the default 5
        // stands.
        ScopedEnv junk("TOLVA_SEED", "17x");
        EXPECT_EQ(seeds(5, 2), (std::vector<uint64_t>{5, 6}));
    }
}

TEST(TestRng, SameSeedSameDrawsAndDrawsStayInRange) {
    TestRng a(42), b(42);
    for (int i = 0; i < 200; ++i) {
        int64_t x = a.below(10);
        EXPECT_EQ(x, b.below(10));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 10);
        int64_t y = a.between(-3, 3);
        // Drawn only to keep b in step with a for the next comparison.
        b.between(-3, 3);
        EXPECT_GE(y, -3);
        EXPECT_LE(y, 3);
    }
    EXPECT_EQ(a.below(0), 0);
    std::string t = a.text(50, "ab");
    EXPECT_EQ(t.size(), 50u);
    EXPECT_EQ(t.find_first_not_of("ab"), std::string::npos);
}

}  // namespace
}  // namespace tolva::testing
