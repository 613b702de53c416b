/*
 * Runs real git on repositories made by the fixtures to check the runner's output, error texts,
 * environment, cancellation and version rule, and then the path cleaning behind the repository
 * locks. The last fixture names programs in a repository's configuration, each of which leaves its
 * name in a marker file. Tolva's own reads must leave that file empty, while commands the user
 * asks for must fill it. Tests that change environment variables undo this before they assert.
 */
#include "app/services/git/git.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/model/files/encodings.h"
#include "app/services/git/blame.h"
#include "app/services/git/branches.h"
#include "app/services/git/cat_file.h"
#include "app/services/git/commit_changes.h"
#include "app/services/git/commit_read.h"
#include "app/services/git/git_testing.h"
#include "app/services/git/git_texts.h"
#include "app/services/git/history.h"
#include "app/services/git/marks.h"
#include "app/services/git/permalink.h"
#include "app/services/git/repo.h"
#include "app/services/git/repo_lock.h"
#include "app/services/git/status.h"
#include "editor/document/buffer.h"

namespace tolva::app::git {
namespace {

using namespace std::chrono_literals;
using testing::running;

class GitRunnerTest : public testing::GitFixture {};

// An alias starting with "!" makes git run a shell command, so a case can choose both streams and
// the exit status. "err\n\nout" is "err\n" from standard error, the joining "\n" and "out\n" from
// standard output, with the final newline trimmed. Where both streams hold only white space,
// trimming leaves nothing and the process error "exit status 3" is reported instead.
TEST_F(GitRunnerTest, OutputsAndErrorTexts) {
    std::string repo = initRepo("r");
    struct Case {
        const char* name;
        std::string dir;
        std::vector<std::string> args;
        std::string input;
        bool ok;
        std::string text;  // the output, or the error's text
    };
    const Case cases[] = {
        {"output is not trimmed", repo, {"-c", "alias.x=!printf ' a \\n'", "x"}, "", true, " a \n"},
        {"input goes to standard input",
         repo,
         {"hash-object", "--stdin"},
         "hello\n",
         true,
         "ce013625030ba8dba906f756967f9e9ca394464a\n"},
        {"error, then output",
         repo,
         {"-c", "alias.x=!echo out; echo err >&2; exit 1", "x"},
         "",
         false,
         "err\n\nout"},
        {"output alone", repo, {"-c", "alias.x=!echo out; exit 1", "x"}, "", false, "out"},
        {"white space only: the exit status",
         repo,
         {"-c", "alias.x=!echo '  '; echo >&2; exit 3", "x"},
         "",
         false,
         "exit status 3"},
        {"git's own message",
         repo,
         {"rev-parse", "--verify", "--end-of-options", "nosuch"},
         "",
         false,
         "fatal: Needed a single revision"},
        {"no such folder",
         path("gone"),
         {"status"},
         "",
         false,
         "fatal: cannot change to '" + path("gone") + "': No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = gitWith(c.dir, c.input, c.args);
        ASSERT_EQ(r.has_value(), c.ok);
        EXPECT_EQ(c.ok ? *r : r.error().message, c.text);
    }
}

TEST_F(GitRunnerTest, OwnVariablesWinOverInheritedOnes) {
    std::string repo = initRepo("r");
    setenv("GIT_TERMINAL_PROMPT", "1", 1);
    setenv("GIT_OPTIONAL_LOCKS", "1", 1);
    // The alias prints what a program started by git receives, so "0 0" shows that both inherited
    // values of 1 were replaced on the way.
    auto r = runGit(repo, {"-c", "alias.x=!echo $GIT_OPTIONAL_LOCKS $GIT_TERMINAL_PROMPT", "x"});
    // Unset before the assertion, since a failing ASSERT leaves the test at once and the values
    // would leak into later tests.
    unsetenv("GIT_TERMINAL_PROMPT");
    unsetenv("GIT_OPTIONAL_LOCKS");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "0 0\n");
}

// Fixed identity and dates: the same commit made twice has one name, and a
// local bare remote takes a push without asking anything.
TEST_F(GitRunnerTest, FixtureCommitsRepeatAndPushToABareRemote) {
    std::string names[2];
    for (int i = 0; i < 2; ++i) {
        std::string repo = initRepo("r" + std::to_string(i));
        write("r" + std::to_string(i) + "/f.txt", "text\n");
        names[i] = commitAll(repo, "first");
    }
    // The two repositories differ only in their folder, so equal names show that neither the path
    // nor the time of the commit enters the hash.
    EXPECT_EQ(names[0], names[1]);
    std::string bare = bareRemote(path("r0"), "remote.git");
    ASSERT_TRUE(runGit(path("r0"), {"push", "-q", "origin", "main"}));
    // `names` holds the bare hash while `runGit` keeps git's final newline, hence the added "\n".
    EXPECT_EQ(runGit(bare, {"rev-parse", "main"}).value_or(""), names[0] + "\n");
}

// The alias runs a shell that runs sleep: ending the token ends all three.
TEST_F(GitRunnerTest, AnEndedTokenEndsGitAndWhatItStarted) {
    std::string repo = initRepo("r");
    std::string seconds = "30." + std::to_string(getpid());  // no other test sleeps this long
    // The token ends after one second of a sleep of more than thirty. The limit of ten seconds
    // below tells a stopped command from one that ran to its end, with room for a slow machine.
    auto source = CancelSource::withTimeout(CancelToken::never(), 1s);
    auto start = std::chrono::steady_clock::now();
    auto r = gitWithContext(source.token(), repo, "", {"-c", "alias.x=!sleep " + seconds, "x"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    ASSERT_FALSE(r);
    // The token's own error is expected, because the runner prefers it to anything git printed
    // before it was stopped.
    EXPECT_EQ(r.error().message, "deadline exceeded");
    EXPECT_FALSE(running({"sleep", seconds}));
}

// An existing folder without programs serves as the whole PATH. Two ways lead to the same text: if
// no run in this process has passed the version gate yet, the gate fails to start git; otherwise
// the command itself does, and with no output to show, the process error is returned.
TEST_F(GitRunnerTest, MissingGitIsAnError) {
    std::string empty = path("empty");
    std::filesystem::create_directories(empty);
    std::string saved = getenv("PATH");
    setenv("PATH", empty.c_str(), 1);
    auto r = runGit(root(), {"status"});
    setenv("PATH", saved.c_str(), 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "git: program not found");
}

// The limit lies between 2.38.1 and 2.39.0. 3.0.0 shows that a higher major is enough whatever the
// minor, and 1.99.9 that a high minor does not make up for a lower major. "git version 2" has no
// dot after the major, so it counts as unreadable and not as too old.
TEST(GitVersionTest, NeedsTwoThirtyNine) {
    struct Case {
        const char* output;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {"git version 2.39.5\n", ""},
        {"git version 2.39.0", ""},
        {"git version 2.45.1.windows.1\n", ""},
        {"git version 3.0.0\n", ""},
        {"git version 2.38.1\n", "git 2.38.1 found; 2.39 or newer is needed"},
        {"git version 1.99.9\n", "git 1.99.9 found; 2.39 or newer is needed"},
        {"git version 2\n", "unrecognised git version: git version 2"},
        {"hub version 2.14\n", "unrecognised git version: hub version 2.14"},
        {"", "unrecognised git version: "},
    };
    for (const auto& c : cases) {
        auto e = checkGitVersion(c.output);
        EXPECT_EQ(e ? e->message : "", c.error) << c.output;
    }
}

TEST(GitErrorTest, FirstLine) {
    EXPECT_EQ(firstLine("fatal: a\nhint: b"), "fatal: a");
    EXPECT_EQ(firstLine("one line"), "one line");
    // A leading newline is not skipped, so the first line is empty.
    EXPECT_EQ(firstLine("\nsecond"), "");
}

// The edge cases of cleaning: ".." cannot climb above "/", so "/../r" is "/r", but in a relative
// path it is kept once nothing is left to remove, so "a/../.." is "..". An empty path becomes "."
// and a backslash is an ordinary character.
TEST(RepoLockTest, CleanPaths) {
    struct Case {
        const char* path;
        const char* clean;
    };
    const Case cases[] = {
        {"/r", "/r"},        {"/r/", "/r"},         {"/r/./", "/r"},    {"/r/x/..", "/r"},
        {"//r//s/", "/r/s"}, {"/../r", "/r"},       {"/", "/"},         {"", "."},
        {"a/../..", ".."},   {"a/./b/../c", "a/c"}, {"/r\\x", "/r\\x"}, {"./", "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanPath(c.path), c.clean) << c.path;
}

// Addresses are compared because exclusion works only if every spelling of a folder reaches the
// same mutex. The relative "r" is not "/r" and gets another one.
TEST(RepoLockTest, OneLockPerCleanPath) {
    std::mutex* lock = &repoLock("/r");
    for (const char* same : {"/r/", "/r/./", "/r/x/..", "//r"})
        EXPECT_EQ(&repoLock(same), lock) << same;
    for (const char* other : {"/r2", "/r\\", "r"})
        EXPECT_NE(&repoLock(other), lock) << other;
}

// A repository whose own configuration names programs (a file system
// monitor, a text conversion and external diff drivers): Tolva's own reads of
// it start none of them; what the user asks for runs as git runs it.
class ForeignConfigTest : public testing::HostedFixture {
protected:
    void SetUp() override {
        HostedFixture::SetUp();
        repo_ = initRepo("r");
        write("r/.gitattributes", "* diff=marked\n");
        write("r/a.txt", "one\ntwo\n");
        write("r/b.txt", "b\n");
        commitAll(repo_, "first");
        write("r/a.txt", "one\nTWO\n");
        commitAll(repo_, "second");
        git(repo_, {"remote", "add", "origin", "https://code.test/o/n.git"});
        // What a view meets: a change in the worktree, one staged, one untracked.
        write("r/a.txt", "one\nTWO\nthree\n");
        write("r/b.txt", "B\n");
        git(repo_, {"add", "b.txt"});
        write("r/new.txt", "new\n");
        // Configured last, so the commits and the `add` above start none of these programs and
        // leave no names in the marker before a test begins. Each program is named after its key,
        // which tells from the marker which setting started it.
        for (const char* key :
             {"core.fsmonitor", "diff.marked.textconv", "diff.marked.command", "diff.external"})
            git(repo_, {"config", key, program(key)});
    }

    // A program that only notes its name in the marker file (and passes a
    // converted text through unchanged).
    std::string program(std::string_view name) {
        const std::string file = path(std::string("bin/") + std::string(name));
        // Names are appended, so several programs started by one command all show up. The final
        // `exit 0` matters when "$1" is not a file: the failed test would otherwise become the
        // script's status and git would see a failing program.
        write(std::string("bin/") + std::string(name),
              "#!/bin/sh\necho " + std::string(name) + " >> '" + marker() +
                  "'\n[ -f \"$1\" ] && cat \"$1\"\nexit 0\n");
        ::chmod(file.c_str(), 0755);
        return file;
    }

    std::string marker() const { return path("marker"); }

    // The programs that ran, one name a line; empty when none did.
    std::string ran() const {
        // If the marker does not exist, the stream has nothing to read and the result is "".
        std::ifstream in(marker());
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string repo_;
};

TEST_F(ForeignConfigTest, TolvasOwnReadsStartNoProgramOfTheRepository) {
    const std::string a = repo_ + "/a.txt";
    // The same text that SetUp leaves in a.txt, so the buffer given to blame matches the file on
    // disk.
    const std::string saved = "one\nTWO\nthree\n";
    struct Case {
        const char* name;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"status", [&] { readStatus(repo_); }},
        {"tree marks", [&] { readTreeStatus(repo_); }},
        {"tree marks of a folder", [&] { readGitBases({repo_}); }},
        {"repository state", [&] { readRepo(repo_); }},
        {"index blobs", [&] { gitTexts({a}, "", {}); }},
        {"blobs at HEAD", [&] { gitTexts({a}, "HEAD", {}); }},
        {"object batch",
         [&] {
             catObjects(repo_, {":a.txt", "HEAD:a.txt"});
         }},
        {"unstaged view", [&] { readCommit(repo_, kUnstaged, ""); }},
        {"staged view", [&] { readCommit(repo_, kStaged, ""); }},
        {"commit view", [&] { readCommit(repo_, "HEAD", ""); }},
        {"commit's files", [&] { commitChanges(repo_, "HEAD"); }},
        {"history", [&] { readCommits(repo_); }},
        {"file history", [&] { readFileCommits(repo_, "a.txt"); }},
        {"branches", [&] { readBranches(repo_); }},
        {"stashes", [&] { readStashes(repo_); }},
        {"worktrees", [&] { readWorktrees(repo_); }},
        {"blame", [&] { blameFile(a, utf8Encoding(), editor::NewBuffer(saved)->Snapshot()); }},
        {"permalink", [&] { readPermalink(a, 1, 1); }},
    };
    for (const auto& c : cases) {
        // The results of the reads are dropped: what counts here is only whether a configured
        // program left its name.
        c.read();
        EXPECT_EQ(ran(), "") << c.name;
        // Removed after each case, so a program started by one read is not counted against the
        // next. Removing a file that does not exist is no error.
        std::filesystem::remove(marker());
    }
}

// The fixture's programs are real: git as the user runs it starts them.
TEST_F(ForeignConfigTest, WhatTheUserAsksForRunsAsOnTheCommandLine) {
    const CancelToken& never = CancelToken::never();
    ASSERT_TRUE(askedGit(never, repo_, "", {"status"}));
    EXPECT_NE(ran().find("core.fsmonitor"), std::string::npos) << ran();
    // Cleared so that the next check sees only what `diff` started.
    std::filesystem::remove(marker());
    ASSERT_TRUE(askedGit(never, repo_, "", {"diff"}));
    // Searched for and not compared whole, because `diff` may start the file system monitor too
    // and the marker then holds more than one name.
    EXPECT_NE(ran().find("diff.marked.command"), std::string::npos) << ran();
}

}  // namespace
}  // namespace tolva::app::git
