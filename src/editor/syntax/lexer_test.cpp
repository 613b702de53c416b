/*
 * Runs the generic lexer over short lines, set up from the built-in language settings, and
 * compares the resulting spans and states. Tokenize takes one line and the state left by the line
 * before, and returns the state for the next. In that state the low byte is 0 for code, 1 plus a
 * block comment index, or 32 plus a string form index; the next byte is the comment depth, and the
 * three bytes above hold the open interpolation levels. Expected states are written out with these
 * shifts, so a change of layout has to be repeated here. A few helpers of the lexer are also
 * called directly.
 */
#include "editor/syntax/lexer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "editor/syntax/lexer_settings.h"
#include "editor/syntax/token_testing.h"

namespace tolva::editor {
namespace {

using K = TokenKind;
using testing::kindOf;
using testing::lexLine;
using testing::lexLines;
using testing::Spans;

// Builds each lexer on first use and keeps it until the program ends, so tests may hold several
// references at once. A misspelt name does not fail here: it yields a lexer made from empty
// settings, and the expectations of the test then fail instead.
const Lexer& lexerOf(std::string_view name) {
    // `std::less<>` lets `find` compare a string_view with the keys directly; a std::string is
    // made just when a new entry is added.
    static std::map<std::string, std::unique_ptr<Lexer>, std::less<>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        it = cache.emplace(std::string(name), std::make_unique<Lexer>(builtinLexerSettings(name)))
                 .first;
    }
    return *it->second;
}

TEST(GenericLexer, EmptyLineKeepsState) {
    const Lexer& go = lexerOf("Go");
    std::vector<Token> toks;
    EXPECT_EQ(go.Tokenize("", 0, toks), 0u);
    EXPECT_TRUE(toks.empty());
    uint64_t inComment = go.Tokenize("/* open", 0, toks);
    // Cleared so that the emptiness check below speaks of the second call alone, not of the
    // comment token from the line above.
    toks.clear();
    EXPECT_EQ(go.Tokenize("", inComment, toks), inComment);
    EXPECT_TRUE(toks.empty());
}

// The spans cover the whole line, blanks included as Text, and neighbours of one kind come out
// joined: "()" is a single span, while the blank before "{" keeps that one apart. `main` is a
// Function because a "(" follows it.
TEST(GenericLexer, GoLine) {
    EXPECT_EQ(lexLine(lexerOf("Go"), "func main() { x := len(a) // hi"),
              (Spans{{"func", K::Keyword},
                     {" ", K::Text},
                     {"main", K::Function},
                     {"()", K::Punctuation},
                     {" ", K::Text},
                     {"{", K::Punctuation},
                     {" ", K::Text},
                     {"x", K::Variable},
                     {" ", K::Text},
                     {":=", K::Operator},
                     {" ", K::Text},
                     {"len", K::Function},
                     {"(", K::Punctuation},
                     {"a", K::Variable},
                     {")", K::Punctuation},
                     {" ", K::Text},
                     {"// hi", K::Comment}}));
}

TEST(GenericLexer, CommentOpenersInsideOperatorRuns) {
    const Lexer& go = lexerOf("Go");
    // An operator run has to stop where a comment opener starts. If it took the longest run of
    // operator characters, "///" would become an operator and b a variable.
    EXPECT_EQ(lexLine(go, "a///b"), (Spans{{"a", K::Variable}, {"///b", K::Comment}}));
    EXPECT_EQ(lexLine(go, "a+//c"),
              (Spans{{"a", K::Variable}, {"+", K::Operator}, {"//c", K::Comment}}));
    EXPECT_EQ(
        lexLine(go, "a+=/*c*/b"),
        (Spans{
            {"a", K::Variable}, {"+=", K::Operator}, {"/*c*/", K::Comment}, {"b", K::Variable}}));
    // Lua's block opener begins with its line comment marker; blocks win.
    const Lexer& lua = lexerOf("Lua");
    // Were "--" tried first, the comment would end with the first line and "b ]]" would be read as
    // code.
    auto lexed = lexLines(lua, {"x --[[ a", "b ]] y", "-- z"});
    EXPECT_EQ(lexed.lines[0], (Spans{{"x", K::Variable}, {" ", K::Text}, {"--[[ a", K::Comment}}));
    EXPECT_EQ(lexed.lines[1], (Spans{{"b ]]", K::Comment}, {" ", K::Text}, {"y", K::Variable}}));
    EXPECT_EQ(lexed.lines[2], (Spans{{"-- z", K::Comment}}));
}

TEST(GenericLexer, BlockCommentsAcrossLines) {
    // Rust nests block comments, C does not.
    const std::vector<std::string> lines = {"/* a /* b */ c", "still */ x"};
    auto rust = lexLines(lexerOf("Rust"), lines);
    EXPECT_EQ(rust.lines[0], (Spans{{"/* a /* b */ c", K::Comment}}));
    EXPECT_EQ(rust.states[0], 1u | 0u << 8);  // inside, back at depth 0
    EXPECT_EQ(rust.lines[1], (Spans{{"still */", K::Comment}, {" ", K::Text}, {"x", K::Variable}}));
    EXPECT_EQ(rust.states[1], 0u);

    auto c = lexLines(lexerOf("C"), lines);
    EXPECT_EQ(c.lines[0],
              (Spans{{"/* a /* b */", K::Comment}, {" ", K::Text}, {"c", K::Variable}}));
    EXPECT_EQ(c.states[0], 0u);

    // Three openers leave depth 2, the single closer on the next line leaves 1, and the last line
    // needs two more closers before y is code again.
    auto deep = lexLines(lexerOf("Rust"), {"/* /* /*", "*/", "*/ */ y"});
    EXPECT_EQ(deep.states[0], 1u | 2u << 8);
    EXPECT_EQ(deep.states[1], 1u | 1u << 8);
    EXPECT_EQ(deep.lines[2], (Spans{{"*/ */", K::Comment}, {" ", K::Text}, {"y", K::Variable}}));
}

// The line holds 301 openers, so the true depth is 300, more than a byte can store. The returned
// state has to stop at 255; a carry into bit 16 would look like an open interpolation level.
TEST(GenericLexer, DeepNestingSaturatesTheDepthByte) {
    const Lexer& rust = lexerOf("Rust");
    std::string line = "/*";
    for (int i = 0; i < 300; ++i)
        line += "/*";
    std::vector<Token> toks;
    uint64_t state = rust.Tokenize(line, 0, toks);
    EXPECT_EQ(state, 1u | 0xFFu << 8);  // the stack bits stay clear
    std::string closers;
    for (int i = 0; i < 300; ++i)
        closers += "*/";
    toks.clear();
    // Within one line the count is exact.
    EXPECT_EQ(rust.Tokenize(line + closers + "*/ x", 0, toks), 0u);
}

TEST(GenericLexer, Strings) {
    const Lexer& go = lexerOf("Go");
    // Each escape is a span of its own and splits the string around it. The escaped quote must not
    // end the string, or b would come out as a variable.
    EXPECT_EQ(lexLine(go, R"(s := "a\"b\n" + x)"), (Spans{{"s", K::Variable},
                                                          {" ", K::Text},
                                                          {":=", K::Operator},
                                                          {" ", K::Text},
                                                          {"\"a", K::String},
                                                          {"\\\"", K::Escape},
                                                          {"b", K::String},
                                                          {"\\n", K::Escape},
                                                          {"\"", K::String},
                                                          {" ", K::Text},
                                                          {"+", K::Operator},
                                                          {" ", K::Text},
                                                          {"x", K::Variable}}));
    // An escape of a multi-byte character takes the whole character; a trailing
    // escape is clipped at the line end.
    EXPECT_EQ(lexLine(go, "\"\\é\""),
              (Spans{{"\"", K::String}, {"\\é", K::Escape}, {"\"", K::String}}));
    EXPECT_EQ(lexLine(go, "\"ab\\"), (Spans{{"\"ab", K::String}, {"\\", K::Escape}}));

    // A single-line string ends with its line; a multiline one carries on.
    auto single = lexLines(go, {"x = \"open", "y"});
    EXPECT_EQ(single.states[0], 0u);
    EXPECT_EQ(single.lines[1], (Spans{{"y", K::Variable}}));
    auto raw = lexLines(go, {"x = `open", "still` y"});
    // The backquoted string is form 2 of Go, hence 32 + 2. Reordering the string forms in the
    // settings changes this number.
    EXPECT_EQ(raw.states[0], 32u + 2);
    EXPECT_EQ(raw.lines[1], (Spans{{"still`", K::String}, {" ", K::Text}, {"y", K::Variable}}));
}

