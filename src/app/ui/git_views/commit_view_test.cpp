/*
 * Checks when commit views are reused, reloaded and updated, using a fake workspace whose read and
 * remote slots are answered by the fixture. Each test sets `next` as the coming answer, opens or
 * reloads a view, then looks at the view and at the recorded calls. Most tests see the result as
 * soon as the call returns; the one about overlapping loads uses a queue to hold answers back.
 */
#include "app/ui/git_views/commit_view.h"

#include <gtest/gtest.h>

#include "app/messages.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/git/git_testing.h"
#include "app/ui/git_views/changes_panel.h"

namespace tolva::app::git {
namespace {

// Reads answered by the test, each read counted and its hash recorded.
class CommitViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws.services->commit.read = [this](const std::string& root, std::string_view hash,
                                          std::string_view) {
            // Root and hash are joined in one string, so a test can check what was read, where and
            // in which order.
            reads.push_back(root + " " + std::string(hash));
            return next;
        };
        ws.services->commit.remote = [this](std::string_view) {
            remotes++;
            return GithubRemote{"https://github.example/o/r", "origin"};
        };
    }

    static Commit hashed(std::string_view hash) {
        Commit c;
        c.hash = std::string(hash);
        return c;
    }

    static CommitFile file(std::string path, bool folded = false) {
        CommitFile f;
        f.path = std::move(path);
        f.folded = folded;
        return f;
    }

    fake::Workspace ws;
    // Returned by copy on each read, so a test changes it between loads to play a changed
    // repository.
    CommitRead next;
    std::vector<std::string> reads;
    int remotes = 0;
};

TEST_F(CommitViewTest, AViewIsReusedOnlyForTheSameHashAndRoot) {
    const Commit c{"abc123", "abc", "Subject", "A", "a@x", 0};
    const auto v = showCommitIn(*ws.w, "/r", c);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->loaded);
    EXPECT_EQ(v->github, "https://github.example/o/r");
    EXPECT_EQ(ws.w->current()->kind, DocKind::commit);
    EXPECT_EQ(ws.w->current()->name(Messages()), "abc \u2014 Subject");

    // Makes another tab current, so the checks below show that reuse also brings the old tab back
    // to the front.
    ws.w->newFile();
    EXPECT_EQ(showCommitIn(*ws.w, "/r", c), v);
    EXPECT_EQ(commitViewOf(*ws.w->current()), v.get());
    const auto other = showCommitIn(*ws.w, "/r2", c);
    EXPECT_NE(other, v);
    EXPECT_NE(showCommitIn(*ws.w, "/r", hashed("abc124")), v);
    // Four calls lead to three reads, because the second call found the open view.
    EXPECT_EQ(reads, (std::vector<std::string>{"/r abc123", "/r2 abc123", "/r abc124"}));
    EXPECT_EQ(remotes, 3);
}

TEST_F(CommitViewTest, WorktreeViewsReloadKeepingFoldsByPath) {
    next.files = {file("a"), file("b")};
    const auto v = showCommitIn(*ws.w, "/r", hashed(kUnstaged));
    ASSERT_EQ(v->files.size(), 2u);
    // A worktree view has no page on the hosting service, so the remote slot must stay unasked.
    EXPECT_EQ(remotes, 0);
    EXPECT_EQ(v->title(), ChangesUnstagedTitle());
    v->files[0].folded = true;
    v->files[1].shown = {0};
    // Cleared by hand so that the last check can only pass if the reload sets it again.
    v->dirty = false;

    // The order is swapped and a file added: "a" must take its fold along from index 0 to 1, "b"
    // must stay open, and the new "c" must keep the fold it arrived with.
    next.files = {file("b"), file("a"), file("c", true)};
    reloadWorktreeViews(*ws.w, "/other");
    EXPECT_EQ(reads.size(), 1u);
    reloadWorktreeViews(*ws.w, "/r");
    ASSERT_EQ(reads.size(), 2u);
    ASSERT_EQ(v->files.size(), 3u);
    EXPECT_FALSE(v->files[0].folded);
    // Only folds are carried over; what was `shown` in "b" before the reload is gone.
    EXPECT_TRUE(v->files[0].shown.empty());
    EXPECT_TRUE(v->files[1].folded);
    EXPECT_TRUE(v->files[2].folded);
    EXPECT_TRUE(v->dirty);
}

TEST_F(CommitViewTest, AnOlderAnswerIsDropped) {
    testing::TestQueue q;
    auto v = std::make_shared<CommitView>();
    v->commit.hash = std::string(kStaged);
    v->root = "/r";
    next.files = {file("old")};
    loadCommit(ws.services->commit, v, q.poster(), "");
    // Waits until the first read has taken "old"; changing `next` earlier could let both loads
    // read "new" and prove nothing.
    q.waitPosted();
    next.files = {file("new")};
    loadCommit(ws.services->commit, v, q.poster(), "");
    // Both answers are delivered only now, when `gen` is already 2, so the first one no longer
    // matches.
    q.finish(2);
    ASSERT_EQ(v->files.size(), 1u);
    EXPECT_EQ(v->files[0].path, "new");
    EXPECT_EQ(v->title(), ChangesStagedTitle());
}

// The Changes tab's rows open their view scrolled to the file.
TEST_F(CommitViewTest, TheChangesSlotOpensTheViewAtTheFile) {
    ChangesEnv env;
    fillCommitSlot(env, ws.w);
    env.showCommit("/r", kStaged, "dir/a.txt");
    CommitView* v = commitViewOf(*ws.w->current());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->commit.hash, kStaged);
    EXPECT_EQ(v->at, "dir/a.txt");
    EXPECT_EQ(reads, (std::vector<std::string>{"/r staged"}));
}

}  // namespace
}  // namespace tolva::app::git
