/*
 * Drives the remote commands against real repositories with a bare origin, and reads the outcome
 * from a fake host that records boxes, refreshes and the status text. Where the host has no
 * `posterTo`, the checks follow right after the call, since the continuation has run by then. The
 * test of overlapping commands sends continuations through a queue instead, to look at the host
 * while one is pending.
 */
#include "app/services/git/remote.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/services/git/branch_testing.h"
#include "app/services/git/git_testing.h"
#include "platform/net/http_testing.h"

namespace tolva::app::git {
namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;
using testing::FakeBranchHost;

// Sets environment variables (none: unset) for its lifetime.
class ScopedEnv {
public:
    // Name each variable once: a repeat would save the value just set in place of the old one.
    ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
        for (const auto& [name, value] : values) {
            const char* old = getenv(name);
            // Copied before the variable is set, because setenv may invalidate the pointer from
            // getenv. An unset variable is saved as nullopt, so it is unset again later and not
            // left as an empty string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_)
            set(name, value);
    }
    // A copy would restore the same variables a second time, at another moment.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            // The 1 makes setenv replace a value that is already there.
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// `startRepo` makes the local side, and `commits` and `pushFromClone` then move it and origin
// apart by known numbers of commits.
class RemoteTest : public testing::GitFixture {
protected:
    // "r" with one commit, and the bare "o.git" as its origin.
    std::string startRepo() {
        const std::string repo = initRepo("r");
        write("r/f.txt", "base\n");
        commitAll(repo, "base");
        // This sets no upstream; tests that need one push with -u first.
        bareRemote(repo, "o.git");
        return repo;
    }

    // Commits `count` changes of `file` in the repository `name`.
    void commits(const std::string& name, std::string_view file, int count) {
        for (int i = 0; i < count; ++i) {
            // The text holds the repository name and the index, "r0" then "r1", so each round
            // changes the file and the two repositories never write the same text.
            write(name + "/" + std::string(file), name + std::to_string(i) + "\n");
            commitAll(path(name), "change");
        }
    }

    // A clone "c" of origin, `count` commits of `file` there, pushed.
    void pushFromClone(std::string_view file, int count) {
        // Working in a clone gives origin commits that "r" does not know until it fetches. Call
        // this once per test, as git does not clone into a folder that already has content.
        git(root(), {"clone", "-q", path("o.git"), path("c")});
        commits("c", file, count);
        git(path("c"), {"push", "-q"});
    }
};

TEST_F(RemoteTest, PushWithoutUpstreamSetsOneAndRefreshes) {
    const std::string repo = startRepo();
    auto host = std::make_shared<FakeBranchHost>(repo);
    EXPECT_FALSE(syncButton(host)) << "no upstream, no button";
    push(host);
    // This lookup fails without an upstream, so it shows that the setting passed to push took
    // effect.
    EXPECT_EQ(trimmed(git(repo, {"rev-parse", "--abbrev-ref", "main@{upstream}"})), "origin/main");
    EXPECT_EQ(git(path("o.git"), {"rev-parse", "main"}), git(repo, {"rev-parse", "main"}));
    EXPECT_TRUE(host->boxes.empty());
    // One set of refreshes, in the order of the continuation in `remoteRun`.
    EXPECT_EQ(host->log, (Names{"refreshFolders", "reloadChangedAll", "readGit"}));
    EXPECT_EQ(host->remoteStatus(), "");
}

TEST_F(RemoteTest, SyncButtonShowsBothCountsAndPullsWhenBehind) {
    struct Case {
        int64_t ahead, behind;
        std::optional<std::string> text;
        std::string tooltip;
    };
    // Neither side, each side alone, both, and a count of two digits. Without a button the tooltip
    // is not compared.
    const Case cases[] = {
        {0, 0, std::nullopt, ""},     {2, 0, "↑2", "Git: Push"},      {0, 3, "↓3", "Git: Pull"},
        {2, 3, "↑2 ↓3", "Git: Pull"}, {12, 1, "↑12 ↓1", "Git: Pull"},
    };
    auto host = std::make_shared<FakeBranchHost>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("none"));
        GitRepo repo;
        repo.root = "/r";
        repo.ahead = c.ahead;
        repo.behind = c.behind;
        // The counts are given directly, so this test needs no repository.
        host->repoOverride = repo;
        auto button = syncButton(host);
        ASSERT_EQ(button.has_value(), c.text.has_value());
        if (!button) continue;
        EXPECT_EQ(button->text, *c.text);
        EXPECT_EQ(button->tooltip, c.tooltip);
    }
}