TEST(GenericLexer, Interpolation) {
    const Lexer& js = lexerOf("JavaScript");
    // Both delimiters of an interpolation are Escape tokens, and the text between them is lexed as
    // ordinary code. The closing "}" returns to the string it interrupted, so "c`" is string text
    // again.
    EXPECT_EQ(lexLine(js, "`a${b}c`"), (Spans{{"`a", K::String},
                                              {"${", K::Escape},
                                              {"b", K::Variable},
                                              {"}", K::Escape},
                                              {"c`", K::String}}));
    // Braces inside the expression nest.
    EXPECT_EQ(lexLine(js, "`${ {a:1}.a }`"), (Spans{{"`", K::String},
                                                    {"${", K::Escape},
                                                    {" ", K::Text},
                                                    {"{", K::Punctuation},
                                                    {"a", K::Variable},
                                                    {":", K::Operator},
                                                    {"1", K::Number},
                                                    {"}.", K::Punctuation},
                                                    {"a", K::Property},
                                                    {" ", K::Text},
                                                    {"}", K::Escape},
                                                    {"`", K::String}}));
    // A template inside the expression across lines.
    auto nested = lexLines(js, {"`a${`b", "c`}d`"});
    // Two facts are packed here: the low byte says that the inner template is open, and the level
    // byte at bit 16 says which form to return to. A level is the form index plus one, shifted by
    // 3, with the low three bits left for the brace count. The plus one keeps a level of form 0
    // distinct from an empty byte.
    EXPECT_EQ(nested.states[0], (32u + 2) | uint64_t{(2 + 1) << 3} << 16);
    EXPECT_EQ(nested.lines[1], (Spans{{"c`", K::String}, {"}", K::Escape}, {"d`", K::String}}));
    EXPECT_EQ(nested.states[1], 0u);
}

