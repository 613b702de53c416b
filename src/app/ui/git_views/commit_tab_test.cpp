/*
 * Drives the commit tab through a UI harness: it draws a prepared view, clicks elements by label
 * and looks at the texts shown and the view's state. TabFixture supplies two files, one modified
 * and one added, and records the environment's callbacks in `log` in the order they run. Clicks
 * redraw through clickLabel, while a test that edits the view directly must call rebuild and then
 * frame before it looks.
 */
#include "app/ui/git_views/commit_tab.h"

#include <gtest/gtest.h>

#include "app/model/theme/derive.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/workspace_testing.h"
#include "platform/ui/harness.h"

namespace tolva::app::git {
namespace {

namespace ui = platform::ui;

// Puts the section last so that it can be left out; PatchHunk itself takes it before the lines.
diff::PatchHunk tabHunk(int64_t os, int64_t ol, int64_t ns, int64_t nl,
                        std::vector<std::string> lines, std::string section = {}) {
    return {os, ol, ns, nl, std::move(section), std::move(lines)};
}

// A loaded commit view of two files in a tab of a real window model.
struct TabFixture {
    fake::Workspace ws;
    std::shared_ptr<CommitView> view = std::make_shared<CommitView>();
    std::shared_ptr<Doc> doc;
    CommitTabEnv env;
    std::vector<std::string> log;
    // Declared last, so it is built after and destroyed before the members that its drawing
    // callback reads.
    ui::Harness h;

    // `doc` stays null until the body below has made the tab, so the callback draws an empty box
    // before that.
    TabFixture()
        : h([this](ui::Context& c) { return doc ? commitTab(c, *ws.w, *doc, env) : ui::box(); },
            {900, 700}) {
        view->commit = {"0123456789abcdef", "0123456", "Fix the parser", "Ada", "ada@x.invalid", 0};
        view->root = "/repo";
        view->body = "Fix the parser\n\nLonger text.";
        view->github = "https://github.example/o/r";
        view->loaded = true;
        view->dirty = true;
        CommitFile a;
        a.status = 'M';
        a.path = "src/parse.go";
        a.oldText.lines = {"one", "two", "three", "four", "five", "six"};
        a.newText.lines = {"one", "two", "three", "four", "FIVE", "six"};
        a.hunks = {tabHunk(5, 1, 5, 1, {"-five", "+FIVE"}, "func parse()")};
        a.added = a.deleted = 1;
        CommitFile b;
        b.status = 'A';
        b.path = "notes.txt";
        b.newText.lines = {"note"};
        b.hunks = {tabHunk(0, 0, 1, 1, {"+note"})};
        b.added = 1;
        view->files = {a, b};
        doc = newDoc("", "");
        doc->kind = DocKind::commit;
        doc->commit = view;
        // The document must be in a group and current, as in a real window.
        ws.w->groups[0]->docs.push_back(doc);
        ws.w->show(doc);
        env.scheme = &theme::schemes().front();
        env.saveUnified = [this](bool u) { log.push_back(u ? "unified" : "side by side"); };
        env.notify = [this](std::string_view t) { log.push_back("notify " + std::string(t)); };
        env.openUrl = [this](std::string_view u) { log.push_back("open " + std::string(u)); };
        h.window().rebuild();
        h.frame();
    }

