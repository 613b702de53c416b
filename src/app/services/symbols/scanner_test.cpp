/*
 * Tests the symbol scanner through symbols() with the editor's real languages, and definedAfter()
 * directly. Most tests are tables of a source text and the names it should give, compared as whole
 * lists, so a symbol too many or out of order fails as well. Offsets and heading levels are
 * checked apart from these, on texts short enough to count by hand. Since real tokenizers do the
 * marking, a change in one of them can fail a row here with the scanner unchanged.
 */
#include "app/services/symbols/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/syntax/languages.h"

namespace tolva::app::symbols {
namespace {

const editor::Language* lang(std::string_view name) {
    // An unknown name is reported but still returned as null; symbols() then gives an empty list,
    // so the test goes on without a crash.
    const editor::Language* l = editor::LanguageNamed(name);
    EXPECT_NE(l, nullptr) << name;
    return l;
}

std::vector<Symbol> scan(std::string_view language, std::string_view text) {
    return symbols(lang(language), rope::Text(rope::Build(text)));
}

// Drops offsets and levels, which other tests compare.
std::vector<std::string> names(const std::vector<Symbol>& syms) {
    std::vector<std::string> out;
    for (const Symbol& s : syms)
        out.push_back(s.name);
    return out;
}

using Names = std::vector<std::string>;

// A language whose tokenizer marks `word` as a keyword at the start of a line.
const editor::Language* markingKeyword(std::string_view word) {
    // A name follows the word, so that the tokenizer sees it as it would stand in a definition.
    const std::string line = std::string(word) + " Defined1";
    for (const editor::Language* l : editor::Languages()) {
        // Tokenizer is used through its pointer just below, so languages without one are passed
        // over.
        if (!l->Tokenizer) continue;
        std::vector<editor::Token> toks;
        // State 0 is what the scanner itself starts a text with.
        l->Tokenizer->Tokenize(line, 0, toks);
        // The first token must end exactly where the word does; a keyword that covers only part of
        // it doesn't count.
        if (!toks.empty() && toks[0].Kind == editor::TokenKind::Keyword &&
            toks[0].End == int64_t(word.size()))
            return l;
    }
    return nullptr;
}

TEST(Symbols, EachDefinitionKeywordDefinesWhereItsLanguageMarksIt) {
    // Written out again instead of shared with the scanner, so a word dropped there fails here. A
    // word added there has to be added here by hand.
    for (std::string_view kw :
         {"actor",  "class",    "const",    "def",       "enum",    "fn",     "fun",
          "func",   "function", "input",    "interface", "message", "mixin",  "mod",
          "module", "object",   "protocol", "record",    "rpc",     "scalar", "service",
          "struct", "trait",    "type",     "typealias", "union"}) {
        EXPECT_TRUE(isDefinitionKeyword(kw)) << kw;
        const editor::Language* l = markingKeyword(kw);
        // Stops the test, as l->Name is read below.
        ASSERT_NE(l, nullptr) << "no language marks " << kw;
        // The line break in front shows that offsets count from the start of the text, not of the
        // line. For "fn" the name lies at 1 + 2 + 1 = 4, which is the word's length plus 2.
        const std::string text = "\n" + std::string(kw) + " Defined1";
        const auto syms = symbols(l, rope::Text(rope::Build(text)));
        ASSERT_EQ(syms.size(), 1u) << kw << " in " << l->Name;
        EXPECT_EQ(syms[0], (Symbol{"Defined1", int64_t(kw.size()) + 2, 0})) << kw;
    }
    // "var" is left out of the definition words, and case matters.
    EXPECT_FALSE(isDefinitionKeyword("var"));
    EXPECT_FALSE(isDefinitionKeyword("Class"));
}

TEST(Symbols, DefinitionsPerLanguage) {
    struct Row {
        std::string_view language;
        std::string_view text;
        Names want;
    };
    const Row rows[] = {
        // Not a keyword there, or not marked as one.
        {"C", "def notC\nfn notC2", {}},
        {"Python", "fn notPython\ndef yes(x):", {"yes"}},
        // Strings and comments hide keywords.
        {"Python", "x = 'def hidden'\n# class hidden\nclass Shown:", {"Shown"}},
        {"C", "/* struct hidden\nstruct hidden2 */ struct shown {", {"shown"}},
        {"Go", "// func hidden\ns := \"func hidden\"\nfunc shown() {}", {"shown"}},
        // A keyword before "(" without ")" on its line, and a function expression.
        {"JavaScript", "function (a,\n b) {}\nconst f = function (x) { return x }", {"f"}},
        // Receivers, dotted names and "::".
        {"Go", "func (r *Reader) Read(p []byte) {", {"Read"}},
        {"Lua", "function a.b.c()\nend", {"c"}},
        {"Ruby", "def self.make\nend\nclass Foo::Bar\nend", {"make", "Foo"}},
        // C-style: a return type, then the function's name.
        {"C", "static int count(void) {\n}\ndouble area(int r);\nx = call(1);", {"count", "area"}},
        // Extra word characters belong to the name.
        {"JavaScript", "function $query() {}", {"$query"}},
        // Unicode letters and digits.
        {"Go", "func Größe2() {}", {"Größe2"}},
    };
    // Prints the language and the text, since the rows have no names of their own.
    for (const Row& r : rows)
        EXPECT_EQ(names(scan(r.language, r.text)), r.want) << r.language << ": " << r.text;
}

TEST(Symbols, GoGroups) {
    struct Row {
        std::string_view text;
        Names want;
    };
    // The rows with code after the ")" check that scanning picks up again there: "E" and "S" come
    // from ordinary definitions. In the one-line group "R" is missing because a type group lists
    // only the first name of each declaration.
    const Row rows[] = {
        {"type (\n\tA int\n\tB struct {\n\t\tC int\n\t}\n\tD[T any] []T\n)\nfunc E() {}",
         {"A", "B", "D", "E"}},
        {"const (\n\tX, Y = 1, 2\n\t_ = 3\n\tZ\n\tW = iota // func hidden\n)",
         {"X", "Y", "Z", "W"}},
        // Brackets and braces hide names; nothing inside is scanned for keywords.
        {"const (\n\tN = len([]int{a, b})\n\tM\n)", {"N", "M"}},
        {"type (\n\tF func(x int) (y int)\n\tG = map[string]struct{ type H int }\n)", {"F", "G"}},
        // A group on one line, a type group's later names, then the rest.
        {"type (P int; Q, R int)\nconst S = 1", {"P", "Q", "S"}},
        // Left open, the group runs to the end.
        {"const (\n\tOpen1 = 1\n\tOpen2\nfunc notSeen() {}", {"Open1", "Open2"}},
        {"type (\n\tT1 int\n/* unterminated", {"T1"}},
        // Not a group: `type` or `const` without "(" after it.
        {"type T int\nconst C = 1", {"T", "C"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(names(scan("Go", r.text)), r.want) << r.text;
    // The "(" lies at 7, followed by a line break and two spaces, so "A" is at 11. The offset
    // counts from the start of the text, though the group starts on the second line.
    const auto syms = scan("Go", "x\ntype (\n  A int\n)");
    ASSERT_EQ(syms.size(), 1u);
    EXPECT_EQ(syms[0], (Symbol{"A", 11, 0}));
}

TEST(Symbols, MarkdownHeadings) {
    struct Row {
        std::string_view line;
        std::string_view text;  // empty: none
        int64_t at = 0;
        int level = 0;
    };
    // `at` counts the indent, the "#" run and the blanks after it: 2 + 1 + 1 = 4 for "  #
    // Indented". heading() itself asks for no blank after the "#", so the "#NoSpace" row rests on
    // the tokenizer not marking that line as a heading.
    const Row rows[] = {
        {"# Title", "Title", 2, 1},
        {"### Deep", "Deep", 4, 3},
        {"## Closed ##", "Closed", 3, 2},
        {"## Closed ##  \t", "Closed", 3, 2},
        {"# C#", "C#", 2, 1},
        {"# a #b", "a #b", 2, 1},
        {"#", "", 0, 0},
        {"### ###", "", 0, 0},
        {"#\tTabbed", "Tabbed", 2, 1},
        {"  # Indented", "Indented", 4, 1},
        {"#NoSpace", "", 0, 0},
        {"Setext", "", 0, 0},
        {"plain # text", "", 0, 0},
    };
    for (const Row& r : rows) {
        const auto syms = scan("Markdown", r.line);
        if (r.text.empty()) {
            EXPECT_TRUE(syms.empty()) << r.line;
            // With no symbol expected, there is no syms[0] to compare.
            continue;
        }
        ASSERT_EQ(syms.size(), 1u) << r.line;
        EXPECT_EQ(syms[0], (Symbol{std::string(r.text), r.at, r.level})) << r.line;
    }
    // An underline is a heading token but no "#" heading; offsets run on.
    EXPECT_EQ(scan("Markdown", "Setext\n===\n\n## Two"), (std::vector<Symbol>{{"Two", 15, 2}}));
}

TEST(Symbols, DefinedAfter) {
    struct Row {
        std::string_view line;
        int64_t at;
        std::string_view name;
        int64_t nameAt;
    };
    // `at` is the offset just after the keyword. In the first row two spaces and a tab follow 4,
    // so the name is at 7; in the second the receiver closes at 9 and "M" is at 11. An `at` of 9
    // in the one-byte line "x" is cut to the line's end and finds nothing.
    const Row rows[] = {
        {"func  \tname(", 4, "name", 7}, {"func (r T) M()", 4, "M", 11},
        {"func (r T", 4, "", 0},         {"fn (x) {", 2, "", 0},
        {"def a.b.c", 3, "c", 8},        {"class A::B", 5, "A", 6},
        {"class A:", 5, "A", 6},         {"x", 9, "", 0},
        {"def a.", 3, "a", 4},           {"mod", 3, "", 0},
    };
    for (const Row& r : rows) {
        const Defined d = definedAfter(r.line, r.at, "");
        EXPECT_EQ(d.name, r.name) << r.line;
        // In rows without a name the last column is only filler, so the offset isn't compared.
        if (!r.name.empty()) {
            EXPECT_EQ(d.at, r.nameAt) << r.line;
        }
    }
}

TEST(Symbols, NoLanguageOrTokenizerGivesNothing) {
    EXPECT_TRUE(symbols(nullptr, rope::Text(rope::Build("func f() {}"))).empty());
    // Being named "Go" is not enough: without a tokenizer symbols() returns before it starts a
    // scan.
    editor::Language bare;
    bare.Name = "Go";
    EXPECT_TRUE(symbols(&bare, rope::Text(rope::Build("func f() {}"))).empty());
}

}  // namespace
}  // namespace tolva::app::symbols