TEST(GenericLexer, InterpolationLimits) {
    const Lexer& js = lexerOf("JavaScript");
    // Three levels are entered; the delimiter of a fourth is an escape and the
    // text goes on as string.
    std::vector<Token> toks;
    // Each "${" but the last pushes a level and starts code, in which the next backquote opens
    // another template. At the end the fourth template is open above three stored levels, so x is
    // part of its text.
    uint64_t state = js.Tokenize("`${`${`${`${x", 0, toks);
    // Held in 64 bits because the topmost level lands at bit 32 once both shifts are applied,
    // beyond the range of an int.
    uint64_t level = (2 + 1) << 3;
    EXPECT_EQ(state, (32u + 2) | (level << 16 | level << 8 | level) << 16);
    auto sp = testing::spans("`${`${`${`${x", toks);
    EXPECT_EQ(sp.back(), (testing::Span{"x", K::String}));
    EXPECT_EQ(sp[sp.size() - 2], (testing::Span{"${", K::Escape}));
    EXPECT_EQ(sp[sp.size() - 3], (testing::Span{"`", K::String}));

    // Seven braces are counted; an eighth is not, so a later "}" ends the
    // expression early.
    std::string open7 = "`${{{{{{{{";
    // The count stops at 7 although eight braces are open. Seven "}" bring it to 0 and the eighth
    // closes the interpolation; with an exact count the eighth would only match the first "{", and
    // x would be a variable.
    auto lexed = lexLines(js, {open7 + "{}}}}}}}}x`"});
    const Spans& line = lexed.lines[0];
    // After eight "{" and eight "}" the last "}" closed the interpolation: x is string text.
    EXPECT_EQ(line.back(), (testing::Span{"x`", K::String}));
    // Seven "}" match the counted braces and one more ends the expression, so at the limit itself
    // the count is still exact.
    auto exact = lexLines(js, {"`${{{{{{{{}}}}}}}}x`"});  // seven and seven
    EXPECT_EQ(exact.lines[0].back(), (testing::Span{"x`", K::String}));
    toks.clear();
    uint64_t seven = js.Tokenize("`${{{{{{{{", 0, toks);  // seven braces inside
    toks.clear();
    EXPECT_EQ(js.Tokenize("`${{{{{{{{{", 0, toks), seven);  // an eighth is not counted
    // The low byte is 0 because the line ends in the code of the expression, not in string text.
    // The level byte is 3 << 3 | 7 = 31, its three count bits full; one more would carry into the
    // form number.
    EXPECT_EQ(seven, uint64_t{(2 + 1) << 3 | 7} << 16);
}