TEST_F(RemoteTest, AheadTwoAndBehindThreeClickPulls) {
    const std::string repo = startRepo();
    // Without an upstream there would be no counts to show.
    git(repo, {"push", "-q", "-u", "origin", "main"});
    // The other side changes g.txt and this one f.txt, so the merge has no conflict.
    pushFromClone("g.txt", 3);
    commits("r", "f.txt", 2);
    // The counts are taken against the remote-tracking branch, which knows nothing of the clone's
    // push before a fetch; behind would still be 0.
    git(repo, {"fetch", "-q"});
    // Git may refuse to pull diverged branches until it is told how to join them; this chooses a
    // merge.
    git(repo, {"config", "pull.rebase", "false"});
    auto host = std::make_shared<FakeBranchHost>(repo);

    auto button = syncButton(host);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text, "↑2 ↓3");
    button->click();
    EXPECT_TRUE(host->boxes.empty());
    EXPECT_EQ(host->repo().behind, 0);
    EXPECT_EQ(host->repo().ahead, 3) << "the two commits and the merge";
    EXPECT_EQ(syncButton(host)->tooltip, "Git: Push");
}

TEST_F(RemoteTest, ASecondRemoteCommandWhileOneRunsDoesNothing) {
    const std::string repo = startRepo();
    testing::TestQueue window;
    auto host = std::make_shared<FakeBranchHost>(repo);
    // Continuations wait in this queue until `finish`, so the host counts as busy even when git
    // itself has already ended.
    host->posterTo = window.poster();
    push(host);
    EXPECT_EQ(host->remoteStatus(), "Pushing…");
    push(host);
    // Neither the same command nor another one gets through; a started fetch would have changed
    // the text to "Fetching…".
    fetch(host);
    EXPECT_EQ(host->remoteStatus(), "Pushing…");
    window.finish(1);
    EXPECT_EQ(host->remoteStatus(), "");
    // Give a wrongly started second run the time to arrive.
    std::this_thread::sleep_for(300ms);
    window.queue->drain();
    // A second run would have added three more entries.
    EXPECT_EQ(host->log, (Names{"refreshFolders", "reloadChangedAll", "readGit"}));

    fetch(host);
    EXPECT_EQ(host->remoteStatus(), "Fetching…") << "idle again";
    window.finish(1);
}

TEST_F(RemoteTest, APullWithAConflictShowsGitsWholeMessage) {
    const std::string repo = startRepo();
    git(repo, {"push", "-q", "-u", "origin", "main"});
    // Both sides change the one line of f.txt from the same base, to "c0" here and to "r0" below,
    // so git cannot merge them.
    pushFromClone("f.txt", 1);
    commits("r", "f.txt", 1);
    git(repo, {"config", "pull.rebase", "false"});
    auto host = std::make_shared<FakeBranchHost>(repo);
    pull(host);
    ASSERT_EQ(host->boxes.size(), 1u);
    const auto& box = host->boxes[0];
    EXPECT_TRUE(box.failure);
    EXPECT_EQ(box.title, "git pull failed");
    // Git writes its conflict lines to standard output, so a detail made from standard error alone
    // would lack them.
    EXPECT_NE(box.detail.find("CONFLICT (content): Merge conflict in f.txt"), std::string::npos)
        << box.detail;
    EXPECT_NE(box.detail.find("Automatic merge failed"), std::string::npos) << box.detail;
    // A failed pull refreshes too, because the conflict has already changed files in the work
    // tree.
    EXPECT_EQ(host->log, (Names{"refreshFolders", "reloadChangedAll", "readGit"}));
    EXPECT_EQ(host->remoteStatus(), "");
}