    // Returns false when nothing carries the label, so tests wrap it in ASSERT_TRUE. After the
    // click it draws a frame, and the caller sees the new state.
    bool clickLabel(std::string_view label) {
        ui::Node* n = h.findByLabel(label);
        if (!n) return false;
        h.click(ui::centerOf(n->rect));
        h.frame();
        return true;
    }
    size_t shown(std::string_view text) const { return h.findByText(text).size(); }
};

TEST(CommitTab, ShowsTheMessageFilesAndLines) {
    TabFixture f;
    EXPECT_EQ(f.shown("Ada"), 1u);
    EXPECT_EQ(f.shown("Fix the parser"), 1u);
    EXPECT_EQ(f.shown("parse.go"), 1u);
    EXPECT_EQ(f.shown("src"), 1u);
    EXPECT_EQ(f.shown("FIVE"), 1u);
    EXPECT_EQ(f.shown("note"), 1u);
    // Four unchanged lines before the hunk, one after it, both collapsed.
    EXPECT_TRUE(f.h.findByLabel("4 unchanged lines"));
    // A single line takes the singular form of the label.
    EXPECT_TRUE(f.h.findByLabel("1 unchanged line"));
    EXPECT_EQ(f.shown("func parse()"), 1u);
    EXPECT_EQ(f.shown("two"), 0u);
    // The bar's total, one added line from each file; the file headers show "+1".
    EXPECT_EQ(f.shown("+2"), 1u);
    // Once in the bar and once in the header of parse.go. notes.txt deletes nothing and shows
    // "−0".
    EXPECT_EQ(f.shown("\u22121"), 2u);
}

TEST(CommitTab, OnlyTheBarUntilLoaded) {
    TabFixture f;
    f.view->loaded = false;
    f.h.window().rebuild();
    f.h.frame();
    // The files are already in the view and unfolded, so the button offers to collapse.
    EXPECT_TRUE(f.h.findByLabel("Collapse All"));
    EXPECT_EQ(f.shown("Ada"), 0u);
    EXPECT_EQ(f.shown("+2"), 0u);
}

TEST(CommitTab, HeadersFoldAndGapsExpand) {
    TabFixture f;
    ASSERT_TRUE(f.clickLabel("4 unchanged lines"));
    EXPECT_EQ(f.view->files[0].shown, (std::set<size_t>{0}));
    EXPECT_EQ(f.shown("two"), 2u);  // on both sides
    // Expanded lines stay expanded in the other layout.
    ASSERT_TRUE(f.clickLabel("Unified"));
    EXPECT_TRUE(f.view->unified);
    EXPECT_EQ(f.shown("two"), 1u);
    // A header's label is the full path, though it shows the name and the folder as separate
    // texts.
    ASSERT_TRUE(f.clickLabel("src/parse.go"));
    EXPECT_TRUE(f.view->files[0].folded);
    EXPECT_EQ(f.shown("two"), 0u);
    EXPECT_EQ(f.shown("note"), 1u);
    // notes.txt is still open, so the button still says collapse. Once both files are folded it
    // says expand, which also opens parse.go again.
    ASSERT_TRUE(f.clickLabel("Collapse All"));
    EXPECT_EQ(f.shown("note"), 0u);
    ASSERT_TRUE(f.clickLabel("Expand All"));
    EXPECT_EQ(f.shown("note"), 1u);
    EXPECT_FALSE(f.view->files[0].folded);
    ASSERT_TRUE(f.clickLabel("Side by Side"));
    // Each layout click saves its choice; folding and expanding save nothing.
    EXPECT_EQ(f.log, (std::vector<std::string>{"unified", "side by side"}));
}

TEST(CommitTab, CopiesTheHashAndOpensTheCommitPage) {
    TabFixture f;
    ASSERT_TRUE(f.clickLabel("Copy SHA"));
    // The clipboard gets the full hash, the notice below the short one.
    EXPECT_EQ(f.h.window().clipboard().text(), "0123456789abcdef");
    ASSERT_TRUE(f.clickLabel("Open on GitHub"));
    EXPECT_EQ(f.log, (std::vector<std::string>{
                         "notify Copied 0123456",
                         "open https://github.example/o/r/commit/0123456789abcdef"}));
    ASSERT_TRUE(f.clickLabel("Show Full Message"));
    EXPECT_TRUE(f.view->more);
    EXPECT_EQ(f.shown("Fix the parser\n\nLonger text."), 1u);
    // Without a base address there is no page to open, so the button disappears.
    f.view->github.clear();
    f.h.window().rebuild();
    f.h.frame();
    EXPECT_FALSE(f.h.findByLabel("Open on GitHub"));
}

TEST(CommitTab, ScrollsOnceToTheFileAsked) {
    TabFixture f;
    f.view->at = "notes.txt";
    f.h.window().rebuild();
    f.h.frame();
    // Drawing uses up the request, so a later frame won't scroll again.
    EXPECT_TRUE(f.view->at.empty());
    EXPECT_TRUE(f.h.findByLabel("notes.txt"));
}

}  // namespace
}  // namespace tolva::app::git
