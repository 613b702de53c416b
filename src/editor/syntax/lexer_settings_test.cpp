/*
 * Pins down the contents of the built-in lexer settings, so that an unintended edit to a language
 * shows as a failing number. One test walks the list of names in step with a table of expected
 * rows and compares sizes, word counts per kind and switches; apart from a few SQL words it
 * compares counts, not the words themselves. The other picks out single string forms by index,
 * which relies on the order in which the settings list them. A deliberate change to the settings
 * therefore needs the matching row or index changed with it.
 */
#include "editor/syntax/lexer_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace tolva::editor {
namespace {

using K = TokenKind;

// Folds the boolean switches into one string, so that a row can state them in a single field.
// Names appear in the order of the add calls, and a row must list them the same way: C++ gives
// "caps calls directives".
std::string switches(const LexerSettings& s) {
    std::string out;
    auto add = [&](bool on, const char* name) {
        if (!on) return;
        if (!out.empty()) out += ' ';
        out += name;
    };
    add(s.nestComments, "nest");
    add(s.foldCase, "fold");
    add(s.capitalTypes, "caps");
    add(s.calls, "calls");
    add(s.keys, "keys");
    add(s.assignKeys, "assign");
    add(s.directives, "directives");
    add(s.regexps, "regexps");
    add(s.variables, "variables");
    return out;
}

// Counts per lexer, so that a dropped word, form or switch shows.
TEST(BuiltinLexerSettings, Counts) {
    // In each row the four kind counts add up to `words` (Go: 25 + 22 + 18 + 4 = 69), so a word
    // filed under some fifth kind would show as a mismatch. A `decorator` of 0 stands for none.
    struct Row {
        std::string name;
        size_t lineComments, blockComments, strings;
        size_t words, keywords, types, functions, constants;
        size_t operators;
        std::string identChars;
        char decorator;
        std::string switches;
    };
    const Row rows[] = {
        {"Go", 1, 1, 3, 69, 25, 22, 18, 4, 17, "", 0, "calls"},
        {"JavaScript", 1, 1, 3, 72, 42, 24, 0, 6, 17, "$", '@', "caps calls regexps"},
        {"TypeScript", 1, 1, 3, 98, 58, 34, 0, 6, 17, "$", '@', "caps calls regexps"},
        {"JSON", 1, 1, 2, 3, 0, 0, 0, 3, 1, "", 0, ""},
        {"Python", 1, 0, 68, 64, 34, 16, 7, 7, 17, "", '@', "caps calls"},
        {"Rust", 1, 1, 5, 65, 37, 22, 0, 6, 17, "", '#', "nest caps calls"},
        {"C", 1, 1, 2, 57, 33, 21, 0, 3, 17, "", 0, "calls directives"},
        {"C++", 1, 1, 3, 119, 83, 29, 0, 7, 17, "", 0, "caps calls directives"},
        {"Java", 1, 1, 3, 61, 46, 12, 0, 3, 17, "", '@', "caps calls"},
        {"Kotlin", 1, 1, 3, 86, 71, 12, 0, 3, 17, "", '@', "nest caps calls"},
        {"Scala", 1, 1, 10, 68, 47, 15, 0, 6, 17, "", '@', "nest caps calls"},
        {"Swift", 1, 1, 2, 80, 66, 11, 0, 3, 17, "", '@', "nest caps calls directives"},
        {"Dart", 1, 1, 8, 84, 60, 21, 0, 3, 17, "$", '@', "nest caps calls"},
        {"C#", 1, 1, 4, 88, 68, 17, 0, 3, 17, "", 0, "caps calls directives"},
        {"Shell", 1, 0, 3, 58, 33, 0, 25, 0, 9, "-", 0, "variables"},
        {"YAML", 1, 0, 2, 11, 0, 0, 0, 11, 8, "-./", 0, "keys"},
        {"TOML", 2, 0, 4, 2, 0, 0, 0, 2, 1, "-.", 0, ""},
        {"SQL", 1, 1, 3, 112, 86, 23, 0, 3, 10, "", 0, "fold calls"},
        {"R", 1, 0, 16, 31, 10, 0, 11, 10, 17, ".", 0, "calls"},
        {"Ruby", 1, 0, 2, 44, 41, 0, 0, 3, 17, "?!", 0, "caps calls"},
        {"Lua", 1, 1, 3, 22, 19, 0, 0, 3, 13, "", 0, "calls"},
        {"PHP", 2, 1, 2, 72, 66, 0, 0, 6, 17, "", 0, "caps calls variables"},
        {"Dockerfile", 1, 0, 2, 19, 19, 0, 0, 0, 6, "-", 0, "variables"},
        {"Makefile", 1, 0, 2, 12, 12, 0, 0, 0, 6, "-./", 0, "keys variables"},
        {"Protobuf", 1, 1, 2, 39, 22, 15, 0, 2, 3, "", 0, "caps"},
        {"GraphQL", 1, 0, 3, 24, 16, 5, 0, 3, 5, "", '@', "caps keys variables"},
        {"Zig", 1, 0, 3, 77, 49, 24, 0, 4, 17, "", '@', "caps calls"},
        {"Nix", 1, 1, 2, 26, 10, 0, 12, 4, 13, "-", 0, "assign"},
        {"Jinja", 0, 0, 2, 51, 45, 0, 0, 6, 13, "", 0, "calls"},
        {"HCL", 2, 1, 1, 26, 14, 9, 0, 3, 13, "-", 0, "calls assign"},
    };
    auto names = builtinLexerNames();
    // The loop below indexes `rows` by position in the name list, so a length mismatch has to end
    // the test here, before it reads past the array.
    ASSERT_EQ(names.size(), std::size(rows));
    for (size_t i = 0; i < names.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        // Rows are matched by position, so a new language needs its row at the same place as in
        // the language table.
        EXPECT_EQ(names[i], r.name);
        LexerSettings s = builtinLexerSettings(r.name);
        EXPECT_EQ(s.lineComments.size(), r.lineComments);
        EXPECT_EQ(s.blockComments.size(), r.blockComments);
        EXPECT_EQ(s.strings.size(), r.strings);
        EXPECT_EQ(s.words.size(), r.words);
        // The map keeps one kind per word, the last one given, so a word listed under two kinds
        // counts once, under the later.
        EXPECT_EQ(s.words.count(K::Keyword), r.keywords);
        EXPECT_EQ(s.words.count(K::Type), r.types);
        EXPECT_EQ(s.words.count(K::Function), r.functions);
        EXPECT_EQ(s.words.count(K::Constant), r.constants);
        EXPECT_EQ(s.operators.size(), r.operators);
        EXPECT_EQ(s.identChars, r.identChars);
        EXPECT_EQ(s.decorator, r.decorator);
        EXPECT_EQ(switches(s), r.switches);
        // The lookups below are for the one row with the fold switch. A check meant for each
        // language belongs above this line.
        if (r.name != "SQL") continue;
        for (const char* w : {"select", "null", "int"})
            EXPECT_NE(s.words.find(w), nullptr);
        EXPECT_EQ(s.words.find("SELECT"), nullptr);  // stored lower case for folded lookup
    }
    EXPECT_TRUE(builtinLexerSettings("Brainfuck").strings.empty());
}

TEST(BuiltinLexerSettings, GeneratedStringForms) {
    LexerSettings py = builtinLexerSettings("Python");
    // 17 prefixes times 4 forms. A wrong size has to stop the test, since the fixed indexes below
    // would otherwise run out of range.
    ASSERT_EQ(py.strings.size(), 68u);
    // Four forms per prefix: three doubles, three singles, double, single.
    EXPECT_EQ(py.strings[0].open, "\"\"\"");
    EXPECT_EQ(py.strings[0].prefix, "f");
    EXPECT_TRUE(py.strings[0].multiline);
    EXPECT_EQ(py.strings[0].interpOpen, "{");
    EXPECT_EQ(py.strings[0].escape, '\\');
    EXPECT_EQ(py.strings[3].open, "'");
    EXPECT_FALSE(py.strings[3].multiline);
    // The index is prefix number times 4 plus form number, so this is entry 10; entry 24 below is
    // form 0 of prefix 6.
    const LexString& fr = py.strings[2 * 4 + 2];  // "fr" double
    EXPECT_EQ(fr.prefix, "fr");
    // With escape 0 a backslash is ordinary text, yet the form still interpolates: the two
    // properties are set independently.
    EXPECT_EQ(fr.escape, 0);
    EXPECT_EQ(fr.interpOpen, "{");
    const LexString& plain = py.strings[6 * 4];
    EXPECT_EQ(plain.prefix, "");
    EXPECT_EQ(plain.interpOpen, "");
    EXPECT_EQ(py.strings.back().prefix, "bR");
    EXPECT_EQ(py.strings.back().escape, 0);

    LexerSettings r = builtinLexerSettings("R");
    ASSERT_EQ(r.strings.size(), 16u);
    EXPECT_EQ(r.strings[2].kind, K::Operator);
    EXPECT_EQ(r.strings[3].kind, K::Variable);
    // Open and close both include the bracket, so a bare quote inside the text does not end such a
    // string.
    EXPECT_EQ(r.strings[4].prefix, "r");
    EXPECT_EQ(r.strings[4].open, "\"(");
    EXPECT_EQ(r.strings[4].close, ")\"");
    EXPECT_EQ(r.strings[15].prefix, "R");
    EXPECT_EQ(r.strings[15].open, "'{");
    EXPECT_EQ(r.strings[15].close, "}'");
    EXPECT_TRUE(r.strings[15].multiline);

    LexerSettings zig = builtinLexerSettings("Zig");
    // Built with a count because a "\0" literal would convert to an empty string. NUL does not
    // occur in ordinary source text, so the form runs to the end of its line.
    EXPECT_EQ(zig.strings[2].close, std::string(1, '\0'));
    LexerSettings gql = builtinLexerSettings("GraphQL");
    EXPECT_EQ(gql.strings[2].close, "");
    EXPECT_EQ(gql.strings[2].kind, K::Punctuation);
}

}  // namespace
}  // namespace tolva::editor
