/*
 * Checks the HTML, XML and Svelte markup tokenizers by comparing the spans and end-of-line states
 * they give for short inputs, then checks indexFold on its own. A construct that fits on one line
 * goes through lexLine. One that crosses a line break goes through lexLines, which gives the spans
 * and the end state of each line. The low four bits of a state hold the mode the line ended in, so
 * tests that care about the mode alone mask with 0xF, and a state of 0 means that nothing is left
 * open.
 */
#include "editor/syntax/markup_lexer.h"

#include <gtest/gtest.h>

#include "editor/syntax/languages.h"
#include "editor/syntax/token_testing.h"

namespace tolva::editor {
namespace {

using K = TokenKind;
using testing::lexLine;
using testing::lexLines;
using testing::Spans;
using testing::tokenizerOf;

TEST(MarkupLexer, TagsAttributesAndText) {
    const Tokenizer& html = tokenizerOf("HTML");
    // Neighbours of the same kind come out as one span. The two references `&amp;` and `&#38;`
    // form a single Escape, and the `>` that ends `</a>` joins the `<` that starts `<br/>`.
    EXPECT_EQ(lexLine(html, "<a href=\"x\" data-y='1' hidden>T &amp;&#38;</a><br/>"),
              (Spans{{"<", K::Punctuation},
                     {"a", K::Tag},
                     {" ", K::Text},
                     {"href", K::Attribute},
                     {"=", K::Operator},
                     {"\"x\"", K::String},
                     {" ", K::Text},
                     {"data-y", K::Attribute},
                     {"=", K::Operator},
                     {"'1'", K::String},
                     {" ", K::Text},
                     {"hidden", K::Attribute},
                     {">", K::Punctuation},
                     {"T ", K::Text},
                     {"&amp;&#38;", K::Escape},
                     {"</", K::Punctuation},
                     {"a", K::Tag},
                     {"><", K::Punctuation},
                     {"br", K::Tag},
                     {"/>", K::Punctuation}}));
    EXPECT_EQ(lexLine(html, "<!DOCTYPE html>"), (Spans{{"<!DOCTYPE", K::Meta},
                                                       {" ", K::Text},
                                                       {"html", K::Attribute},
                                                       {">", K::Punctuation}}));
    // An `&` followed by a space starts no reference and a `<` followed by a digit starts no tag,
    // so the whole line stays one text span.
    EXPECT_EQ(lexLine(html, "a & b <3"), (Spans{{"a & b <3", K::Text}}));
    // The two lengths pin the limit on a reference name: 32 letters between `&` and `;` are plain
    // text, 31 are still an escape.
    std::string longRef = "&" + std::string(32, 'a') + ";";
    EXPECT_EQ(lexLine(html, longRef), (Spans{{longRef, K::Text}}));
    std::string maxRef = "&" + std::string(31, 'a') + ";";
    EXPECT_EQ(lexLine(html, maxRef), (Spans{{maxRef, K::Escape}}));
}

TEST(MarkupLexer, CommentsCdataAcrossLines) {
    const Tokenizer& xml = tokenizerOf("XML");
    // The first line leaves a comment open, the second closes it and opens a CDATA section, and
    // the third closes that, so both kinds of carried state are passed through in one run.
    auto lexed = lexLines(xml, {"<x><!-- a", "b --><![CDATA[ <y>", "]]>&lt;"});
    EXPECT_EQ(lexed.lines[0].back(), (testing::Span{"<!-- a", K::Comment}));
    // Mode 2 is an open comment. StateValidation below feeds the same number in by hand.
    EXPECT_EQ(lexed.states[0] & 0xF, 2u);
    EXPECT_EQ(lexed.lines[1], (Spans{{"b -->", K::Comment}, {"<![CDATA[ <y>", K::String}}));
    EXPECT_EQ(lexed.lines[2], (Spans{{"]]>", K::String}, {"&lt;", K::Escape}}));
    // The full value is compared here, without the mask, so leftover bits above the mode would
    // fail the test too.
    EXPECT_EQ(lexed.states[2], 0u);
    // XML has no embedded script.
    auto script = lexLines(xml, {"<script>var x</script>"});
    // Index 3 follows the spans `<`, `script` and `>`. A single text span shows that no script
    // tokenizer split `var` from `x`.
    EXPECT_EQ(script.lines[0][3], (testing::Span{"var x", K::Text}));
}

TEST(MarkupLexer, ScriptAndStyle) {
    const Tokenizer& html = tokenizerOf("HTML");
    // The template string opened on the second line ends on the third, so the markup state has to
    // carry the script tokenizer's own state along with the mode. The end tags are written in
    // another case than their start tags, because they must match whatever the case.
    auto lexed =
        lexLines(html, {"<script>", "let x = `a", "b`; </SCRIPT><style>a{color:red}</Style>"});
    // Mode 6 is the inside of a script element. It is set by the start tag alone, before any
    // script text has been read.
    EXPECT_EQ(lexed.states[0] & 0xF, 6u);
    EXPECT_EQ(lexed.lines[1], (Spans{{"let", K::Keyword},
                                     {" ", K::Text},
                                     {"x", K::Variable},
                                     {" ", K::Text},
                                     {"=", K::Operator},
                                     {" ", K::Text},
                                     {"`a", K::String}}));
    // One line passes through four stages: the rest of the string, the end tag of the script, the
    // style element and its end tag. The span `}</` joins the last byte of the CSS to the start of
    // the markup that follows, as both are punctuation.
    EXPECT_EQ(lexed.lines[2], (Spans{{"b`", K::String},
                                     {";", K::Punctuation},
                                     {" ", K::Text},
                                     {"</", K::Punctuation},
                                     {"SCRIPT", K::Tag},
                                     {"><", K::Punctuation},
                                     {"style", K::Tag},
                                     {">", K::Punctuation},
                                     {"a", K::Tag},
                                     {"{", K::Punctuation},
                                     {"color", K::Property},
                                     {":", K::Punctuation},
                                     {"red", K::Constant},
                                     {"}</", K::Punctuation},
                                     {"Style", K::Tag},
                                     {">", K::Punctuation}}));
    // Leaving both embedded elements must also drop the state kept for their tokenizers.
    EXPECT_EQ(lexed.states[2], 0u);
    // A self-closing script tag has no contents.
    EXPECT_EQ(lexLine(html, "<script src=x/>let").back(), (testing::Span{"let", K::Text}));
}

TEST(MarkupLexer, TypeScriptScripts) {
    const Tokenizer& svelte = tokenizerOf("Svelte");
    // "void" is a type in TypeScript and a keyword in JavaScript.
    struct Case {
        // The start tag, which may take two lines, then a line holding just `void`, whose kind
        // tells which script tokenizer was chosen.
        std::vector<std::string> lines;
        K want;
    };
    // The attribute name is matched whatever its case and may have spaces around the `=`, but the
    // value must match exactly: `LANG = 'typescript'` selects TypeScript while `"TS"` falls back
    // to JavaScript.
    const Case cases[] = {
        {{"<script lang=\"ts\">", "void"}, K::Type},
        {{"<script LANG = 'typescript'>", "void"}, K::Type},
        {{"<script lang=\"js\">", "void"}, K::Keyword},
        {{"<script lang=\"TS\">", "void"}, K::Keyword},
        {{"<script>", "void"}, K::Keyword},
        {{"<script lang", "=\"ts\">", "void"}, K::Keyword},  // the value must be on the line
    };
    for (const auto& c : cases) {
        // The first line differs in every case, so it is enough to tell which one failed.
        SCOPED_TRACE(c.lines[0]);
        auto lexed = lexLines(svelte, c.lines);
        // The choice is made in the start tag but seen on a later line, so it has to survive in
        // the state between lines.
        EXPECT_EQ(lexed.lines.back(), (Spans{{"void", c.want}}));
    }
    // HTML has no TypeScript tokenizer.
    auto html = lexLines(tokenizerOf("HTML"), {"<script lang=\"ts\">", "void"});
    // The same input as the first Svelte case, with the other result.
    EXPECT_EQ(html.lines.back(), (Spans{{"void", K::Keyword}}));
}

TEST(MarkupLexer, BraceExpressions) {
    const Tokenizer& svelte = tokenizerOf("Svelte");
    // The `#` belongs to the keyword span, and the rest of the braces is read as script, where
    // `as` is a keyword.
    EXPECT_EQ(lexLine(svelte, "{#each items as item}"), (Spans{{"{", K::Punctuation},
                                                               {"#each", K::Keyword},
                                                               {" ", K::Text},
                                                               {"items", K::Variable},
                                                               {" ", K::Text},
                                                               {"as", K::Keyword},
                                                               {" ", K::Text},
                                                               {"item", K::Variable},
                                                               {"}", K::Punctuation}}));
    // Nested braces do not end the expression.
    EXPECT_EQ(lexLine(svelte, "a {f({b: 1})} c"), (Spans{{"a ", K::Text},
                                                         {"{", K::Punctuation},
                                                         {"f", K::Function},
                                                         {"({", K::Punctuation},
                                                         {"b", K::Variable},
                                                         {":", K::Operator},
                                                         {" ", K::Text},
                                                         {"1", K::Number},
                                                         {"})}", K::Punctuation},
                                                         {" c", K::Text}}));
    // In an attribute value the expression returns to the value.
    EXPECT_EQ(lexLine(svelte, "<a class=\"x {y} z\" on:click={go}>"),
              (Spans{{"<", K::Punctuation},
                     {"a", K::Tag},
                     {" ", K::Text},
                     {"class", K::Attribute},
                     {"=", K::Operator},
                     {"\"x ", K::String},
                     {"{", K::Punctuation},
                     {"y", K::Variable},
                     {"}", K::Punctuation},
                     {" z\"", K::String},
                     {" ", K::Text},
                     {"on:click", K::Attribute},
                     {"=", K::Operator},
                     {"{", K::Punctuation},
                     {"go", K::Variable},
                     {"}>", K::Punctuation}}));
    // An expression over lines.
    auto lexed = lexLines(svelte, {"{a +", "b}"});
    // Mode 8 is an open brace expression.
    EXPECT_EQ(lexed.states[0] & 0xF, 8u);
    EXPECT_EQ(lexed.lines[1], (Spans{{"b", K::Variable}, {"}", K::Punctuation}}));
    // The closing brace on the second line brings the state back to plain markup.
    EXPECT_EQ(lexed.states[1], 0u);
    // HTML has no brace expressions.
    EXPECT_EQ(lexLine(tokenizerOf("HTML"), "{x}"), (Spans{{"{x}", K::Text}}));
}

TEST(MarkupLexer, StateValidation) {
    // A mode past the table, or an expression mode where there is no script,
    // is read as state 0.
    const Tokenizer& xml = tokenizerOf("XML");
    std::vector<Token> toks;
    // Mode 9 lies past the table, so the line is read as plain text and ends in state 0.
    EXPECT_EQ(xml.Tokenize("x", 9, toks), 0u);
    toks.clear();
    // Mode 8 is valid for Svelte, as shown above, but XML has no script tokenizer to run an
    // expression with, so it is turned down as well.
    EXPECT_EQ(xml.Tokenize("x", 8, toks), 0u);
    toks.clear();
    // A mode that XML does have is kept: `x` does not close the comment, so the line ends in the
    // state it began with.
    EXPECT_EQ(xml.Tokenize("x", 2, toks), 2u);  // comment
}

TEST(IndexFold, SimpleCaseFolding) {
    struct Case {
        std::string text, pattern;
        // Byte offset of the first match, or -1 when there is none.
        int64_t want;
    };
    // Offsets count bytes of the text: `elvin ` takes six, so the Kelvin sign after it is found at
    // 6. That sign takes three bytes and the long s two, where the letters they fold to take one,
    // so a match can be longer than its pattern. An empty pattern matches at 0, and a text that
    // stops one letter short does not match.
    const Case cases[] = {
        {"a</SCRIPT>", "</script", 1},
        {"</ScRiPt", "</script", 0},
        {"</scrip", "</script", -1},
        {"x</\xC5\xBF"
         "cript",
         "</script", 1},  // long s folds like s
        {"elvin \xE2\x84\xAA", "k", 6},
        {"abc", "", 0},
        {"", "a", -1},
        {"ÉCOLE", "école", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(indexFold(c.text, c.pattern), c.want);
    }
}

}  // namespace
}  // namespace tolva::editor
