/*
 * Compares a document with another open text, a file, the clipboard or its own saved text, and
 * checks which files the picker offers. A comparison opens as a tab of its own, which the tests
 * find through the window's current document. Open documents take part with their live buffers, so
 * a revert in the comparison edits the source itself. Equal texts end in a notice and unreadable
 * files in an error, and neither adds a tab.
 */
#include "app/ui/git_views/compare.h"

#include <gtest/gtest.h>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/services/opening/open.h"
#include "app/services/project/project_testing.h"
#include "app/ui/git_views/views_tests/history_testing.h"

namespace tolva::app::git {
namespace {

using testing::ViewsFixture;

class Compare : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        // Errors are collected as "title | detail" instead of being shown, so a test can check
        // both parts in one string.
        ws.services->open.showError = [this](App&, std::string title, std::string detail) {
            errors.push_back(title + " | " + detail);
        };
    }

    // The labels and hints of the picker's rows for `query`.
    std::vector<std::string> rows(const std::shared_ptr<Doc>& src, std::string_view query) {
        std::vector<std::string> out;
        for (const Item& it : compareCandidates(*ws.w, src, query))
            out.push_back(it.label + (it.hint.empty() ? "" : " [" + it.hint + "]"));
        return out;
    }

    // Null when no document is current or the current one is not a comparison. The pointer belongs
    // to that document and is good only as long as its tab lives.
    Comparison* shownComparison() {
        const auto d = ws.w->current();
        return d ? comparisonOf(*d) : nullptr;
    }

    std::vector<std::string> errors;
    project::fake::RecordingSlots projects{*ws.services};
};

TEST_F(Compare, PickerListsOtherTextTabsThenProjectFiles) {
    auto& files = projects.host(*ws.w).proj;
    files.folders = {"/p"};
    files.files = {"/p/a.txt", "/p/b.txt", "/p/c.txt", "/p/src.txt"};
    // The list was replaced by hand, so its generation is raised too, to mark it as changed.
    ++files.filesGen;
    auto a = ws.open("/p/a.txt", "a");
    auto untitled = ws.open("", "u");
    auto src = ws.open("/p/src.txt", "s");
    auto results = ws.open("", "");
    results->kind = DocKind::results;
    // Open tabs come first, the later opened one before the earlier. The source and the results
    // tab are left out, and a.txt is not listed again among the project files.
    EXPECT_EQ(rows(src, ""),
              (std::vector<std::string>{"untitled [Open]", "a.txt [Open]", "b.txt", "c.txt"}));
    const auto items = compareCandidates(*ws.w, src, "");
    EXPECT_EQ(items[0].detail, "");
    // "src.txt" also contains "c.t", so this shows that the source stays out of the list when a
    // query would match it.
    EXPECT_EQ(rows(src, "c.t"), std::vector<std::string>{"c.txt"});
    EXPECT_EQ(rows(src, "b"), std::vector<std::string>{"b.txt"});

    Panel p = comparePicker(*ws.w, src);
    EXPECT_EQ(p.placeholder, "Choose a file to compare with src.txt");
    auto empty = p.list("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->front().label, "Browse Other Files…");
    // With no query the browse row stands first, and with one it goes to the end, so the best
    // match is the row at the front. Here a.txt can be found only because it is an open tab.
    auto typed = p.list("a.t");  // opening the picker indexed "/p" again, which is empty
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->front().label, "a.txt");
    EXPECT_EQ(typed->back().label, "Browse Other Files…");
}

TEST_F(Compare, PickerKeepsAHundred) {
    auto& proj = projects.host(*ws.w).proj;
    proj.folders = {"/p"};
    for (int i = 0; i < 150; ++i)
        proj.files.push_back("/p/f" + std::to_string(i) + ".txt");
    ++proj.filesGen;
    auto src = ws.open("/p/src.txt", "s");
    // The project has 150 files, and the cut to 100 holds with and without a query. The first row
    // shows that the front of the list is what is kept.
    EXPECT_EQ(compareCandidates(*ws.w, src, "").size(), 100u);
    EXPECT_EQ(rows(src, "").front(), "f0.txt");
    EXPECT_EQ(compareCandidates(*ws.w, src, "f").size(), 100u);
}

TEST_F(Compare, EqualTextsOpenNothing) {
    auto src = ws.open("/p/a.txt", "same\n");
    auto other = ws.open("/p/b.txt", "same\n");
    const size_t tabs = ws.w->groups[0]->docs.size();
    // A comparison of equal texts is dropped and null returned, with the notice as the only sign.
    // The unsaved changes below take the same way out, because a document just opened equals its
    // saved text.
    EXPECT_EQ(compare(*ws.w, docsComparison(*src, *other)), nullptr);
    EXPECT_EQ(ws.w->notice.text, "No differences");
    views->showUnsavedChanges(*src);
    EXPECT_EQ(ws.w->groups[0]->docs.size(), tabs);
}