TEST(GenericLexer, DollarVariables) {
    const Lexer& sh = lexerOf("Shell");
    // Variables are recognised both inside the double quotes and outside. "${x}" and "$1" touch
    // and so share one span, while the lone "$" at the end names nothing and joins the blank
    // before it as Text.
    EXPECT_EQ(lexLine(sh, "echo \"$HOME/${x}$1\" $? $"), (Spans{{"echo", K::Function},
                                                                {" ", K::Text},
                                                                {"\"", K::String},
                                                                {"$HOME", K::Variable},
                                                                {"/", K::String},
                                                                {"${x}$1", K::Variable},
                                                                {"\"", K::String},
                                                                {" ", K::Text},
                                                                {"$?", K::Variable},
                                                                {" $", K::Text}}));
    // `dollarEnd` returns the index just past the variable that starts at the given "$". A result
    // one past the "$" means there is no variable, as for a "$" at the end or before a blank.
    EXPECT_EQ(dollarEnd("$", 0), 1u);
    // An unclosed brace runs to the end of the text. In the next case the name stops at "-",
    // giving 6 for "$abc_1", whereas a special character directly after the "$" is taken alone,
    // giving 2 for "$-".
    EXPECT_EQ(dollarEnd("${abc", 0), 5u);
    EXPECT_EQ(dollarEnd("$abc_1-x", 0), 6u);
    EXPECT_EQ(dollarEnd("$-x", 0), 2u);
    EXPECT_EQ(dollarEnd("$ x", 0), 1u);
}