// The ssh command starts a child and sleeps; the deadline ends git, the
// script and its child.
TEST_F(RemoteTest, TheDeadlineEndsTheRemoteAndEverythingItStarted) {
    const std::string repo = startRepo();
    git(repo, {"remote", "set-url", "origin", "ssh://h/x"});
    // The process id makes the durations unique, for example "31.4242" for process 4242, so the
    // search for leftover sleeps does not find those of another run.
    const std::string child = "31." + std::to_string(getpid()),
                      sleeper = "32." + std::to_string(getpid());
    const std::string script = path("fake-ssh");
    // The first sleep is a child that would outlive a kill of git or the script alone; the second
    // keeps the script itself busy past the deadline.
    write("fake-ssh", "#!/bin/sh\nsleep " + child + " &\nsleep " + sleeper + "\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    // Naming the variant spares git from finding out what kind of ssh the script is, which could
    // run it an extra time.
    ScopedEnv env{{"GIT_SSH_COMMAND", script}, {"GIT_SSH_VARIANT", "ssh"}};
    auto host = std::make_shared<FakeBranchHost>(repo);

    const auto start = std::chrono::steady_clock::now();
    remoteRun(host, "Fetching…", RemoteCommand::fetch, 1s);
    // Well above the deadline of 1 s and well below the shorter sleep of 31 s, so only a run that
    // was cut short passes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].title, "git fetch failed");
    EXPECT_EQ(host->boxes[0].detail, "deadline exceeded");
    EXPECT_FALSE(testing::running({"sleep", child}));
    EXPECT_FALSE(testing::running({"sleep", sleeper}));
    EXPECT_EQ(host->remoteStatus(), "");
}

// Nothing can prompt for a password: git fails at once with its own message,
// whatever the environment asked for.
TEST_F(RemoteTest, ARemoteAskingForCredentialsFailsAtOnce) {
    // The 401 with a Basic challenge makes git look for a user name and a password.
    platform::net::testing::TestHttpServer server([](const auto&) {
        return platform::net::testing::ScriptedReply{
            .status = 401,
            .reason = "Unauthorized",
            .headers = {{"WWW-Authenticate", "Basic realm=\"r\""}}};
    });
    ASSERT_NE(server.port(), 0);
    const std::string repo = startRepo();
    git(repo, {"remote", "set-url", "origin", server.url("/r")});
    // The second round asks for terminal prompts through the environment and must still fail in
    // the same way.
    for (const std::optional<std::string>& prompt :
         {std::optional<std::string>(), std::optional<std::string>("1")}) {
        SCOPED_TRACE(prompt.value_or("GIT_TERMINAL_PROMPT unset"));
        // A helper from the developer's own environment would be asked before the terminal and
        // could open a dialog.
        ScopedEnv env{{"GIT_ASKPASS", std::nullopt},
                      {"SSH_ASKPASS", std::nullopt},
                      {"GIT_TERMINAL_PROMPT", prompt}};
        auto host = std::make_shared<FakeBranchHost>(repo);
        const auto start = std::chrono::steady_clock::now();
        // The deadline lies above the limit of 10 s checked below, so a prompt that hangs fails
        // the test instead of ending as a timeout.
        remoteRun(host, "Fetching…", RemoteCommand::fetch, 30s);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        ASSERT_EQ(host->boxes.size(), 1u);
        EXPECT_EQ(host->boxes[0].title, "git fetch failed");
        EXPECT_NE(host->boxes[0].detail.find("terminal prompts disabled"), std::string::npos)
            << host->boxes[0].detail;
    }
    // The failure came after git had reached the server, not from an unusable address.
    EXPECT_FALSE(server.requests().empty());
}

}  // namespace
}  // namespace tolva::app::git
