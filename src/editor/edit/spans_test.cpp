/*
 * Runs tables of small cases through the functions that merge line spans, folds and edits. A
 * random test then compares `isMerged` with what `mergeSpans` really does, which covers mixtures
 * the tables leave out.
 */
#include "editor/edit/spans.h"

#include <gtest/gtest.h>

#include "base/random_testing.h"
#include "rope/tree.h"

namespace tolva::editor {
namespace {

// Lines 0..6, each "lN" (3 bytes with the break): line n starts at 3n.
rope::Text lines() {
    return rope::Text(rope::Build("l0\nl1\nl2\nl3\nl4\nl5\nl6"));
}

Sel range(int64_t anchor, int64_t head) {
    // The goal -1 and the id 0 play no part in the result, which depends on the two offsets alone.
    return {anchor, head, -1, 0};
}

TEST(SelLines, Table) {
    struct Case {
        const char* name;
        std::vector<Sel> sels;
        std::vector<LineSpan> want;
    };
    const Case cases[] = {
        {"carets on adjacent lines join", {range(9, 9), range(13, 13)}, {{3, 4}}},
        {"to the start of a line leaves it out", {range(6, 15)}, {{2, 4}}},
        {"backward the same", {range(15, 6)}, {{2, 4}}},
        {"a caret at a line start keeps it", {range(15, 15)}, {{5, 5}}},
        {"within one line", {range(6, 8)}, {{2, 2}}},
        {"apart stay apart", {range(0, 0), range(9, 9)}, {{0, 0}, {3, 3}}},
        {"overlapping spans join", {range(0, 7), range(8, 13)}, {{0, 4}}},
        {"to the text end", {range(18, 99)}, {{6, 6}}},
        {"none", {}, {}},
    };
    const rope::Text t = lines();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selLines(t, c.sels), c.want);
    }
}

TEST(MergeEdits, Table) {
    struct Case {
        const char* name;
        std::vector<Edit> in, want;
    };
    // Only pure deletions join. Joining extends the end and nothing else, so an insertion taken
    // into a neighbour would lose its text.
    const Case cases[] = {
        {"overlap", {{7, 10, ""}, {5, 8, ""}}, {{5, 10, ""}}},
        {"touching", {{5, 8, ""}, {8, 9, ""}}, {{5, 9, ""}}},
        {"contained", {{2, 9, ""}, {3, 4, ""}}, {{2, 9, ""}}},
        {"apart", {{1, 2, ""}, {4, 5, ""}}, {{1, 2, ""}, {4, 5, ""}}},
        {"deletion and insertion stay apart", {{5, 8, ""}, {8, 8, "x"}}, {{5, 8, ""}, {8, 8, "x"}}},
        {"insertion before deletion", {{5, 5, "x"}, {5, 7, ""}}, {{5, 5, "x"}, {5, 7, ""}}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mergeEdits(c.in), c.want);
    }
}

TEST(MergeSpans, Table) {
    struct Case {
        const char* name;
        std::vector<LineSpan> in, want;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"sorted by from", {{9, 12}, {1, 3}}, {{1, 3}, {9, 12}}},
        {"overlap", {{5, 9}, {2, 6}}, {{2, 9}}},
        {"adjacent", {{2, 4}, {5, 7}}, {{2, 7}}},
        {"one line apart", {{2, 4}, {6, 7}}, {{2, 4}, {6, 7}}},
        {"contained keeps the larger to", {{1, 10}, {3, 4}, {11, 11}}, {{1, 11}}},
        {"chain", {{7, 8}, {1, 2}, {3, 4}, {5, 6}}, {{1, 8}}},
        {"last line", {{0, INT64_MAX}, {INT64_MAX, INT64_MAX}}, {{0, INT64_MAX}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mergeSpans(c.in), c.want);
        // Order counts too: {9, 12}, {1, 3} is not merged, although sorting is all it needs.
        EXPECT_EQ(isMerged(c.in), c.in == c.want);
    }
}

// `isMerged` says whether merging would give the spans back, for random lists
// of short, nearby spans (touching, overlapping, reversed, repeated).
TEST(MergeSpans, IsMergedExactlyWhenMergingChangesNothing) {
    for (uint64_t seed : tolva::testing::seeds(3, 1)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        int merged = 0;
        for (int round = 0; round < tolva::testing::steps(2000); round++) {
            std::vector<LineSpan> spans;
            int64_t at = rng.between(-2, 3);
            for (int64_t i = rng.below(5); i > 0; i--) {
                const int64_t from = at + rng.between(-2, 3);
                spans.push_back({from, from + rng.between(-1, 3)});
                // The next start is drawn around the end of this span, so spans often touch or
                // overlap, and a start may also fall before the previous one.
                at = spans.back().to + rng.between(0, 3);
            }
            // The expected answer comes from merging itself, so the two functions are held to one
            // joining rule.
            const bool same = mergeSpans(spans) == spans;
            merged += same;
            EXPECT_EQ(isMerged(spans), same) << "round " << round;
        }
        // Both answers were met.
        EXPECT_GT(merged, 100);
        EXPECT_LT(merged, tolva::testing::steps(2000) - 100);
    }
}

TEST(FoldedSpans, HideTheLinesAfterEachStart) {
    // Nested and overlapping folds merge; a fold of one line hides nothing.
    const std::vector<FoldedRegion> folds = {{10, 14}, {2, 8}, {3, 5}, {8, 9}, {20, 20}, {21, 19}};
    EXPECT_EQ(foldedSpans(folds), (std::vector<LineSpan>{{3, 9}, {11, 14}}));
}

}  // namespace
}  // namespace tolva::editor
