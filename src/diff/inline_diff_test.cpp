#include "diff/inline_diff.h"

#include <gtest/gtest.h>

#include "diff/testing.h"

namespace tolva::diff {
namespace {

using Ranges = std::vector<Range>;

TEST(Similarity, Cases) {
    EXPECT_DOUBLE_EQ(similarity("a b", "ab"), 1);
    EXPECT_DOUBLE_EQ(similarity("", " \t"), 1);
    EXPECT_DOUBLE_EQ(similarity("abcd", "abXd"), 0.75);
    EXPECT_DOUBLE_EQ(similarity("ab", "abab"), 0.5);  // suffix does not overlap the prefix
    EXPECT_DOUBLE_EQ(similarity("xyz", "abc"), 0);
    EXPECT_DOUBLE_EQ(similarity("a\u00a0b", "ab"), 1);  // Unicode white space
}

TEST(AlignBySimilarity, Cases) {
    using Lines = std::vector<std::string_view>;
    EXPECT_EQ(alignBySimilarity(Lines{"a"}, Lines{"b"}), 0);  // as long
    EXPECT_EQ(alignBySimilarity(Lines{}, Lines{"b"}), 0);
    // Three old lines against five new: the later run wins only by more than 1.5.
    EXPECT_EQ(
        alignBySimilarity(Lines{"foo", "bar", "baz"}, Lines{"zzz", "yyy", "foo", "bar", "baz"}), 2);
    EXPECT_EQ(
        alignBySimilarity(Lines{"foo", "bar", "baz"}, Lines{"foo", "bar", "qqq", "bar", "baz"}), 0);
    // The shorter list may be either side.
    EXPECT_EQ(alignBySimilarity(Lines{"zzz", "foo", "bar"}, Lines{"foo", "bar"}), 1);
    // Too many comparisons: 64 × (200 - 64 + 1) > 4096.
    std::vector<std::string_view> shortList(64, "x"), longList(200, "y");
    for (size_t i = 100; i < 164; ++i)
        longList[i] = "x";
    EXPECT_EQ(alignBySimilarity(shortList, longList), 0);
}

TEST(InlineDiff, Modes) {
    struct Case {
        DiffInline mode;
        std::string a, b;
        Ranges wantA, wantB;
    };
    const Case cases[] = {
        // Words separated by one character join in the merged mode only.
        {DiffInline::WordsMerged, "aa.bb", "xx.yy", {{0, 5}}, {{0, 5}}},
        {DiffInline::Words, "aa.bb", "xx.yy", {{0, 2}, {3, 5}}, {{0, 2}, {3, 5}}},
        // Two characters between them keep two ranges.
        {DiffInline::WordsMerged, "aa..bb", "xx..yy", {{0, 2}, {4, 6}}, {{0, 2}, {4, 6}}},
        // One rune of several bytes counts as one.
        {DiffInline::WordsMerged, "aa\u00b7bb", "xx\u00b7yy", {{0, 6}}, {{0, 6}}},
        {DiffInline::Span, "a b c d", "x b c y", {{0, 7}}, {{0, 7}}},
        {DiffInline::Span, "a b", "a b c", {}, {{3, 5}}},
        {DiffInline::Characters, "cat", "cut", {{1, 2}}, {{1, 2}}},
    };
    for (const Case& c : cases) {
        const Changed got = inlineDiff(c.a, c.b, c.mode);
        EXPECT_EQ(got.a, c.wantA) << c.a << " / " << c.b;
        EXPECT_EQ(got.b, c.wantB) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace tolva::diff
