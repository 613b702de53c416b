/*
 * Holds the generator to known outputs, to repeatable draws from equal seeds, and to the bounds of
 * its range helpers, including empty and full ranges.
 */
#include "base/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

namespace tolva {
namespace {

// The first outputs of xoshiro256** with its state filled by splitmix64 from
// the seed, as the reference generators give them.
TEST(RandomTest, SeededSequenceMatchesTheReference) {
    struct Case {
        uint64_t seed;
        std::array<uint64_t, 3> first;
    };
    const Case cases[] = {
        {0, {0x99ec5f36cb75f2b4, 0xbf6e1f784956452a, 0x1a5f849d4933e6e0}},
        {42, {0x15780b2e0c2ec716, 0x6104d9866d113a7e, 0xae17533239e499a1}},
    };
    for (const auto& c : cases) {
        Random r(c.seed);
        for (uint64_t expected : c.first)
            EXPECT_EQ(r.next(), expected) << "seed " << c.seed;
    }
}

TEST(RandomTest, SameSeedSameDraws) {
    Random a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(a.below(1000), b.below(1000));
        ASSERT_EQ(a.unit(), b.unit());
    }
}

TEST(RandomTest, DrawsStayInRangeAndCoverIt) {
    Random r(3);
    std::array<int, 6> seen{};
    // The full range has a span of UINT64_MAX, where span + 1 would wrap to 0, so between takes a
    // raw 64-bit draw instead.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < 6000; ++i) {
        uint64_t v = r.below(6);
        ASSERT_LT(v, 6u);
        ++seen[v];
        int64_t b = r.between(-2, 2);
        ASSERT_TRUE(b >= -2 && b <= 2);
        double u = r.unit();
        ASSERT_TRUE(u >= 0 && u < 1);
        (void)r.between(kMin, kMax);
    }
    // The fixed seed makes these counts the same on every run, so the margin below 1000 can't
    // cause an occasional failure.
    for (int count : seen)
        EXPECT_GT(count, 800) << "each of six values about 1000 times";
    EXPECT_EQ(r.below(0), 0u);
    // The high word of a 64-bit draw times 1 is 0.
    EXPECT_EQ(r.below(1), 0u);
    EXPECT_EQ(r.between(5, 5), 5);
    // A reversed range gives its first argument, without a draw.
    EXPECT_EQ(r.between(5, 1), 5);
}

TEST(RandomTest, SystemGeneratorsDiffer) {
    // Each call seeds a generator of its own, so a match would take a coincidence of 64-bit
    // values.
    EXPECT_NE(Random::system().next(), Random::system().next());
}

}  // namespace
}  // namespace tolva
