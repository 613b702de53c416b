/*
 * Checks how the style sheet lexer labels selectors, declarations and comments, and what state it
 * hands to the next line. Single lines are lexed from a chosen starting state, which stands for
 * the blocks already open around them; line sequences feed each state into the following line.
 * Spans pair a token's text with its kind, so a comparison covers the token borders as well.
 */
#include "editor/syntax/css_lexer.h"

#include <gtest/gtest.h>

#include "editor/syntax/token_testing.h"

namespace tolva::editor {
namespace {

using K = TokenKind;
using testing::lexLine;
using testing::lexLines;
using testing::Spans;

TEST(CssLexer, SelectorsPropertiesAndPseudoClasses) {
    const CssLexer css;
    // At depth 0 no colon can start a value, so ":hover" and "::before" are keywords here. ".x#y"
    // is a single span because the class and the id are both Type and merge.
    EXPECT_EQ(lexLine(css, "a:hover, .x#y > li::before {"), (Spans{{"a", K::Tag},
                                                                   {":hover", K::Keyword},
                                                                   {",", K::Punctuation},
                                                                   {" ", K::Text},
                                                                   {".x#y", K::Type},
                                                                   {" ", K::Text},
                                                                   {">", K::Operator},
                                                                   {" ", K::Text},
                                                                   {"li", K::Tag},
                                                                   {"::before", K::Keyword},
                                                                   {" ", K::Text},
                                                                   {"{", K::Punctuation}}));
    // Depth 1 with no open comment: one "{" is open around the line.
    const uint64_t inBlock = 1 << 8;
    EXPECT_EQ(lexLine(css, "  color: red;", inBlock), (Spans{{"  ", K::Text},
                                                             {"color", K::Property},
                                                             {":", K::Punctuation},
                                                             {" ", K::Text},
                                                             {"red", K::Constant},
                                                             {";", K::Punctuation}}));
    // Signs, dots, units and "#" all lead to Number once the colon has opened the value. The "!"
    // would be a plain operator if "important" did not follow it directly.
    EXPECT_EQ(lexLine(css, "margin: -2px .5em 10% #fff !important;", inBlock),
              (Spans{{"margin", K::Property},
                     {":", K::Punctuation},
                     {" ", K::Text},
                     {"-2px", K::Number},
                     {" ", K::Text},
                     {".5em", K::Number},
                     {" ", K::Text},
                     {"10%", K::Number},
                     {" ", K::Text},
                     {"#fff", K::Number},
                     {" ", K::Text},
                     {"!important", K::Keyword},
                     {";", K::Punctuation}}));
    // "var" and "calc" are functions because "(" follows, while "--gap" is followed by ")" and
    // stays a variable. The "+" has a blank after it, so it is an operator and not the sign of
    // "1px".
    EXPECT_EQ(lexLine(css, "w: calc(var(--gap) + 1px);", inBlock), (Spans{{"w", K::Property},
                                                                          {":", K::Punctuation},
                                                                          {" ", K::Text},
                                                                          {"calc", K::Function},
                                                                          {"(", K::Punctuation},
                                                                          {"var", K::Function},
                                                                          {"(", K::Punctuation},
                                                                          {"--gap", K::Variable},
                                                                          {")", K::Punctuation},
                                                                          {" ", K::Text},
                                                                          {"+", K::Operator},
                                                                          {" ", K::Text},
                                                                          {"1px", K::Number},
                                                                          {");", K::Punctuation}}));
    // A nested selector with a pseudo-class stays a selector before its "{".
    EXPECT_EQ(lexLine(css, "a:hover { x: y; }", inBlock).front(), (testing::Span{"a", K::Tag}));
    // The first "{" is at 8 and the first ";" at 14, so the colon at 1 belongs to a selector even
    // though the line is inside a block.
    EXPECT_EQ(lexLine(css, "a:hover { x: y; }", inBlock)[1], (testing::Span{":hover", K::Keyword}));
    // The same name gives two kinds: a property before ":" inside a block, a variable where no
    // declaration is open.
    EXPECT_EQ(testing::kindOf(css, "--main: 1px;", "--main", inBlock), K::Property);
    EXPECT_EQ(testing::kindOf(css, "--main {", "--main"), K::Variable);
    // "$" is handled before any name, so a following ":" does not turn the variable into a
    // property.
    EXPECT_EQ(testing::kindOf(css, "$gap: 4px;", "$gap"), K::Variable);
    EXPECT_EQ(testing::kindOf(css, "@media screen {", "@media"), K::Keyword);
    EXPECT_EQ(testing::kindOf(css, "[type=\"x\"] {", "\"x\""), K::String);
    // The closing quote is missing, so the string takes the rest of the line.
    EXPECT_EQ(testing::kindOf(css, "'open", "'open"), K::String);
    // Both UTF-8 bytes of the letter are 0x80 or above and are read as parts of one name.
    EXPECT_EQ(testing::kindOf(css, "é {", "é"), K::Tag);
}

TEST(CssLexer, Comments) {
    const CssLexer css;
    const uint64_t inBlock = 1 << 8;
    // "//" right after ":" (a URL) is not a comment; after ";" and a blank it is.
    EXPECT_EQ(lexLine(css, "b: url(http://x); // c", inBlock).back(),
              (testing::Span{"// c", K::Comment}));
    // The first slash follows ":" and so opens no comment, and the second has "x" after it; both
    // come out as operators.
    EXPECT_EQ(testing::kindOf(css, "b: url(http://x); // c", "//", inBlock), K::Operator);
    // The comment opens inside the block, so bit 0 and depth 1 have to survive together. The
    // second line closes the comment, reads "b" as a property because the depth is still 1, and
    // brings the state back to 0 with its "}".
    auto lexed = lexLines(css, {"a { /* one", "two */ b: c; }", "x"});
    EXPECT_EQ(lexed.states[0], 1u | 1u << 8);  // the depth where the comment began
    EXPECT_EQ(lexed.lines[1].front(), (testing::Span{"two */", K::Comment}));
    EXPECT_EQ(lexed.lines[1][2], (testing::Span{"b", K::Property}));
    EXPECT_EQ(lexed.states[1], 0u);
}

TEST(CssLexer, ValueFlagEndsWithTheLine) {
    const CssLexer css;
    // Nothing follows the colon on the second line, and the state has no bit for an open value, so
    // only the depth reaches the third.
    auto lexed = lexLines(css, {"a {", "  font:", "    bold x;", "}"});
    EXPECT_EQ(lexed.lines[1][1], (testing::Span{"font", K::Property}));
    // On the next line the value flag is gone: names read as at a declaration's start.
    EXPECT_EQ(lexed.lines[2][1], (testing::Span{"bold", K::Tag}));
    EXPECT_EQ(lexed.states[3], 0u);
}

TEST(CssLexer, DepthBounds) {
    const CssLexer css;
    std::vector<Token> toks;
    // Closing braces with nothing open leave the depth at 0.
    EXPECT_EQ(css.Tokenize("}}}", 0, toks), 0u);
    // Token ends count from the start of a line and Tokenize appends, so the tokens of the
    // previous call must go first.
    toks.clear();
    // The depth stops at 255, the largest value bits 8 to 15 can hold, and the extra 45 braces are
    // not counted.
    EXPECT_EQ(css.Tokenize(std::string(300, '{'), 0, toks), 255u << 8);
    // "{" at 2 comes before ";" at 5.
    EXPECT_TRUE(cssSelectorAhead("a { b; }"));
    // With no ";" at all, a "{" alone is enough.
    EXPECT_TRUE(cssSelectorAhead("{"));
    // ";" at 1 comes before "{" at 5, so the text up to it is a declaration.
    EXPECT_FALSE(cssSelectorAhead("b; c {"));
    EXPECT_FALSE(cssSelectorAhead("b: c"));
}

}  // namespace
}  // namespace tolva::editor