TEST_F(Compare, AnOpenFileComparesAsItsLiveBuffer) {
    write("b.txt", "on disk\n");
    auto src = ws.open(path("a.txt"), "mine\n");
    auto other = ws.open(path("b.txt"), "in the editor\n");
    // The file on disk holds another text than its open tab. The old side has to be the tab's own
    // buffer, which the check of the pointers proves where equal text would not.
    compareFile(*ws.w, src, path("b.txt"));
    Comparison* cmp = shownComparison();
    ASSERT_TRUE(cmp);
    EXPECT_EQ(cmp->diff.Old, other->state.Document);
    EXPECT_EQ(cmp->diff.New, src->state.Document);
    EXPECT_TRUE(cmp->diff.Editable);
    EXPECT_EQ(ws.w->current()->name(Messages{}), "b.txt ↔ a.txt");
    EXPECT_TRUE(cmp->shows(*other));
    EXPECT_TRUE(cmp->shows(*src));
    EXPECT_EQ(ws.w->groups[0]->docs.back(), ws.w->current());
}

TEST_F(Compare, ACrOnlyFileShowsItsLines) {
    write("cr.txt", "one\rtwo\rthree\r");
    auto src = ws.open(path("a.txt"), "one\ntwo\n");
    compareFile(*ws.w, src, path("cr.txt"));
    Comparison* cmp = shownComparison();
    ASSERT_TRUE(cmp);
    // Single carriage returns are turned into newlines as the file is read. Lines "one" and "two"
    // then match the source, and the one hunk left is the missing "three".
    EXPECT_EQ(cmp->diff.Old->String(), "one\ntwo\nthree\n");
    EXPECT_EQ(cmp->oldName, "cr.txt");
    EXPECT_EQ(cmp->diff.Hunks().size(), 1u);
}

TEST_F(Compare, AnUnreadableFileShowsAnError) {
    auto src = ws.open(path("a.txt"), "x\n");
    std::filesystem::create_directories(path("folder"));
    const size_t tabs = ws.w->groups[0]->docs.size();
    compareFile(*ws.w, src, path("missing.txt"));
    // A folder exists but cannot be read as a text, so it takes the same path as the missing file:
    // an error that names it, and no new tab.
    compareFile(*ws.w, src, path("folder"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with("Unable to open missing.txt | ")) << errors[0];
    EXPECT_TRUE(errors[1].starts_with("Unable to open folder | ")) << errors[1];
    EXPECT_EQ(ws.w->groups[0]->docs.size(), tabs);
}

TEST_F(Compare, TheClipboardInTheSourcesLanguage) {
    auto src = ws.open("/p/a.cpp", "int a;\n");
    clipboard = "int b;\n";
    views->compareClipboard(*src);
    Comparison* cmp = shownComparison();
    ASSERT_TRUE(cmp);
    // The clipboard has no file name to tell its language by, so the old side borrows that of the
    // source; its path stays empty.
    EXPECT_EQ(cmp->diff.Old->Language(), src->state.Document->Language());
    EXPECT_EQ(ws.w->current()->name(Messages{}), "Clipboard ↔ a.cpp");
    EXPECT_TRUE(cmp->oldPath.empty());
}

TEST_F(Compare, ASaveResetsTheUnsavedComparisonAndRevertEditsTheSource) {
    auto src = ws.open("/p/a.txt", "one\ntwo\n");
    // The buffer changes while the saved text stays "one\ntwo\n". The change of line two and the
    // added line three touch, so they form a single hunk.
    src->state.Document->Set("one\nTWO\nthree\n");
    views->showUnsavedChanges(*src);
    const auto tab = ws.w->current();
    Comparison* cmp = shownComparison();
    ASSERT_TRUE(cmp);
    EXPECT_EQ(tab->name(Messages{}), "a.txt: Unsaved Changes");
    EXPECT_EQ(cmp->diff.Layout, editor::DiffLayout::unified);
    EXPECT_TRUE(cmp->diff.HunkActions);
    ASSERT_EQ(cmp->diff.Hunks().size(), 1u);
    // Reverting writes the old side's lines into the source's own buffer, not into a copy, which
    // is why the document reads as saved again.
    cmp->diff.Revert(0);
    EXPECT_EQ(src->state.Document->String(), "one\ntwo\n");

    src->state.Document->Set("changed\n");
    // Acts out a save: the saved text must be moved on before diskChanged tells the views, since
    // the comparison takes its new old side from it. The tab stays open although no hunk is left.
    src->saved = src->state.Document->Snapshot();
    diskChanged(*ws.tolva, *src);
    EXPECT_EQ(cmp->diff.Old->String(), "changed\n");
    EXPECT_TRUE(cmp->diff.Hunks().empty());
    EXPECT_EQ(ws.w->groups[0]->indexOf(tab.get()) >= 0, true);
}

}  // namespace
}  // namespace tolva::app::git
