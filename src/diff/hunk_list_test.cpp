/*
 * Checks the list functions on small hand-written hunks, without running a diff. The merge and
 * pairing tests change a list in place and compare all of it, so order and count matter too. The
 * two lookup tests use the same three hunks: a change, a deletion inside the new text and a
 * deletion past its end.
 */
#include "diff/hunk_list.h"

#include <gtest/gtest.h>

#include "diff/testing.h"

namespace tolva::diff {
namespace {

using Hunks = std::vector<Hunk>;

TEST(MergeHunks, SortsDropsEmptyAndFoldsAdjacent) {
    Hunks h{{5, 6, 5, 6}, {0, 0, 0, 0}, {1, 2, 1, 1}, {2, 3, 1, 3}, {9, 9, 9, 9}};
    mergeHunks(h);
    EXPECT_EQ(h, (Hunks{{1, 3, 1, 3}, {5, 6, 5, 6}}));
}

TEST(PairLastLines, Cases) {
    struct Case {
        const char* what;
        // The texts only supply their TextEnds; the hunks must number lines the plain way, where
        // "a\n\n" has three.
        std::string oldText, newText;
        Hunks in, want;
    };
    // In the folding case {3,3,3,4} first moves up to {2,2,2,3}, which then starts where {1,2,1,2}
    // ends on both sides.
    const Case cases[] = {
        {"an added empty line shows above the paired final empty lines",
         "a\n",
         "a\n\n",
         {{2, 2, 2, 3}},
         {{1, 1, 1, 2}}},
        {"from an empty text one line is added, not two",
         "",
         "a\n",
         {{0, 0, 0, 2}},
         {{0, 0, 0, 1}}},
        {"the moved insertion folds into the hunk before it",
         "a\nb\n",
         "a\nx\n\n",
         {{1, 2, 1, 2}, {3, 3, 3, 4}},
         {{1, 2, 1, 3}}},
        {"an old text without a final break is left alone",
         "a",
         "a\n\n",
         {{1, 1, 1, 3}},
         {{1, 1, 1, 3}}},
        {"a last hunk that is no pure insertion is left alone",
         "a\nb\n",
         "a\nc\n",
         {{1, 2, 1, 2}},
         {{1, 2, 1, 2}}},
        {"an insertion that does not reach the end is left alone",
         "a\nb\n",
         "x\na\nb\n",
         {{0, 0, 0, 1}},
         {{0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        Hunks h = c.in;
        pairLastLines(h, textEnds(c.oldText), textEnds(c.newText));
        EXPECT_EQ(h, c.want) << c.what;
    }
}

TEST(HunkAt, FindsHoldingHunkAndPureDeletions) {
    // New text of 6 lines (5 breaks): lines 1-2 changed, a deletion at 4, a
    // deletion past the last line.
    const Hunks h{{1, 3, 1, 3}, {5, 7, 4, 4}, {9, 10, 6, 6}};
    const int64_t breaks = 5;
    struct Case {
        int64_t line;
        int64_t want;
    };
    const Case cases[] = {{0, -1}, {1, 0}, {2, 0}, {3, -1}, {4, 1}, {5, 2}, {6, 2}, {7, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(hunkAtNew(h, c.line, breaks), c.want) << "line " << c.line;
    }
    // The old side: old text of 10 lines (9 breaks).
    EXPECT_EQ(hunkAt(h, 5, true, 9), 1);
    EXPECT_EQ(hunkAt(h, 9, true, 9), 2);
    EXPECT_EQ(hunkAt(h, 4, true, 9), -1);
}

TEST(HunksTouching, RangesAndDeletionPastTheEnd) {
    const Hunks h{{1, 3, 1, 3}, {5, 7, 4, 4}, {9, 10, 6, 6}};
    EXPECT_EQ(hunksTouching(h, 0, 0, 5), (std::vector<int64_t>{}));
    EXPECT_EQ(hunksTouching(h, 0, 1, 5), (std::vector<int64_t>{0}));
    EXPECT_EQ(hunksTouching(h, 2, 4, 5), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(hunksTouching(h, 4, 4, 5), (std::vector<int64_t>{1}));
    // The last line of the text reaches the deletion past it.
    EXPECT_EQ(hunksTouching(h, 5, 5, 5), (std::vector<int64_t>{2}));
    EXPECT_EQ(hunksTouching(h, 0, 9, 5), (std::vector<int64_t>{0, 1, 2}));
}

}  // namespace
}  // namespace tolva::diff
