#include "editor/edit/cursors.h"

#include <gtest/gtest.h>

#include "editor/edit/assist_testing.h"
#include "editor/editor.h"

namespace tolva::editor {
namespace {

using testing::caret;
using testing::editorWith;
using testing::range;

std::vector<std::pair<int64_t, int64_t>> ranges(const Editor& e) {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const Sel& s : e.sels)
        out.push_back({s.anchor, s.head});
    return out;
}

using Ranges = std::vector<std::pair<int64_t, int64_t>>;

TEST(OccurrenceSearch, ForwardAndBackWithWrap) {
    const std::string_view text = "ab xab ab abc ab";
    struct Case {
        std::string_view needle;
        int64_t from;
        bool whole;
        int64_t fwd, back;
    };
    const Case cases[] = {
        {"ab", 0, false, 0, 14},
        {"ab", 1, false, 4, 0},
        {"ab", 15, false, 0, 14},
        {"ab", 5, true, 7, 0},
        {"ab", 8, true, 14, 7},
        {"ab", 15, true, 0, 14},
        {"ab", -5, false, 0, 14},
        {"ab", 99, false, 0, 14},
        {"", 3, false, -1, -1},
        {"zz", 3, false, -1, -1},
        {"abc", 11, true, 10, 10},
        // A match may run past the offset it started before.
        {"b a", 5, false, 5, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(searchFwd(text, c.needle, c.from, c.whole, "", {}), c.fwd)
            << c.needle << " from " << c.from;
        EXPECT_EQ(searchBack(text, c.needle, c.from, c.whole, "", {}), c.back)
            << c.needle << " from " << c.from;
    }
    // A rejected candidate goes on one byte after its start.
    auto not7 = [](int64_t at) { return at != 7; };
    EXPECT_EQ(searchFwd(text, "ab", 5, true, "", not7), 14);
    EXPECT_EQ(searchBack(text, "ab", 14, true, "", not7), 0);
    EXPECT_EQ(searchFwd("aaaa", "aa", 1, false, "", [](int64_t at) { return at != 1; }), 2);
    // Extra word characters join words.
    EXPECT_EQ(searchFwd("a-b b", "b", 0, true, "-", {}), 4);
}

TEST(SelectNext, FromACaretSelectsWholeWordOccurrences) {
    Editor e = editorWith("foo foobar foo xfoo foo", {}, {caret(12)});
    ASSERT_TRUE(selectNext(e, false));
    EXPECT_EQ(ranges(e), (Ranges{{11, 14}}));
    EXPECT_TRUE(e.wholeWord);
    ASSERT_TRUE(selectNext(e, false));
    EXPECT_EQ(ranges(e), (Ranges{{11, 14}, {20, 23}}));
    EXPECT_EQ(e.primary().start(), 20);
    EXPECT_TRUE(e.wholeWord);
    // Wraps to the first occurrence, skipping "foobar" and "xfoo".
    ASSERT_TRUE(selectNext(e, false));
    EXPECT_EQ(ranges(e), (Ranges{{0, 3}, {11, 14}, {20, 23}}));
    EXPECT_EQ(e.primary().start(), 0);
    EXPECT_FALSE(selectNext(e, false));
    // Any other change of the selections ends whole-word mode.
    e.setSels({range(0, 3)}, Reveal::none);
    EXPECT_FALSE(e.wholeWord);
}

TEST(SelectNext, FromAManualSelectionMatchesSubstrings) {
    Editor e = editorWith("foo foobar xfoo", {}, {range(1, 3)});
    ASSERT_TRUE(selectNext(e, false));
    ASSERT_TRUE(selectNext(e, false));
    EXPECT_EQ(ranges(e), (Ranges{{1, 3}, {5, 7}, {13, 15}}));
    EXPECT_FALSE(e.wholeWord);
}

TEST(SelectNext, PreviousWrapsToTheLast) {
    Editor e = editorWith("ab cd ab cd ab", {}, {caret(1)});
    ASSERT_TRUE(selectNext(e, true));
    EXPECT_EQ(ranges(e), (Ranges{{0, 2}}));
    ASSERT_TRUE(selectNext(e, true));
    EXPECT_EQ(ranges(e), (Ranges{{0, 2}, {12, 14}}));
    ASSERT_TRUE(selectNext(e, true));
    EXPECT_EQ(ranges(e), (Ranges{{0, 2}, {6, 8}, {12, 14}}));
    EXPECT_EQ(e.primary().start(), 6);
    // A caret on an empty line selects nothing.
    Editor blank = editorWith("a\n\nb", {}, {caret(2)});
    EXPECT_FALSE(selectNext(blank, false));
}

TEST(SelectAllMatches, EveryWholeWordWithTheCaretWordPrimary) {
    Editor e = editorWith("id x idx id\nid", {}, {caret(0), caret(10)});
    ASSERT_TRUE(selectAllMatches(e));
    EXPECT_EQ(ranges(e), (Ranges{{0, 2}, {9, 11}, {12, 14}}));
    EXPECT_EQ(e.primary().start(), 9);
    // From a selection made by hand: substrings, and the anchor kept.
    Editor m = editorWith("abcab cab", {}, {range(2, 0)});
    ASSERT_TRUE(selectAllMatches(m));
    EXPECT_EQ(ranges(m), (Ranges{{2, 0}, {3, 5}, {7, 9}}));
    EXPECT_EQ(m.primary().anchor, 2);
}

TEST(AddCursor, BelowAboveAndReversal) {
    // Lines of 6 bytes: "line0\nline1\n...".
    Editor e = editorWith("line0\nline1\nline2\nline3\nline4\nline5\nline6", {},
                          {caret(3 * 6 + 2), caret(5 * 6 + 4)});
    const int64_t primaryCol = 4;
    ASSERT_TRUE(addCursor(e, 1));
    EXPECT_EQ(e.sels.back().head, 6 * 6 + primaryCol);
    // Back up removes the caret just added; then a new run upwards.
    ASSERT_TRUE(addCursor(e, -1));
    EXPECT_EQ(e.sels.size(), 2u);
    ASSERT_TRUE(addCursor(e, -1));
    EXPECT_EQ(e.sels.front().head, 2 * 6 + primaryCol);
    EXPECT_EQ(e.sels.size(), 3u);

    // Three below and two above leave one added caret.
    Editor r = editorWith("a\nb\nc\nd\ne", {}, {caret(0)});
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(addCursor(r, 1));
    for (int i = 0; i < 2; i++)
        ASSERT_TRUE(addCursor(r, -1));
    EXPECT_EQ(testing::heads(r), (std::vector<int64_t>{0, 2}));
    EXPECT_TRUE(r.selUndo.empty());
    // Any other change of the selections ends the run.
    r.setSels(r.sels, Reveal::none);
    EXPECT_TRUE(r.addStack.empty());
    ASSERT_TRUE(addCursor(r, 1));
    EXPECT_EQ(testing::heads(r), (std::vector<int64_t>{0, 2, 4}));
    ASSERT_TRUE(addCursor(r, -1));
    EXPECT_EQ(testing::heads(r), (std::vector<int64_t>{0, 2}));

    // Nothing below the last line or above the first.
    Editor last = editorWith("ab\ncd", {}, {caret(4)});
    EXPECT_FALSE(addCursor(last, 1));
    Editor first = editorWith("ab\ncd", {}, {caret(1)});
    EXPECT_FALSE(addCursor(first, -1));
}

TEST(AddCursor, StepsOverFoldedLines) {
    Editor e = editorWith("ab\ncd\nef\ngh", {}, {caret(1)});
    e.folds = {{0, 2}};  // lines 1 and 2 hidden
    ASSERT_TRUE(addCursor(e, 1));
    EXPECT_EQ(testing::heads(e), (std::vector<int64_t>{1, 10}));
}

TEST(SelectLarger, GrowsThroughWordStringBracketsLineAndText) {
    const std::string text = "x\n  call(12, \"ab cd\") // c\ny";
    Editor e = editorWith(text, "Go", {caret(text.find("ab") + 1)});
    const auto at = [&](std::string_view s) { return static_cast<int64_t>(text.find(s)); };
    const Ranges steps = {
        {at("ab"), at("ab") + 2},     // the word
        {at("ab"), at("cd") + 2},     // the string's contents
        {at("\"ab"), at("cd") + 3},   // with the quotes
        {at("12"), at("cd") + 3},     // inside the parentheses
        {at("(12"), at(") //") + 1},  // with the parentheses
        {at("  call"), at("\ny")},    // the line
        {0, static_cast<int64_t>(text.size())},
    };
    for (const auto& want : steps) {
        ASSERT_TRUE(selectLarger(e));
        EXPECT_EQ(ranges(e), (Ranges{want}));
    }
    EXPECT_FALSE(selectLarger(e));
    for (size_t i = steps.size() - 1; i-- > 0;) {
        ASSERT_TRUE(selectSmaller(e));
        EXPECT_EQ(ranges(e), (Ranges{steps[i]}));
    }
    ASSERT_TRUE(selectSmaller(e));
    EXPECT_EQ(ranges(e), (Ranges{{at("ab") + 1, at("ab") + 1}}));
    EXPECT_FALSE(selectSmaller(e));
}

TEST(SelectLarger, EachSelectionGrowsOnItsOwn) {
    Editor e = editorWith("aa (bb)\ncc", {}, {caret(1), range(4, 6)});
    ASSERT_TRUE(selectLarger(e));
    EXPECT_EQ(ranges(e), (Ranges{{0, 2}, {3, 7}}));
    ASSERT_TRUE(selectLarger(e));
    EXPECT_EQ(ranges(e), (Ranges{{0, 7}}));  // the two lines' ranges merge
    ASSERT_TRUE(selectSmaller(e));
    EXPECT_EQ(ranges(e).size(), 1u);
    // Any other change of the selections forgets the steps.
    e.setSels({caret(0)}, Reveal::none);
    EXPECT_FALSE(selectSmaller(e));
}

}  // namespace
}  // namespace tolva::editor
