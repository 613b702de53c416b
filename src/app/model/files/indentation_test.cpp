/*
 * Covers the path of a document's indentation: guessing it from text, merging the guess into the
 * document's choice, resolving that choice against the settings, writing it into the editor state,
 * and converting leading blanks. Most rules are checked through tables of cases. The guess is also
 * set beside the editor's own detection, to hold their differences in place. Conversions are
 * applied to a real buffer, which shows that the edits work as one batch and undo as one step.
 */
#include "app/model/files/indentation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "editor/document/buffer.h"
#include "editor/syntax/languages.h"

namespace tolva::app {
namespace {

// Every line gets a break, the last one too, so the text ends in an empty line that the guess has
// to ignore.
std::string indentedLines(std::initializer_list<const char*> ls) {
    std::string s;
    for (const char* l : ls)
        s += std::string(l) + "\n";
    return s;
}

std::string repeatLine(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

TEST(GuessIndent, Table) {
    struct Case {
        const char* name;
        std::string text;
        IndentChoice guess;
    };
    // In the first case the indents 0, 4, 8, 4, 12 give two steps of 4 and one of 8. Ten spaces
    // make a space-indented line, but a step of 10 is out of range, hence spaces with size 0. With
    // "  \tb" only the two spaces before the tab count, so the next line's 4 is another step of 2.
    // A line that starts with a tab doesn't reset the previous indent: 2, tab, 4 gives two steps
    // of 2.
    const Case cases[] = {
        {"increases 4, 4, 8; the decrease is ignored",
         indentedLines({"a", "    b", "        c", "    d", "            e"}),
         {4, IndentStyle::spaces}},
        {"ten tab lines and ten space lines",
         repeatLine("\tx\n", 10) + repeatLine("  y\n", 10),
         {0, IndentStyle::tabs}},
        {"single spaces only", indentedLines({"a", " b", " c"}), {0, IndentStyle::none}},
        {"blank lines count for nothing",
         indentedLines({"    ", "\t", "", "a"}),
         {0, IndentStyle::none}},
        {"a tie takes the smaller step",
         indentedLines({"a", "  b", "c", "    d", "e"}),
         {2, IndentStyle::spaces}},
        {"steps past 8 are not counted",
         indentedLines({"a", "          b", "c", "          d"}),
         {0, IndentStyle::spaces}},
        {"spaces before a tab count up to the tab",
         indentedLines({"a", "  \tb", "    c"}),
         {2, IndentStyle::spaces}},
        {"a tab line keeps the previous indent",
         indentedLines({"  a", "\tb", "    c"}),
         {2, IndentStyle::spaces}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guessIndent(c.text), c.guess);
    }
}

TEST(GuessIndent, ReadsToTheTenThousandthBreak) {
    // Line 10,000 is read; the tab lines after it would otherwise win.
    std::string text = repeatLine("x\n", 9999) + "  y\n" + repeatLine("\tz\n", 10000);
    EXPECT_EQ(guessIndent(text), (IndentChoice{2, IndentStyle::spaces}));
    // Here the indented line is number 10,001, just past the limit, so the text looks unindented.
    EXPECT_EQ(guessIndent(repeatLine("x\n", 10000) + "  y\n"),
              (IndentChoice{0, IndentStyle::none}));
}

// The editor's own detection answers for hosts that ask it to detect; the
// documents' guess follows other rules, and the two must stay apart.
TEST(GuessIndent, DiffersFromTheEditorsDetection) {
    struct Case {
        const char* name;
        std::string text;
        bool hardTabs;
        IndentChoice ours;
        editor::Indentation theirs;
    };
    // In the case with hard tabs, three space lines outnumber two tab lines, and only the first of
    // them is an increase, from 0 to 4. In the last case three lines start with spaces and one
    // with a tab, so the guess is spaces with step 2, where the editor's detection says tabs.
    const Case cases[] = {
        {"as many tab lines as space lines",
         repeatLine("\tx\n", 3) + repeatLine("    y\n", 3),
         false,
         {0, IndentStyle::tabs},
         {IndentStyle::spaces, 4}},
        {"single spaces",
         indentedLines({"a", " b", " c"}),
         false,
         {0, IndentStyle::none},
         {IndentStyle::spaces, 4}},
        {"a step of five",
         indentedLines({"a", "     b", "c", "     d"}),
         false,
         {5, IndentStyle::spaces},
         {IndentStyle::spaces, 4}},
        {"a language with hard tabs",
         repeatLine("\tx\n", 2) + repeatLine("    y\n", 3),
         true,
         {4, IndentStyle::spaces},
         {IndentStyle::tabs, 0}},
        {"spaces before a tab",
         repeatLine("  \tx\n", 3) + "\ty\n",
         false,
         {2, IndentStyle::spaces},
         {IndentStyle::tabs, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guessIndent(c.text), c.ours);
        // Only the editor's detection is told about the language; the guess depends on the text
        // alone.
        EXPECT_EQ(editor::detectIndent(c.text, c.hardTabs), c.theirs);
    }
}

TEST(GuessIndent, AdoptsOnlyWhatTheGuessHas) {
    IndentChoice doc{3, IndentStyle::spaces};
    // A guess of tabs has size 0, so the document keeps its 3 and only the style changes.
    EXPECT_EQ(adoptGuess(doc, {0, IndentStyle::tabs}), (IndentChoice{3, IndentStyle::tabs}));
    EXPECT_EQ(adoptGuess(doc, {0, IndentStyle::none}), doc);
    EXPECT_EQ(adoptGuess({}, {4, IndentStyle::spaces}), (IndentChoice{4, IndentStyle::spaces}));
}

TEST(ResolveIndent, DocumentThenSettingsThenDefaults) {
    struct Case {
        IndentChoice doc;
        IndentSettings settings;
        IndentChoice resolved;
    };
    // Size and style are resolved separately, so they can come from different places: with {8,
    // none} against settings of 2 and tabs, the 8 is the document's and the tabs are the
    // settings'. A document's `detect` ends as none, not as a detection.
    const Case cases[] = {
        {{}, {}, {4, IndentStyle::none}},
        {{}, {2, std::nullopt}, {2, IndentStyle::none}},
        {{}, {0, true}, {4, IndentStyle::spaces}},
        {{}, {0, false}, {4, IndentStyle::tabs}},
        {{8, IndentStyle::none}, {2, false}, {8, IndentStyle::tabs}},
        {{3, IndentStyle::spaces}, {2, false}, {3, IndentStyle::spaces}},
        {{0, IndentStyle::detect}, {0, std::nullopt}, {4, IndentStyle::none}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolveIndent(c.doc, c.settings), c.resolved);
    }
    // The language's hard tabs matter only when the style is none; an explicit style wins in both
    // directions.
    EXPECT_TRUE(indentsWithSpaces(IndentStyle::spaces, true));
    EXPECT_FALSE(indentsWithSpaces(IndentStyle::tabs, false));
    EXPECT_FALSE(indentsWithSpaces(IndentStyle::none, true));
    EXPECT_TRUE(indentsWithSpaces(IndentStyle::none, false));
}

// Each document resolves on its own: a tab size set on one leaves another
// on the settings' value; Go indents with tabs unless a style says otherwise.
TEST(ResolveIndent, WritesTheEditorStatePerDocument) {
    const IndentSettings settings{4, std::nullopt};
    editor::State plain, go;
    go.Document = std::make_shared<editor::Buffer>("package main\n");
    go.Document->SetLanguage(editor::LanguageNamed("Go"));
    IndentChoice first{2, IndentStyle::none}, second{};
    // Checks on every call that the returned size is the one left in the state and that `detect`
    // never reaches the editor.
    auto use = [&](editor::State& st, const IndentChoice& doc, const IndentSettings& s) {
        IndentUse u = indentOf(st, doc, s);
        EXPECT_EQ(st.TabSize, u.tabSize);
        EXPECT_NE(st.Indent, IndentStyle::detect);
        return std::pair{u.tabSize, u.spaces};
    };
    EXPECT_EQ(use(plain, first, settings), std::pair(int64_t{2}, true));
    // The same state now serves a document without a choice. The 2 written just before must give
    // way to the settings' 4, so nothing may linger from the earlier call.
    EXPECT_EQ(use(plain, second, settings), std::pair(int64_t{4}, true));
    EXPECT_EQ(use(go, second, settings), std::pair(int64_t{4}, false));
    EXPECT_EQ(use(go, {0, IndentStyle::spaces}, settings), std::pair(int64_t{4}, true));
    // A negative size, from a hand-edited file, is the language's.
    editor::State js;
    js.Document = std::make_shared<editor::Buffer>("let a\n");
    js.Document->SetLanguage(editor::LanguageNamed("JavaScript"));
    // The negative size comes once from the settings and once from the document. In the second
    // pair the settings offer a usable 4, but -1 isn't zero and so wins, and JavaScript gets its
    // own 2. The state without a document gets 4 both times.
    for (const auto& [doc, s] : {std::pair{IndentChoice{}, IndentSettings{-3, std::nullopt}},
                                 std::pair{IndentChoice{-1, IndentStyle::none}, settings}}) {
        EXPECT_EQ(use(js, doc, s), std::pair(int64_t{2}, true));
        EXPECT_EQ(use(plain, doc, s), std::pair(int64_t{4}, true));
    }
    EXPECT_EQ(use(plain, second, {0, false}), std::pair(int64_t{4}, false));
    EXPECT_EQ(use(plain, {0, IndentStyle::detect}, settings), std::pair(int64_t{4}, true));
}

// Applies the conversion as the document does: one batch on a buffer.
std::string converted(const std::string& text, int64_t w, IndentDirection d) {
    editor::Buffer b(text);
    auto edits = convertIndent(b.String(), w, d);
    // No edits means the text is already in the wanted form, so the buffer is left untouched.
    if (!edits.empty()) b.Edit(edits);
    return b.String();
}

TEST(ConvertIndent, Table) {
    using enum IndentDirection;
    struct Case {
        std::string text;
        IndentDirection direction;
        std::string result;
    };
    // All cases use tab stops of 4. In " \t" the space reaches column 1 and the tab goes on to 4,
    // giving four spaces and not five. A line of nothing but blanks is converted too, although the
    // guess skips such lines.
    const Case cases[] = {
        {"\t\tx", toSpaces, "        x"},
        {"  \t  x", toTabs, "\t  x"},
        {"    ", toTabs, "\t"},
        {"a\n  \tb\n\n   c", toSpaces, "a\n    b\n\n   c"},  // only lines with a tab
        {"\t x\n     y", toTabs, "\t x\n\t y"},
        {"x\n\ty", toTabs, "x\n\ty"},
        {" \t", toSpaces, "    "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(converted(c.text, 4, c.direction), c.result);
    }
    // Only the last line gives an edit: the first is already a tab, and two spaces are too narrow
    // to fill one.
    EXPECT_EQ(convertIndent("\tx\n  y\n    z", 4, toTabs).size(), 1u);
    EXPECT_EQ(convertIndent("\tx\n    y", 4, toSpaces).size(), 1u);
    EXPECT_TRUE(convertIndent("    x", 4, toSpaces).empty());
    EXPECT_TRUE(convertIndent("\tx", 4, toTabs).empty());
    EXPECT_EQ(styleOf(toSpaces), IndentStyle::spaces);
    EXPECT_EQ(styleOf(toTabs), IndentStyle::tabs);
}

TEST(ConvertIndent, IsOneUndoStep) {
    editor::Buffer b("\tx\n\t\ty\nz\n\tw");
    b.MarkSaved();
    auto edits = convertIndent(b.String(), 2, IndentDirection::toSpaces);
    // The line "z" has no leading blanks and adds no edit, so four lines give three.
    ASSERT_EQ(edits.size(), 3u);
    b.Edit(edits);
    EXPECT_EQ(b.String(), "  x\n    y\nz\n  w");
    ASSERT_TRUE(b.Undo());
    EXPECT_EQ(b.String(), "\tx\n\t\ty\nz\n\tw");
    // One undo has restored all three lines and nothing is left to undo. Edits applied one at a
    // time could leave further steps here.
    EXPECT_FALSE(b.CanUndo());
}

}  // namespace
}  // namespace tolva::app
