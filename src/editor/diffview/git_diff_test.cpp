/*
 * Drives the change marks and hunk commands through whole editors. Texts are drawn with | for a
 * caret and given a base buffer; results are read back as one letter per line, as a drawn text or
 * from the buffer. A new base or typed text reaches the hunks only through syncGitDiff, so the
 * helpers and setups call it before anything is checked.
 */
#include "editor/diffview/git_diff.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/edit/editing_testing.h"
#include "editor/edit/run.h"

namespace tolva::editor {
namespace {

using testing::DrawnCase;
using testing::drawnEditor;
using testing::expectDrawn;
using testing::showMarks;

std::unique_ptr<Editor> withBase(std::string_view drawn, std::string base) {
    auto e = drawnEditor(drawn);
    e->options.diffBase = NewBuffer(std::move(base));
    syncGitDiff(*e);
    return e;
}

// The edit goes straight to the buffer, so e.sync() must bring the view up to it before the hunks
// are refreshed: marks() takes its line count from the view and its letters from the hunks.
void typeAt(Editor& e, int64_t at, std::string text) {
    const Edit one{at, at, std::move(text)};
    e.view.buf->Edit(std::span<const Edit>(&one, 1));
    e.sync();
    syncGitDiff(e);
}

char letter(LineChange c) {
    switch (c) {
        case LineChange::none:
            return '.';
        case LineChange::added:
            return 'a';
        case LineChange::modified:
            return 'm';
        case LineChange::deletedBefore:
            return 'd';
    }
    return '?';
}

// A letter per line.
std::string marks(const Editor& e) {
    std::string out;
    for (int64_t line = 0; line < e.view.text.LineCount(); line++)
        out += letter(e.hooks->status(line));
    return out;
}

TEST(GitDiff, MarksFollowTheEdits) {
    auto e = withBase("|a\nb\nc\nd\n", "a\nb\nc\nd\n");
    ASSERT_NE(e->gitDiff, nullptr);
    EXPECT_EQ(e->hooks, e->gitDiff);
    // Four lines give five letters, because the empty line after the final break counts too.
    EXPECT_EQ(marks(*e), ".....");
    typeAt(*e, 2, "new\n");  // a line typed before b: added
    EXPECT_EQ(marks(*e), ".a....");
    typeAt(*e, 8, "A");  // an edited line: modified
    EXPECT_EQ(marks(*e), ".a.m..");

    struct Case {
        const char* what;
        const char* base;
        const char* now;
        const char* want;
    };
    // The last case replaces one old line by two new ones: the hunk has lines on both sides, so
    // both new lines read as modified and neither as added.
    const Case cases[] = {
        {"deleted lines mark the line after them", "a\nb\nc\nd\n", "a\nd\n", ".d."},
        {"deleting the last lines marks the new last line", "a\nb\nc", "a", "d"},
        {"lines changed and added in one hunk", "a\nb\n", "a\nx\ny\n", ".mm."},
    };
    for (const Case& c : cases) {
        auto f = withBase(c.now, c.base);
        EXPECT_EQ(marks(*f), c.want) << c.what;
    }
}

TEST(GitDiff, NoBaseOrAComparisonSideKeepsNoModel) {
    auto e = withBase("|a\n", "b\n");
    ASSERT_NE(e->gitDiff, nullptr);
    e->options.diffBase = nullptr;
    syncGitDiff(*e);
    EXPECT_EQ(e->gitDiff, nullptr);
    // The hooks can still be asked, since syncGitDiff put plain ViewHooks in place of the dropped
    // GitDiff.
    EXPECT_EQ(e->hooks->status(0), LineChange::none);
    EXPECT_FALSE(run(*e, Command::nextHunk));

    auto side = withBase("|a\n", "b\n");
    // The base is still set here; decor outweighs it, and a GitDiff that is not on a comparison is
    // dropped.
    side->options.decor = std::make_shared<SideDecor>();
    syncGitDiff(*side);
    EXPECT_EQ(side->gitDiff, nullptr);
    // A new base buffer starts the comparison over.
    auto g = withBase("|a\n", "a\n");
    EXPECT_TRUE(g->hooks->hunks().empty());
    g->options.diffBase = NewBuffer("b\n");
    syncGitDiff(*g);
    EXPECT_EQ(g->hooks->hunks().size(), 1u);
}

TEST(GitDiff, GoingToChangesWrapsAround) {
    const std::string base = "a\nb\nc\nd\ne\nf\n";
    auto setup = [&](Editor& e) {
        e.options.diffBase = NewBuffer(base);
        syncGitDiff(e);
    };
    expectDrawn(
        {{"|a\nB\nc\nd\nE\nf\n", "a\n|B\nc\nd\nE\nf\n"},
         {"a\nB\nc\nd\n|E\nf\n", "a\n|B\nc\nd\nE\nf\n"},
         {"a\nB\nc\nd\nE\nf|\n", "a\n|B\nc\nd\nE\nf\n"},
         {"|a\nb\nc\nd\ne\nf\n", "|a\nb\nc\nd\ne\nf\n", false}},
        [](Editor& e) { return run(e, Command::nextHunk); }, nullptr, setup);
    expectDrawn(
        {{"a\n|B\nc\nd\nE\nf\n", "a\nB\nc\nd\n|E\nf\n"},
         {"a\nB\nc\nd\nE\n|f\n", "a\nB\nc\nd\n|E\nf\n"}},
        [](Editor& e) { return run(e, Command::previousHunk); }, nullptr, setup);
    // On the old side of a comparison the hunks' old lines count.
    auto e = drawnEditor("|x\nx\nb\n");
    auto model = std::make_shared<DiffModel>();
    model->setHunks(e->view.text, rope::Text(rope::Build("b\n")), {{0, 2, 0, 0}});
    auto hooks = std::make_shared<GitDiff>(*e);
    hooks->useComparison(model, true);
    e->hooks = hooks;
    EXPECT_TRUE(run(*e, Command::nextHunk));
    EXPECT_EQ(showMarks(*e), "|x\nx\nb\n");
    EXPECT_FALSE(run(*e, Command::revertHunk));  // the old side is not reverted
}

TEST(GitDiff, RevertingChangesUnderTheSelections) {
    const std::string base = "a\nb\nc\nd\ne\n";
    auto setup = [&](Editor& e) {
        e.options.diffBase = NewBuffer(base);
        syncGitDiff(e);
    };
    auto revert = [](Editor& e) { return run(e, Command::revertHunk); };
    expectDrawn(
        {// two carets in one change revert it once
         {"a\nB|B\nc|\nd\nE\n", "a\nb|\nc|\nd\nE\n"},
         // carets in two changes revert both
         {"a\n|BB\nc\nd\nE|\n", "a\nb|\nc\nd\ne|\n"},
         // no change under the caret
         {"a\nBB\nc\n|d\nE\n", "a\nBB\nc\n|d\nE\n", false}},
        revert, nullptr, setup);
    auto e = drawnEditor("a\n|BB\nc\nd\nE\n");
    setup(*e);
    // Offset 10 of 11, just after E and before the final break; the full length would be the empty
    // line below.
    e->sels.push_back(Sel{e->view.text.Len() - 1, e->view.text.Len() - 1, -1, 9});
    ASSERT_TRUE(revert(*e));
    EXPECT_EQ(e->view.buf->String(), base);
    EXPECT_TRUE(e->view.buf->Undo());  // one step
    EXPECT_FALSE(e->view.buf->CanUndo());
    // The undo brought both changes back, so there is something to revert again, and the refusal
    // comes from readOnly.
    e->options.readOnly = true;
    e->sync();
    syncGitDiff(*e);
    EXPECT_FALSE(revert(*e));
}

}  // namespace
}  // namespace tolva::editor
