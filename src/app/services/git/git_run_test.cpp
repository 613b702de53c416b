/*
 * Checks which callbacks run, and in what order, after a git command or an answered confirmation.
 * `RecordingHost` logs the calls it gets and the tests' `done` writes into the same log, so
 * comparing one list covers order as well as presence. The logs are read right after each call, so
 * the background work and its continuation have to be complete when the call returns.
 */
#include "app/services/git/git_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services/git/git_testing.h"

namespace tolva::app::git {
namespace {

using Log = std::vector<std::string>;

using testing::Asked;
using testing::RecordingHost;

class GitRunTest : public testing::GitFixture {};

// Each case gets a fresh host and compares the whole log, so an extra, missing or misplaced call
// fails. The directory and the window's root vary separately, because the reload of worktree views
// depends on whether they differ.
TEST_F(GitRunTest, FinishRefreshesInOrderAfterSuccessAndFailure) {
    const std::string repo = initRepo("r");
    const std::string other = initRepo("other");
    const std::vector<std::string> commit = {"commit", "-q", "--allow-empty", "-m", "x"};
    // No revision has this name, so git fails with the one line in `fatal`; the notice, cut to its
    // first line, and `done` therefore show the same text.
    const std::vector<std::string> failing = {"rev-parse", "--verify", "--end-of-options", "no"};
    const std::string fatal = "fatal: Needed a single revision";
    struct Case {
        const char* name;
        std::string dir;
        std::vector<std::string> args;
        std::string root;  // the window's, before and, unless set, after readGit
        std::optional<std::string> rootAfterReadGit;
        Log log;
    };
    const Case cases[] = {
        {"success in the window's repository",
         repo,
         commit,
         repo,
         {},
         {"done ok", "refreshFolders", "reloadChangedAll", "readGit"}},
        {"failure",
         repo,
         failing,
         repo,
         {},
         {"notify " + fatal, "done " + fatal, "refreshFolders", "reloadChangedAll", "readGit"}},
        {"another repository reloads its worktree views",
         other,
         commit,
         repo,
         {},
         {"done ok", "refreshFolders", "reloadChangedAll", "readGit",
          "reloadWorktreeViews " + other}},
        {"failing in another repository too",
         other,
         failing,
         repo,
         {},
         {"notify " + fatal, "done " + fatal, "refreshFolders", "reloadChangedAll", "readGit",
          "reloadWorktreeViews " + other}},
        {"the root read by readGit counts",
         repo,
         commit,
         "",
         repo,
         {"done ok", "refreshFolders", "reloadChangedAll", "readGit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = std::make_shared<RecordingHost>();
        host->root_ = c.root;
        // In the last case the root goes from "" to `repo` during `readGit`. If `gitRunFinish`
        // compared the root any earlier, it would still be "" and a worktree reload would appear
        // in the log.
        host->rootAfterReadGit = c.rootAfterReadGit;
        gitRunFinish(host, c.dir, "", c.args, [&log = host->log](const std::optional<Error>& e) {
            log.push_back(e ? "done " + e->message : "done ok");
        });
        EXPECT_EQ(host->log, c.log);
    }
}

TEST_F(GitRunTest, RunInCallsThenOnlyOnSuccess) {
    const std::string repo = initRepo("r");
    for (bool succeeds : {true, false}) {
        auto host = std::make_shared<RecordingHost>();
        host->root_ = repo;
        bool then = false;
        gitRunIn(
            host, repo, "", [&] { then = true; },
            succeeds ? std::vector<std::string>{"status", "-s"}
                     : std::vector<std::string>{"no-such-command"});
        EXPECT_EQ(then, succeeds);
        // The directory is the window's root here, so no worktree reload follows and `readGit`
        // stays the last entry.
        EXPECT_EQ(host->log.back(), "readGit") << "the refresh runs either way";
    }
    auto host = std::make_shared<RecordingHost>();
    gitRunFinish(host, repo, "", {"status"}, {});  // no done action
    // This host's root was not set, so it differs from `repo` and the worktree reload is logged;
    // the empty `done` is skipped instead of called.
    EXPECT_EQ(host->log, (Log{"refreshFolders", "reloadChangedAll", "readGit",
                              "reloadWorktreeViews " + repo}));
}

TEST(ConfirmOrTest, AsksAWarningAndRunsTheChosenAction) {
    struct Case {
        const char* name;
        int pressed;  // -1: the box ended without a button
        bool withCancel;
        Log log;
    };
    const Case cases[] = {
        {"OK", 0, true, {"ok"}},
        {"Cancel", 1, true, {"cancel"}},
        {"closed", -1, true, {"cancel"}},
        {"Cancel without onCancel", 1, false, {}},
        {"closed without onCancel", -1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = std::make_shared<RecordingHost>();
        Log log;
        Action onCancel;
        // Stays empty when `withCancel` is false, the same as a caller leaving out the last
        // argument.
        if (c.withCancel) onCancel = [&] { log.push_back("cancel"); };
        confirmOr(
            host, "Discard changes?", "They cannot be restored.", "Discard",
            [&] { log.push_back("ok"); }, std::move(onCancel));
        ASSERT_EQ(host->boxes.size(), 1u);
        const Asked& box = host->boxes[0];
        EXPECT_FALSE(box.failure);
        EXPECT_EQ(box.message, "Discard changes?");
        EXPECT_EQ(box.detail, "They cannot be restored.");
        EXPECT_EQ(box.okLabel, "Discard");
        EXPECT_TRUE(log.empty()) << "nothing runs before the answer";
        // 0 stands for the command's button; 1 and -1 both count as a refusal, so closing the box
        // takes the same path as Cancel.
        host->answers[0](c.pressed);
        EXPECT_EQ(log, c.log);
    }
}

TEST(InRepoTest, RunsOnlyWithARepository) {
    RecordingHost host;
    int runs = 0;
    // Wrapped once and called twice: the root is read at each call, not when the action is
    // wrapped, so setting `root_` in between is enough to let the second call through.
    auto action = inRepo<RecordingHost>([&](RecordingHost&) { ++runs; });
    action(host);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(host.log, Log{"notify No Git Repository"});
    host.root_ = "/r";
    action(host);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tolva::app::git
