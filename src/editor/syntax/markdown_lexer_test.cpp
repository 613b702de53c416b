/*
 * Checks the Markdown lexer by comparing the spans and packed states it yields for short inputs.
 * Single lines run through lexLine, mostly from tables, while constructs that cross lines run
 * through lexLines, which gives the spans and end state of each line. Expected states are built
 * from literal bit shifts, not from the lexer's private constants, so a change of the state layout
 * has to be made here as well.
 */
#include "editor/syntax/markdown_lexer.h"

#include <gtest/gtest.h>

#include "editor/syntax/languages.h"
#include "editor/syntax/token_testing.h"

namespace tolva::editor {
namespace {

using K = TokenKind;
using testing::lexLine;
using testing::lexLines;
using testing::Span;
using testing::Spans;

const MarkdownLexer md;

// Several cases sit at the limits of a rule: six hashes against seven, two dashes against one, and
// a number of ten digits, one more than a list marker may have.
TEST(MarkdownLexer, BlockLines) {
    struct Case {
        std::string line;
        Spans want;
    };
    const Case cases[] = {
        {"# Title", {{"# Title", K::Heading}}},
        {"###### six", {{"###### six", K::Heading}}},
        {"##", {{"##", K::Heading}}},
        {"#\tx", {{"#\tx", K::Heading}}},
        {"####### seven", {{"####### seven", K::Text}}},
        {"#tag", {{"#tag", K::Text}}},
        {"    # code", {{"    # code", K::Text}}},
        {"===", {{"===", K::Heading}}},
        {"- -", {{"- -", K::Heading}}},
        {"---", {{"---", K::Heading}}},
        {"-", {{"-", K::Text}}},
        {"* * *", {{"* * *", K::Punctuation}}},
        {"___", {{"___", K::Punctuation}}},
        {"> > quote",
         {{">", K::Punctuation}, {" ", K::Text}, {">", K::Punctuation}, {" quote", K::Text}}},
        {"- item", {{"-", K::Punctuation}, {" item", K::Text}}},
        {"12. item", {{"12.", K::Punctuation}, {" item", K::Text}}},
        {"1) item", {{"1)", K::Punctuation}, {" item", K::Text}}},
        {"1234567890. x", {{"1234567890. x", K::Text}}},
        {"- [x] done",
         {{"-", K::Punctuation}, {" ", K::Text}, {"[x]", K::Keyword}, {" done", K::Text}}},
        {"[ ] open", {{"[ ]", K::Keyword}, {" open", K::Text}}},
        {"  * [X] y",
         {{"  ", K::Text},
          {"*", K::Punctuation},
          {" ", K::Text},
          {"[X]", K::Keyword},
          {" y", K::Text}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lexLine(md, c.line), c.want);
    }
}

// Failed constructs expect one unbroken Text span, although for "[open" the lexer emits the
// bracket and the rest separately. The comparison thus relies on neighbouring tokens of one kind
// being joined.
TEST(MarkdownLexer, Inline) {
    struct Case {
        std::string line;
        Spans want;
    };
    const Case cases[] = {
        {"a *b* __c__ ~~d~~ e",
         {{"a ", K::Text},
          {"*b*", K::Emphasis},
          {" ", K::Text},
          {"__c__", K::Strong},
          {" ", K::Text},
          {"~~d~~", K::Deleted},
          {" e", K::Text}}},
        {"snake_case_word", {{"snake_case_word", K::Text}}},
        {"a ~b~ c", {{"a ~b~ c", K::Text}}},
        {"* not", {{"*", K::Punctuation}, {" not", K::Text}}},
        {"a * b *", {{"a * b *", K::Text}}},
        {"*a *", {{"*a *", K::Text}}},
        {"use `x` and ``a`b``",
         {{"use ", K::Text}, {"`x`", K::Code}, {" and ", K::Text}, {"``a`b``", K::Code}}},
        {"`open", {{"`open", K::Text}}},
        {"\\*x\\*", {{"\\*", K::Escape}, {"x", K::Text}, {"\\*", K::Escape}}},
        {"\\a", {{"\\a", K::Text}}},
        {"[t](http://x) ![i][r]",
         {{"[t]", K::Link},
          {"(http://x)", K::String},
          {" ", K::Text},
          {"![i]", K::Link},
          {"[r]", K::String}}},
        {"[open", {{"[open", K::Text}}},
        {"<b>x</b>", {{"<b>", K::Tag}, {"x", K::Text}, {"</b>", K::Tag}}},
        {"<https://x.y> <a@b.c>",
         {{"<https://x.y>", K::Link}, {" ", K::Text}, {"<a@b.c>", K::Link}}},
        {"a < b", {{"a < b", K::Text}}},
        {"see https://x.y/z) ok",
         {{"see ", K::Text}, {"https://x.y/z", K::Link}, {") ok", K::Text}}},
        {"| a | b |",
         {{"|", K::Punctuation},
          {" a ", K::Text},
          {"|", K::Punctuation},
          {" b ", K::Text},
          {"|", K::Punctuation}}},
        {"x <!-- c --> y", {{"x ", K::Text}, {"<!-- c -->", K::Comment}, {" y", K::Text}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lexLine(md, c.line), c.want);
    }
}

TEST(MarkdownLexer, HtmlCommentsOverLines) {
    // The first line leaves a comment open, the second has no end marker and is coloured whole,
    // the third closes the comment and opens another, and the fourth closes that one.
    auto lexed = lexLines(md, {"a <!-- one", "two", "--> *b* <!-- again", "end --> c"});
    EXPECT_EQ(lexed.lines[1], (Spans{{"two", K::Comment}}));
    EXPECT_EQ(lexed.lines[2], (Spans{{"-->", K::Comment},
                                     {" ", K::Text},
                                     {"*b*", K::Emphasis},
                                     {" ", K::Text},
                                     {"<!-- again", K::Comment}}));
    // The shift binds tighter than `&`, so this tests bit 54, which must survive a line that both
    // closes and reopens a comment.
    EXPECT_NE(lexed.states[2] & uint64_t{1} << 54, 0u);
    EXPECT_EQ(lexed.lines[3], (Spans{{"end -->", K::Comment}, {" c", K::Text}}));
    EXPECT_EQ(lexed.states[3], 0u);
}

// Returns the index plus one, as the fence state stores it, and 0 for a name not in the list.
// Looking the position up keeps the expected state right when languages are added or reordered.
size_t positionOf(std::string_view name) {
    const auto& list = Languages();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->Name == name) return i + 1;
    }
    return 0;
}

TEST(MarkdownLexer, FencedCode) {
    // The language name is cut at the first space, giving "go", while the whole info string is
    // coloured as a type. The last line shows that Markdown rules apply again after the closing
    // fence.
    auto lexed = lexLines(md, {"```go {.x}", "x := `raw", "still` // c", "```", "*after*"});
    EXPECT_EQ(lexed.lines[0], (Spans{{"```", K::Punctuation}, {"go {.x}", K::Type}}));
    // Sets the fence bit, a length of 3 and the language position; the tilde bit stays clear.
    uint64_t open = uint64_t{1} << 40 | uint64_t{3} << 42 | uint64_t{positionOf("Go")} << 46;
    EXPECT_EQ(lexed.states[0], open);
    EXPECT_EQ(lexed.lines[1].back(), (Span{"`raw", K::String}));
    EXPECT_EQ(lexed.states[1], open | (32 + 2));  // Go's raw string carried inside
    EXPECT_EQ(lexed.lines[2], (Spans{{"still`", K::String}, {" ", K::Text}, {"// c", K::Comment}}));
    EXPECT_EQ(lexed.lines[3], (Spans{{"```", K::Punctuation}}));
    EXPECT_EQ(lexed.states[3], 0u);
    EXPECT_EQ(lexed.lines[4], (Spans{{"*after*", K::Emphasis}}));
}

TEST(MarkdownLexer, FenceForms) {
    // Four backticks close only with four or more; tildes do not close backticks.
    auto lexed = lexLines(md, {"````", "```", "~~~~", "   `````  ", "x"});
    EXPECT_EQ(lexed.lines[1], (Spans{{"```", K::Code}}));
    EXPECT_EQ(lexed.lines[2], (Spans{{"~~~~", K::Code}}));
    // An indent of three is still allowed, five backticks satisfy the stored four, and trailing
    // spaces are trimmed before the test.
    EXPECT_EQ(lexed.lines[3], (Spans{{"   `````  ", K::Punctuation}}));
    EXPECT_EQ(lexed.states[3], 0u);

    auto tilde = lexLines(md, {"~~~ python extra", "print(1)", "    ~~~", "~~~"});
    EXPECT_EQ(tilde.states[0] & uint64_t{1} << 41, uint64_t{1} << 41);
    // The language is found from the first word of the info string, so "extra" does not hide
    // Python.
    EXPECT_EQ(tilde.lines[1].front(), (Span{"print", K::Function}));
    EXPECT_EQ(tilde.lines[2].back(), (Span{"~~~", K::Operator}));  // indented: Python text
    EXPECT_NE(tilde.states[2] & uint64_t{1} << 40, 0u);
    EXPECT_EQ(tilde.states[3], 0u);

    // An info string with a backtick is no fence: a code span.
    EXPECT_EQ(lexLine(md, "``` a`b ```"), (Spans{{"``` a`b ```", K::Code}}));
    // An unknown language shows its lines as code.
    auto unknown = lexLines(md, {"```klingon", "qapla'", "```"});
    EXPECT_EQ(unknown.lines[1], (Spans{{"qapla'", K::Code}}));
    // Fence lengths are kept up to 15.
    auto longFence = lexLines(md, {std::string(20, '`'), std::string(15, '`')});
    EXPECT_EQ(longFence.states[1], 0u);
    // A language whose state does not fit in 40 bits restarts from 0: a fenced
    // Markdown block opening a fence of its own.
    auto nested = lexLines(md, {"```md", "```go", "x", "```"});
    // The inner "```go" yields a state with bit 40 set, which is past the inner mask. The inner
    // state becomes 0 and "x" is then read as fresh Markdown, not as Go.
    EXPECT_EQ(nested.states[1] & ((uint64_t{1} << 40) - 1), 0u);
    EXPECT_EQ(nested.lines[2], (Spans{{"x", K::Text}}));
}

// The state is a plain integer handed in by the caller, so its position field may name no
// language. Expecting Code requires inFence to find no inner tokenizer. If the list grows to 38
// entries, that position becomes a real index and its case no longer tests the bound.
TEST(MarkdownLexer, BadLanguagePositions) {
    for (uint64_t position : {uint64_t{0}, uint64_t{38}, uint64_t{255}}) {
        uint64_t state = uint64_t{1} << 40 | uint64_t{3} << 42 | position << 46;
        EXPECT_EQ(lexLine(md, "x", state), (Spans{{"x", K::Code}})) << position;
    }
}

}  // namespace
}  // namespace tolva::editor