// What comes before a "/" decides its meaning. After a name, number, string or closing bracket it
// divides; at the start of a line, or after an operator, an opening bracket, a comma, a semicolon
// or a keyword such as `return`, it may open a regular expression.
TEST(GenericLexer, RegexVersusDivision) {
    const Lexer& js = lexerOf("JavaScript");
    struct Case {
        std::string line;
        std::string part;
        K want;
    };
    // Further points covered here: flags belong to the token, a "/" inside a character class or
    // after a backslash does not close it, and a "/" with no closer on its line falls back to an
    // operator.
    const Case cases[] = {
        {"/ab+c/gi.test(s)", "/ab+c/gi", K::Regexp},
        {"x = /a[/]b/", "/a[/]b/", K::Regexp},
        {"return /a\\/b/", "/a\\/b/", K::Regexp},
        {"f(/x/, /y/)", "/y/", K::Regexp},
        {"[/x/]", "/x/", K::Regexp},
        {"a; /x/", "/x/", K::Regexp},
        {"a = b / c / d", "/ c /", K::Invalid},  // division: operators
        {"a / b", "/", K::Operator},
        {"1 / 2 / 3", "/", K::Operator},
        {"(a) / 2 / 3", "/", K::Operator},
        {"x[0] / 2 / 3", "/", K::Operator},
        {"'s' / 2 / 3", "/", K::Operator},
        {"x = /unclosed", "/", K::Operator},
        {"typeof /x/", "/x/", K::Regexp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // K::Invalid is the expected answer where the part is not one span by itself. For "a = b /
        // c / d" that shows "/ c /" was split into operators and a name.
        EXPECT_EQ(kindOf(js, c.line, c.part), c.want);
    }
    // Go has no regular expressions.
    EXPECT_EQ(kindOf(lexerOf("Go"), "x = /a/", "/a/"), K::Invalid);
}

// Whole lines are compared rather than the number alone, so a number that takes too much or too
// little shows in its neighbours as well.
TEST(GenericLexer, Numbers) {
    const Lexer& go = lexerOf("Go");
    struct Case {
        std::string line;
        Spans want;
    };
    // A sign belongs to the number just after an exponent letter. In "0x1e+2" the e is a hex
    // digit, so "+" is an operator, while p is the exponent letter of hex numbers. A dot needs a
    // digit after it to join: "1.x" is a number, a dot and a member. After ".." the 5 stands
    // alone.
    const Case cases[] = {
        {"1.5e+10", {{"1.5e+10", K::Number}}},
        {"1e-3+x", {{"1e-3", K::Number}, {"+", K::Operator}, {"x", K::Variable}}},
        {"0x1p-2", {{"0x1p-2", K::Number}}},
        {"0x1e+2", {{"0x1e", K::Number}, {"+", K::Operator}, {"2", K::Number}}},
        {"1_000u", {{"1_000u", K::Number}}},
        {".5", {{".5", K::Number}}},
        {"x+.5", {{"x", K::Variable}, {"+", K::Operator}, {".5", K::Number}}},
        {"a..5", {{"a", K::Variable}, {"..", K::Punctuation}, {"5", K::Number}}},
        {"1.x", {{"1", K::Number}, {".", K::Punctuation}, {"x", K::Property}}},
        {"1.2.3", {{"1.2.3", K::Number}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lexLine(go, c.line), c.want);
    }
}

// The kind of a name depends on its surroundings as well as on the word table. A preceding "."
// makes it a member, so Go's `type` becomes a Property there, and a following "(" makes it a
// Function. The "(" may stand after a blank, as in "f (y)", but a macro's "!" must touch it:
// "println!(x)" is a call and "x! (y)" is not.
TEST(GenericLexer, NameClasses) {
    struct Case {
        std::string lang, line, part;
        K want;
    };
    // Several rows depend on per-language settings. YAML's extra identifier characters make
    // "name.x" one key, while "a::b" is no key since a second colon follows. The "-" joins
    // "git-commit" in Shell but cannot start a name. SQL folds case before the lookup, so NULL,
    // Null and null agree; Dockerfile does not, and lower-case `from` stays a variable. A
    // language's decorator character takes the name after it, so Zig's "@import" is Meta although
    // a "(" follows.
    const Case cases[] = {
        // Words after "." are members, not keywords.
        {"Go", "x.len(1)", "len", K::Function},
        {"Go", "x.type", "type", K::Property},
        {"Go", "type", "type", K::Keyword},
        {"Go", "Foo", "Foo", K::Variable},  // no capitalTypes
        {"Java", "Foo x", "Foo", K::Type},
        {"Java", "Élan x", "Élan", K::Type},
        {"Rust", "println!(x)", "println", K::Function},
        {"Rust", "x! (y)", "x", K::Variable},
        {"Rust", "f (y)", "f", K::Function},
        {"YAML", "key: value", "key", K::Property},
        {"YAML", "a::b", "a", K::Variable},
        {"YAML", "- name.x: 1", "name.x", K::Property},
        {"Nix", "a.b.\"c\".${d} = 1;", "a", K::Property},
        {"Nix", "a == 1", "a", K::Variable},
        {"Nix", "x-y = 1", "x-y", K::Property},
        {"HCL", "name = \"x\"", "name", K::Property},
        {"HCL", "upper(x)", "upper", K::Function},
        {"Ruby", "defined?(x)", "defined?", K::Keyword},
        {"Ruby", "empty!", "empty!", K::Variable},
        {"Python", "self.x", "self", K::Function},
        {"Python", "None", "None", K::Constant},
        {"JavaScript", "$el", "$el", K::Variable},
        {"JavaScript", "void 0", "void", K::Keyword},
        {"TypeScript", "void 0", "void", K::Type},
        {"TypeScript", "async f", "async", K::Keyword},
        {"C", "NULL", "NULL", K::Constant},
        {"C", "nullptr", "nullptr", K::Variable},
        {"C++", "nullptr", "nullptr", K::Constant},
        {"C++", "int x", "int", K::Type},
        {"C++", "@interface", "interface", K::Variable},
        {"Makefile", ".PHONY: all", "PHONY", K::Property},
        {"YAML", "x: ~", "~", K::Text},
        {"SQL", "SELECT x FROM t", "SELECT", K::Keyword},
        {"SQL", "NULL", "NULL", K::Constant},
        {"SQL", "Null", "Null", K::Constant},
        {"SQL", "null", "null", K::Constant},
        {"SQL", "count(x)", "count", K::Function},
        {"SQL", "\"Col\"", "\"Col\"", K::Variable},
        {"Shell", "git-commit", "git-commit", K::Variable},
        {"Shell", "-x", "-", K::Text},
        {"Dockerfile", "FROM x", "FROM", K::Keyword},
        {"Dockerfile", "from x", "from", K::Variable},
        {"Zig", "@import(\"std\")", "@import", K::Meta},
        {"Python", "@app.route(\"/\")", "@app.route", K::Meta},
        {"Rust", "#[derive]", "#", K::Operator},
        {"Protobuf", "Foo bar", "Foo", K::Type},
        {"GraphQL", "...Frag", "...", K::Punctuation},
        {"GraphQL", "...Frag", "Frag", K::Type},
        {"GraphQL", "$id: ID!", "$id", K::Variable},
        {"PHP", "$this->x", "$this", K::Variable},
        {"Kotlin", "val x", "val", K::Keyword},
        {"Scala", "`type`", "`type`", K::Variable},
        {"R", "x %in% y", "%in%", K::Operator},
        {"R", "my.var <- 1", "my.var", K::Variable},
        {"Jinja", "loop.index", "index", K::Property},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang + ": " + c.line);
        // Only the named part is compared, so the language and line in the trace are needed to
        // tell which row failed.
        EXPECT_EQ(kindOf(lexerOf(c.lang), c.line, c.part), c.want);
    }
}

TEST(GenericLexer, DirectivesAndDecorators) {
    const Lexer& c = lexerOf("C");
    // A directive may be indented and may have blanks after the "#"; the Meta token ends with the
    // directive's name. The rest of the line is lexed as code, which is why "<" is an operator and
    // h a member.
    EXPECT_EQ(lexLine(c, "  # include <x.h>"), (Spans{{"  ", K::Text},
                                                      {"# include", K::Meta},
                                                      {" ", K::Text},
                                                      {"<", K::Operator},
                                                      {"x", K::Variable},
                                                      {".", K::Punctuation},
                                                      {"h", K::Property},
                                                      {">", K::Operator}}));
    // A "#" that is not the first thing on its line starts no directive.
    EXPECT_EQ(kindOf(c, "x # y", "#"), K::Operator);
    // A decorator takes a dotted name whole. The next check shows that the name must follow the
    // "@" directly: with a blank between them it is an operator.
    EXPECT_EQ(kindOf(lexerOf("Java"), "@Override.x", "@Override.x"), K::Meta);
    EXPECT_EQ(kindOf(lexerOf("Java"), "a @ b", "@"), K::Operator);
}

TEST(GenericLexer, PrefixedStrings) {
    const Lexer& py = lexerOf("Python");
    // The raw prefix turns escapes off, so the whole literal is one span; with the plain b prefix
    // the same "\d" is split out.
    EXPECT_EQ(lexLine(py, "rb'\\d'"), (Spans{{"rb'\\d'", K::String}}));
    EXPECT_EQ(lexLine(py, "b'\\d'"),
              (Spans{{"b'", K::String}, {"\\d", K::Escape}, {"'", K::String}}));
    EXPECT_EQ(lexLine(py, "f'{x}'"), (Spans{{"f'", K::String},
                                            {"{", K::Escape},
                                            {"x", K::Variable},
                                            {"}", K::Escape},
                                            {"'", K::String}}));
    EXPECT_EQ(lexLine(py, "rf'{x}\\n'").front(), (testing::Span{"rf'", K::String}));
    // fR is not a prefix: the name stands apart from an unprefixed string.
    EXPECT_EQ(lexLine(py, "fR'x'"), (Spans{{"fR", K::Variable}, {"'x'", K::String}}));
    // The prefix has to be the whole word before the quote. Otherwise the r that ends `bar` would
    // make this a raw string.
    EXPECT_EQ(lexLine(py, "bar'x'"), (Spans{{"bar", K::Variable}, {"'x'", K::String}}));
    auto doc = lexLines(py, {"x = '''doc", "more''' + y"});
    EXPECT_EQ(doc.lines[1], (Spans{{"more'''", K::String},
                                   {" ", K::Text},
                                   {"+", K::Operator},
                                   {" ", K::Text},
                                   {"y", K::Variable}}));

    const Lexer& rust = lexerOf("Rust");
    // Only a quote followed by "#" closes this form, so the bare quote in the middle is text and
    // the string carries over to the next line.
    auto raw = lexLines(rust, {"let s = r#\"a \" b", "c\"# ;"});
    EXPECT_EQ(raw.lines[0].back(), (testing::Span{"r#\"a \" b", K::String}));
    EXPECT_EQ(raw.lines[1], (Spans{{"c\"#", K::String}, {" ", K::Text}, {";", K::Punctuation}}));
    // The Rust settings have no br form, so br is read as a plain name and the string starts at
    // the quote.
    EXPECT_EQ(lexLine(rust, "br\"x\"").front(), (testing::Span{"br", K::Variable}));

    const Lexer& zig = lexerOf("Zig");
    // This form ends with its line whatever it contains, quotes included, and leaves state 0. Each
    // line of a longer text therefore has to carry its own opener.
    auto multi = lexLines(zig, {"\\\\ line \" one", "x"});
    EXPECT_EQ(multi.lines[0], (Spans{{"\\\\ line \" one", K::String}}));
    EXPECT_EQ(multi.states[0], 0u);

    const Lexer& cpp = lexerOf("C++");
    // The closer is the pair of bracket and quote, so the quote after a does not end the string.
    auto rawCpp = lexLines(cpp, {"R\"(a\"b", ")\" x"});
    EXPECT_EQ(rawCpp.lines[0], (Spans{{"R\"(a\"b", K::String}}));
    EXPECT_EQ(rawCpp.lines[1], (Spans{{")\"", K::String}, {" ", K::Text}, {"x", K::Variable}}));

    const Lexer& cs = lexerOf("C#");
    EXPECT_EQ(lexLine(cs, "@\"c:\\x\""), (Spans{{"@\"c:\\x\"", K::String}}));
    // Index 1 because the opener, prefix included, is the first span; the interpolation delimiter
    // follows it directly.
    EXPECT_EQ(lexLine(cs, "$\"{a}\"")[1], (testing::Span{"{", K::Escape}));
}

TEST(GenericLexer, StateValidation) {
    // States naming a comment pair, string form or interpolation level this
    // lexer does not have are read as state 0.
    const Lexer& go = lexerOf("Go");  // one comment pair, three forms, no interpolation
    struct Case {
        uint64_t state;
        bool valid;
    };
    // Validity depends on the settings: with one comment pair and three forms, Go accepts the low
    // bytes 0, 1 and 32 to 34. Levels must be filled from bit 16 upwards, so a level at bit 24
    // above an empty byte is refused whatever form it names.
    const Case cases[] = {
        {1, true},        // block comment 0
        {2, false},       // block comment 1
        {32 + 2, true},   // raw string
        {32 + 3, false},  // form 3
        {255, false},
        {0x18 << 16, false},              // interpolation of form 2, which has none
        {uint64_t{0x18} << 24, false},    // a hole below a level
        {uint64_t{0xFF} << 8 | 1, true},  // any depth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        std::vector<Token> toks;
        go.Tokenize("x", c.state, toks);
        std::vector<Token> fresh;
        go.Tokenize("x", 0, fresh);
        // From state 0 the x is a variable, while inside a comment or string it is not. Different
        // tokens therefore show that the state was honoured, equal ones that it was replaced by 0.
        EXPECT_EQ(toks != fresh, c.valid);
    }
    const Lexer& js = lexerOf("JavaScript");
    std::vector<Token> toks;
    // 0x18 is form 2 with a brace count of 0, so the "}" ends the expression and the lexer is back
    // inside the template, which stays open at the line end.
    EXPECT_EQ(js.Tokenize("}", uint64_t{0x18} << 16, toks), 32u + 2);  // a valid level
}

// `assignAhead` looks past the rest of a dotted path for a single "=", which is how the first name
// in `a.b = 1` is known to be a key. "==" is a comparison and does not count.
TEST(GenericLexer, AssignAhead) {
    struct Case {
        std::string rest;
        bool want;
    };
    // A path segment may be a name, a quoted string or a "${...}" group. In the quoted case the
    // backslash keeps the inner quote from ending the segment early, so the scan still reaches the
    // "=". A dot with no segment after it is accepted too.
    const Case cases[] = {
        {"= 1", true},
        {"=", true},
        {"== 1", false},
        {".b = 1", true},
        {".\"x\\\"y\" = 1", true},
        {".${k}.z =", true},
        {". = 1", true},
        {": 1", false},
        {"", false},
        {".b == 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        // The second argument is the position to scan from and the third the extra identifier
        // characters, here the "-" that Nix and HCL also use.
        EXPECT_EQ(assignAhead(c.rest, 0, "-"), c.want);
    }
}

TEST(WordMap, LaterEntriesWin) {
    // A kind applies to the strings after it until the next kind, and each string is split at
    // blanks and tabs, with repeated blanks making no empty word. Here b is first a Keyword and
    // then a Type, so the map has five words, a to e, of which b, d and e are Types.
    WordMap m = words({K::Keyword, "a b  c", K::Type, "b\td", "e"});
    EXPECT_EQ(m.size(), 5u);
    EXPECT_EQ(*m.find("a"), K::Keyword);
    EXPECT_EQ(*m.find("b"), K::Type);
    EXPECT_EQ(*m.find("e"), K::Type);
    EXPECT_EQ(m.find("f"), nullptr);
    EXPECT_EQ(m.find("abcdefgh"), nullptr);
    EXPECT_EQ(m.count(K::Type), 3u);
    EXPECT_EQ(words({"x"}).find("x") != nullptr, true);
    // Words given before the first kind get K::Text. The map is a temporary, so the pointer from
    // `find` is used within the same expression, while the map still exists.
    EXPECT_EQ(*words({"x"}).find("x"), K::Text);
}

}  // namespace
}  // namespace tolva::editor
