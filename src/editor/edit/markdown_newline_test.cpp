/*
 * Checks Enter in Markdown buffers and the line parser behind it. Tables of single lines cover
 * what continues, what ends and what is declined; separate tests take several carets, context from
 * the lines above, and the parsed fields. Offsets are bytes from the start of the text, so a
 * changed sample line needs its caret offsets recounted.
 */
#include "editor/edit/markdown_newline.h"

#include <gtest/gtest.h>

#include "editor/edit/assist_testing.h"

namespace tolva::editor {
namespace {

using testing::caret;
using testing::editorWith;
using testing::heads;

// An item or quote with content is continued, one without is removed. In a nested prefix only the
// innermost part goes, so "> - " leaves "> ". A box with nothing after it counts as content, and
// "- -" is an item holding "-" because a break needs three marks.
TEST(MarkdownNewline, ContinuesAndEndsStructures) {
    struct Case {
        const char* line;
        const char* want;  // the text after Enter at the end of the line
    };
    const Case cases[] = {
        {"- item", "- item\n- "},
        {"- ", ""},
        {"  * a", "  * a\n  * "},
        {"+    wide", "+    wide\n+ "},
        {"> quoted", "> quoted\n> "},
        {"> ", ""},
        {"> - item", "> - item\n> - "},
        {"> - ", "> "},
        {">> deep", ">> deep\n>> "},
        {"1. first", "1. first\n2. "},
        {"9) x", "9) x\n10) "},
        {"123456789. n", "123456789. n\n123456790. "},
        {"- [x] done", "- [x] done\n- [ ] "},
        {"- [X] done", "- [X] done\n- [ ] "},
        {"- [ ]", "- [ ]\n- "},
        {"- -", "- -\n- "},
    };
    for (const Case& c : cases) {
        const std::string line = c.line;
        Editor e = editorWith(line, "Markdown", {caret(static_cast<int64_t>(line.size()))});
        EXPECT_TRUE(markdownNewline(e)) << c.line;
        EXPECT_EQ(e.view.text.String(), c.want) << c.line;
        EXPECT_EQ(heads(e), std::vector<int64_t>{e.view.text.Len()}) << c.line;
    }
}

// Nine digits still number an item in the test above, ten do not. The last three editors cover
// another language, one unfit caret among two, and a selection.
TEST(MarkdownNewline, Declines) {
    struct Case {
        const char* name;
        const char* text;
        int64_t at;
    };
    const Case cases[] = {
        {"plain paragraph", "words", 5},
        {"thematic break", "---", 3},
        {"stars break", "* * *", 5},
        {"underscores", "___", 3},
        {"ten digits", "1234567890. x", 13},
        {"caret inside the marker", "- item", 1},
        {"inside a fence", "```\n- item", 10},
        {"indented item with nothing above", "    - code", 10},
    };
    for (const Case& c : cases) {
        Editor e = editorWith(c.text, "Markdown", {caret(c.at)});
        // The version must stay put because the newline command falls through to the plain newline
        // after a refusal.
        const uint64_t version = e.view.version;
        EXPECT_FALSE(markdownNewline(e)) << c.name;
        EXPECT_EQ(e.view.version, version) << c.name;
    }
    Editor other = editorWith("- item", "C", {caret(6)});
    EXPECT_FALSE(markdownNewline(other));
    Editor mixed = editorWith("- a\nplain", "Markdown", {caret(3), caret(9)});
    EXPECT_FALSE(markdownNewline(mixed));
    Editor selection = editorWith("- item", "Markdown", {testing::range(2, 6)});
    EXPECT_FALSE(markdownNewline(selection));
}

// The first caret inserts 3 bytes and the second 4, so the heads land at 3 + 3 = 6 and 10 + 3 + 4
// = 17.
TEST(MarkdownNewline, MiddleOfALineAndSeveralCarets) {
    Editor e = editorWith("- ab\n1. cd", "Markdown", {caret(3), caret(10)});
    EXPECT_TRUE(markdownNewline(e));
    EXPECT_EQ(e.view.text.String(), "- a\n- b\n1. cd\n2. ");
    EXPECT_EQ(heads(e), (std::vector<int64_t>{6, 17}));
}

TEST(MarkdownNewline, IndentedItemsNeedAListAbove) {
    Editor e = editorWith("- top\n    - nested", "Markdown", {caret(18)});
    EXPECT_TRUE(markdownNewline(e));
    EXPECT_EQ(e.view.text.String(), "- top\n    - nested\n    - ");
    // Fenced code ends with its closing fence.
    Editor after = editorWith("```\nx\n```\n- item", "Markdown", {caret(16)});
    EXPECT_TRUE(markdownNewline(after));
}

TEST(MarkdownNewline, ParsedFields) {
    auto m = parseMarkdownLine("  > 12) text");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->indent, "  ");
    EXPECT_EQ(m->quote, "> ");
    EXPECT_TRUE(m->ordered);
    EXPECT_EQ(m->ordinal, 12);
    EXPECT_EQ(m->delim, ')');
    EXPECT_EQ(m->marker, "12)");
    // Two blanks, "> " and "12)" take 7 bytes and the blank after the delimiter one more, so the
    // content starts at 8.
    EXPECT_EQ(m->content, 8);
    EXPECT_FALSE(parseMarkdownLine("plain"));
    EXPECT_TRUE(markdownBreak("- - -"));
    EXPECT_FALSE(markdownBreak("- -"));
    EXPECT_FALSE(markdownBreak("-*-"));
}

}  // namespace
}  // namespace tolva::editor
