/*
 * Tests the merging of selections in two ways: a table of small lists with exact results, and
 * random lists judged only by properties that must hold for any input. The random part needs no
 * second implementation to compare with, while the table pins down ids, directions and goals that
 * the properties leave open.
 */
#include "editor/document/selection.h"

#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"

namespace tolva::editor {
namespace {

TEST(MergeSels, Table) {
    struct Case {
        const char* name;
        std::vector<Sel> in;
        std::vector<Sel> want;
    };
    // Each selection reads {anchor, head, goal, id}. In "later backward wins direction", 0..5 and
    // 8..3 overlap and join to 0..8; id 6 beats id 2 and runs backwards, so the result is anchor
    // 8, head 0, with goal -1.
    const Case cases[] = {
        {"single stays", {{5, 2, 7, 3}}, {{5, 2, 7, 3}}},
        {"carets at one offset", {{4, 4, -1, 2}, {4, 4, 30, 5}}, {{4, 4, -1, 5}}},
        {"caret touching end merges", {{1, 4, -1, 3}, {4, 4, -1, 2}}, {{1, 4, -1, 3}}},
        {"caret touching start merges", {{4, 4, -1, 7}, {4, 9, -1, 2}}, {{4, 9, -1, 7}}},
        {"touching ranges stay two",
         {{1, 4, -1, 2}, {4, 8, -1, 3}},
         {{1, 4, -1, 2}, {4, 8, -1, 3}}},
        {"sorted by start then end",
         {{9, 9, -1, 4}, {0, 2, -1, 2}, {5, 6, 3, 3}},
         {{0, 2, -1, 2}, {5, 6, 3, 3}, {9, 9, -1, 4}}},
        {"later backward wins direction", {{0, 5, 12, 2}, {8, 3, 4, 6}}, {{8, 0, -1, 6}}},
        {"older backward loses direction", {{5, 0, -1, 9}, {3, 8, -1, 2}}, {{8, 0, -1, 9}}},
        {"contained", {{0, 10, -1, 2}, {3, 4, -1, 5}}, {{0, 10, -1, 5}}},
        {"chain merges into one", {{0, 3, -1, 2}, {2, 6, -1, 3}, {5, 9, -1, 4}}, {{0, 9, -1, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Sel> got = c.in;
        mergeSels(got);
        EXPECT_EQ(got, c.want);
    }
}

TEST(MergeSels, PrimaryIsGreatestIdFirstOnTie) {
    // Id 9 stands at indexes 1 and 2, so the answer 1 shows that a tie goes to the earlier one.
    std::vector<Sel> s = {{0, 0, -1, 3}, {2, 2, -1, 9}, {4, 4, -1, 9}};
    EXPECT_EQ(primaryIndex(s), 1u);
    EXPECT_EQ(primaryIndex(std::vector<Sel>{}), 0u);
}

// Random lists keep the invariants: sorted, disjoint, touching only when both
// are ranges, the greatest id kept, and every input offset still covered.
TEST(MergeSels, RandomInvariants) {
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        for (int round = 0; round < 2000; round++) {
            std::uniform_int_distribution<int> count(1, 6), pos(0, 20);
            std::vector<Sel> in;
            int n = count(rng);
            // Up to six selections share 21 offsets, so overlaps and shared ends are frequent. Ids
            // run from 2 to n + 1 without repeats.
            for (int i = 0; i < n; i++)
                in.push_back({pos(rng), pos(rng), 1.5f, i + 2});
            std::vector<Sel> got = in;
            mergeSels(got);
            ASSERT_FALSE(got.empty());
            int64_t maxIn = 0, maxOut = 0;
            for (const auto& s : in)
                maxIn = std::max(maxIn, s.id);
            for (const auto& s : got)
                maxOut = std::max(maxOut, s.id);
            EXPECT_EQ(maxIn, maxOut);
            for (size_t i = 1; i < got.size(); i++) {
                const Sel& a = got[i - 1];
                const Sel& b = got[i];
                ASSERT_LE(a.end(), b.start());
                if (a.end() == b.start()) {
                    EXPECT_FALSE(a.empty());
                    EXPECT_FALSE(b.empty());
                }
            }
            // One result must hold the whole input selection; being covered by two neighbours
            // together does not count.
            for (const auto& s : in) {
                bool covered = false;
                for (const auto& g : got)
                    covered |= g.start() <= s.start() && s.end() <= g.end();
                EXPECT_TRUE(covered);
            }
        }
    }
}

}  // namespace
}  // namespace tolva::editor
