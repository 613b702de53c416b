/*
 * Opens small sources in a fake workspace, asks for the definition at a marker in the text, and
 * checks the caret, the current tab, the panel's rows or the notice. Carets count lines and
 * columns from zero, while the panel's details count lines from one.
 */
#include "app/ui/symbols/definitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/ui/panel/panel.h"

namespace tolva::app::symbols {
namespace {

struct Definitions : ::testing::Test {
    fake::Workspace ws;
    App& a = *ws.w;

    // Asks at the first occurrence of `marker` in `d`, plus `shift` bytes.
    void askAt(const std::shared_ptr<Doc>& d, std::string_view marker, int64_t shift = 0) {
        const std::string text = d->state.Document->String();
        const std::size_t at = text.find(marker);
        ASSERT_NE(at, std::string::npos) << marker;
        // With "= Parse" and a shift of 2 the offset lands on the P; the "= " keeps the marker
        // from matching the definition, which stands earlier in the text.
        gotoDefinition(a, *d, int64_t(at) + shift);
    }
    editor::Pos caret(const std::shared_ptr<Doc>& d) { return d->state.CursorPos(); }
    std::vector<std::pair<std::string, std::string>> rows() {
        std::vector<std::pair<std::string, std::string>> out;
        const auto& p = panel::windowPanel(a).panel;
        if (!p) return out;
        // Refreshing first lets a query set by the test take effect before the rows are read.
        p->refresh();
        if (p->shown)
            for (const panel::Item& i : *p->shown)
                out.emplace_back(i.label, i.detail);
        return out;
    }
};

TEST_F(Definitions, TheCurrentDocumentComesBeforeTheOthers) {
    const auto other = ws.open("/w/other.go", "package x\n\nfunc Parse() {}\nfunc Only() {}\n");
    const auto here =
        ws.open("/w/here.go", "package x\n\nfunc Parse() {}\n\nvar _ = Parse\nvar _ = Only\n");
    askAt(here, "= Parse", 2);
    EXPECT_EQ(a.current(), here);
    // Column 5 is the name itself, just after "func ".
    EXPECT_EQ(caret(here), (editor::Pos{2, 5}));
    EXPECT_FALSE(panel::panelOpen(a));
    // Defined only elsewhere: that tab is shown at the name.
    askAt(here, "= Only", 2);
    EXPECT_EQ(a.current(), other);
    EXPECT_EQ(caret(other), (editor::Pos{3, 5}));
}

TEST_F(Definitions, SeveralGiveAPanelWithLineNumbers) {
    const auto d = ws.open(
        "/w/two.py", "def run():\n    pass\n\nclass A:\n    def run(self):\n        x = run\n");
    // Four bytes into "= run" is just before the n, so an offset inside a word still takes all of
    // it.
    askAt(d, "= run", 4);
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, std::string>>{
                          {"def run():", "two.py:1"}, {"def run(self):", "two.py:5"}}));
    // The typed text ranks the rows; picking one shows it.
    auto& p = *panel::windowPanel(a).panel;
    p.query = "self";
    EXPECT_EQ(rows().size(), 1u);
    panel::pickPanel(a);
    EXPECT_EQ(caret(d), (editor::Pos{4, 8}));
}

TEST_F(Definitions, NoWordDoesNothingAndAnUnknownWordIsTold) {
    const auto d = ws.open("/w/a.go", "package a\n\nfunc f() {  }\nvar x = missing\n# main\n");
    d->state.GoTo({0, 0});
    // The offset lies between the two spaces, with no word on either side.
    askAt(d, "{  }", 2);
    EXPECT_EQ(a.notice.text, "");
    EXPECT_EQ(caret(d), (editor::Pos{0, 0}));
    // Just after a word takes that word.
    askAt(d, "missing", 7);
    EXPECT_EQ(a.notice.text, "No definition of “missing”");
    EXPECT_FALSE(a.notice.err);
    // A Markdown heading is no definition.
    const auto md = ws.open("/w/notes.md", "# main\n\nsee main\n");
    // The word also follows a # in the Go tab, which is searched next; that is no definition
    // either.
    askAt(md, "see main", 5);
    EXPECT_EQ(a.notice.text, "No definition of “main”");
}

TEST_F(Definitions, ExtraWordCharactersAndUnicodeLetters) {
    const auto js = ws.open("/w/a.js", "function $el() {}\nfunction el() {}\n$el();\n");
    askAt(js, "$el();", 2);
    EXPECT_EQ(caret(js), (editor::Pos{0, 9}));
    const auto go = ws.open("/w/b.go", "func Größe3() {}\nvar _ = Größe3\n");
    // Byte 4 of the marker is the start of the two-byte ö, so the word has to be extended over a
    // letter outside ASCII.
    askAt(go, "= Größe3", 4);
    EXPECT_EQ(caret(go), (editor::Pos{0, 5}));
}

TEST_F(Definitions, TheCacheFollowsVersionAndLanguage) {
    const auto d = ws.open("/w/c.go", "func a() {}\n");
    const std::vector<Symbol>* first = &cachedSymbols(*d);
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(&cachedSymbols(*d), first);
    const std::vector<editor::Edit> edit{{0, 0, "func b() {}\n"}};
    d->state.Document->Edit(edit);
    EXPECT_EQ(cachedSymbols(*d).size(), 2u);
    // The text stays the same, so it is the language that must make the entry stale; without one
    // there are no symbols.
    d->state.Document->SetLanguage(nullptr);
    EXPECT_TRUE(cachedSymbols(*d).empty());
    EXPECT_EQ(definitionsIn(*d, "a").size(), 0u);
}

}  // namespace
}  // namespace tolva::app::symbols
