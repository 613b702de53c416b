/*
 * Checks word motion, word selection and rune classes against tables of expected byte offsets. The
 * motion tests put each string into a rope and walk it in one direction until the offset stops
 * changing, so a row lists every stop in the order it is reached. The functions that work on a
 * single line take the string directly. Since offsets count bytes, a Han, kana or Hangul rune here
 * moves them by three and "é" by two.
 */
#include "editor/edit/words.h"

#include <gtest/gtest.h>

#include <vector>

#include "rope/tree.h"

namespace tolva::editor {
namespace {

rope::Text text(std::string_view s) {
    return rope::Text(rope::Build(s));
}

// Offsets visited moving from `from` until the motion stops moving.
std::vector<int64_t> stops(const rope::Text& t, int64_t from, bool right, bool subword,
                           std::string_view extra = "") {
    std::vector<int64_t> out;
    // The cap turns a motion that never settles, such as one that swings between two offsets, into
    // a failed comparison instead of a hang. No list expected here has more than five stops.
    for (int i = 0; i < 64; i++) {
        int64_t next =
            right ? wordRight(t, from, extra, subword) : wordLeft(t, from, extra, subword);
        // The end of the text is listed once, because the next call returns it unchanged. A start
        // outside the text still counts as a move: from 5 in "x" the first call gives 1, the
        // second gives 1 again, and the list is {1}.
        if (next == from) break;
        out.push_back(next);
        from = next;
    }
    return out;
}

using Stops = std::vector<int64_t>;

TEST(WordMotion, Table) {
    struct Case {
        const char* text;
        int64_t from;
        bool right, subword;
        Stops want;
    };
    // Blanks are crossed together with the word beyond them, but a line break is a stop on both
    // sides: "a  \n b" from 1 stops at 3 before the break, 4 after it and 6 past "b". Sub-word
    // motion differs by direction. Going right, "XMLReader" stops at 3 because the lower-case "e"
    // after "R" is looked at; going left, only the two neighbouring runes are compared, "L" and
    // "R" are both capitals, and the caret runs to 0.
    const Case cases[] = {
        {"foo   bar", 0, true, false, {3, 9}},
        {"foo   bar", 9, false, false, {6, 0}},
        {"foo.bar()", 0, true, false, {3, 4, 7, 9}},
        {"a\n\nb", 0, true, false, {1, 2, 3, 4}},
        {"a  \n b", 1, true, false, {3, 4, 6}},
        {"a  \n b", 6, false, false, {5, 4, 3, 0}},
        {"fooBar_baz", 0, true, true, {3, 6, 7, 10}},
        {"fooBar_baz", 10, false, true, {7, 6, 3, 0}},
        {"fooBar_baz", 0, true, false, {10}},
        {"parseXMLReader_name", 0, true, true, {5, 8, 14, 15, 19}},
        {"XMLReader", 9, false, true, {0}},
        {"XMLReader", 0, true, true, {3, 9}},
        {"snake__case", 0, true, true, {5, 7, 11}},
        {"SCREAMING_CASE", 0, true, true, {9, 10, 14}},
        {"kebab-case", 0, true, true, {5, 6, 10}},
        {"中文字", 0, true, false, {3, 6, 9}},
        {"中文字", 9, false, false, {6, 3, 0}},
        {"ひらがなabc", 0, true, false, {3, 6, 9, 12, 15}},
        {"한국어 말", 0, true, false, {9, 13}},
        {"数据ー", 0, true, false, {3, 6, 9}},
        {"x", 5, true, false, {1}},
        {"x", -3, false, false, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.text << " from " << c.from << (c.right ? " right" : " left")
                     << (c.subword ? " subword" : ""));
        EXPECT_EQ(stops(text(c.text), c.from, c.right, c.subword), c.want);
    }
}

TEST(WordMotion, ExtraWordCharacters) {
    rope::Text t = text("$foo-bar baz");
    // Without extras "$" and "-" are runs of their own, giving the stops 1 and 5; as word
    // characters they merge "$foo-bar" into one stop at 8.
    EXPECT_EQ(stops(t, 0, true, false), (Stops{1, 4, 5, 8, 12}));
    EXPECT_EQ(stops(t, 0, true, false, "$-"), (Stops{8, 12}));
    EXPECT_EQ(classOf(U'-', "$-"), classWord);
    EXPECT_EQ(classOf(U'\n', ""), classSpace);
    EXPECT_EQ(classOf(0x3000, ""), classSpace);
    EXPECT_EQ(classOf(U'+', ""), classOther);
}

TEST(WordMotion, OffsetClampedIntoText) {
    rope::Text t = text("ab cd");
    EXPECT_EQ(wordRight(t, 99, "", false), 5);
    // 99 is first brought to 5, the end of the text, and the move then crosses "cd" to 3.
    EXPECT_EQ(wordLeft(t, 99, "", false), 3);
    EXPECT_EQ(wordLeft(t, -1, "", true), 0);
    EXPECT_EQ(wordRight(rope::Text(), 0, "", false), 0);
}

TEST(WordAt, Table) {
    struct Case {
        const char* text;
        int64_t offset;
        int64_t start, end;
    };
    // A word rune after the caret wins over the one before it: at 2 in "ab中cd" the result is the
    // Han rune, 2 to 5, not "ab". Only when no word follows does the word before count, as at 3 in
    // "foo. bar", where it beats the full stop.
    const Case cases[] = {
        {"foo bar", 1, 0, 3},    {"foo bar", 0, 0, 3},
        {"foo bar", 3, 0, 3},                           // just after a word
        {"foo. bar", 3, 0, 3},   {"foo bar", 7, 4, 7},  // line end
        {"a   b", 2, 1, 4},                             // a run of spaces
        {"x == y", 3, 2, 4},                            // punctuation
        {"one\n\ntwo", 4, 4, 4}, {"one\ntwo three", 6, 4, 7},
        {"one\ntwo", 3, 0, 3},  // at the break: the word before it
        {"中文字", 3, 3, 6},     {"中文字", 0, 0, 3},
        {"中文字", 9, 6, 9},     {"ab中cd", 2, 2, 5},
        {"ab中cd", 5, 5, 7},     {"", 0, 0, 0},
        {"abc", 50, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " at " << c.offset);
        auto [s, e] = wordAt(text(c.text), c.offset, "");
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(e, c.end);
    }
}

TEST(WordAt, ExtraCharactersJoinTheWord) {
    auto [s, e] = wordAt(text("a foo-bar b"), 4, "-");
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 9);
}

TEST(IsWholeWord, Table) {
    struct Case {
        const char* text;
        int64_t start, end;
        const char* extra;
        bool want;
    };
    // Any neighbouring word rune spoils the match, even one that stands alone: "中" in "中文" is no
    // whole word, although `wordAt` selects it by itself. Ends outside the text are clamped and
    // have no neighbour there.
    const Case cases[] = {
        {"foo bar", 0, 3, "", true}, {"foo bar", 4, 7, "", true}, {"foobar", 0, 3, "", false},
        {"foobar", 3, 6, "", false}, {"(foo)", 1, 4, "", true},   {"$foo", 1, 4, "$", false},
        {"foo_", 0, 3, "", false},   {"中文", 0, 3, "", false},   {"foo", -5, 99, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " " << c.start << ".." << c.end);
        EXPECT_EQ(isWholeWord(c.text, c.start, c.end, c.extra), c.want);
    }
}

TEST(WordStartEnd, Table) {
    struct Case {
        const char* text;
        int64_t at;
        const char* extra;
        int64_t start, end;
    };
    // Stand-alone runes do not split these runs, so "中文 ab" at 3 gives 0 to 6, where `wordAt`
    // would give a single rune.
    const Case cases[] = {
        {"foo bar", 1, "", 0, 3},
        {"foo bar", 3, "", 0, 3},  // caret just after a word
        {"foo bar", 4, "", 4, 7},
        {"a  b", 2, "", 2, 2},  // between spaces: none
        {"x_9 y", 2, "", 0, 3},
        {"$foo-x", 3, "$", 0, 4},  // extras join, "-" does not
        {"$foo", 2, "", 1, 4},
        {"héllo!", 3, "", 0, 6},  // two-byte letter
        {"中文 ab", 3, "", 0, 6},
        {"foo", -3, "", 0, 3},  // clamped
        {"foo", 99, "", 0, 3},
        {"", 0, "", 0, 0},
        {"\xff\xfe"
         "ab",
         3, "", 2, 4},  // invalid bytes are no word runes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " @" << c.at);
        EXPECT_EQ(wordStart(c.text, c.at, c.extra), c.start);
        EXPECT_EQ(wordEnd(c.text, c.at, c.extra), c.end);
    }
}

TEST(StandAlone, Runes) {
    EXPECT_TRUE(standsAlone(U'中'));
    EXPECT_TRUE(standsAlone(U'ひ'));
    EXPECT_TRUE(standsAlone(U'カ'));
    EXPECT_TRUE(standsAlone(0x30FC));
    EXPECT_TRUE(standsAlone(0xFF70));
    EXPECT_FALSE(standsAlone(U'한'));
    EXPECT_FALSE(standsAlone(U'a'));
    EXPECT_FALSE(standsAlone(0x3002));  // ideographic full stop is no word rune
    // One stand-alone rune of the two is enough for a boundary, but only in the word class: two
    // Han runes passed with `classOther` give none.
    EXPECT_TRUE(apart(classWord, U'a', U'中'));
    EXPECT_FALSE(apart(classOther, U'中', U'中'));
}

}  // namespace
}  // namespace tolva::editor
