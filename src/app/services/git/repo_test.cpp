/*
 * Tests the reading of repository state with real repositories, with a double for unusual git
 * answers, and with background reads whose results arrive late. With an empty `Poster` the checks
 * follow right after `readGit`, since the read and its continuation have both run by then. With
 * the poster of a `TestQueue` the continuation waits for `finish`, which lets a test change the
 * state in between.
 */
#include "app/services/git/repo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "app/services/git/git_testing.h"

namespace tolva::app::git {
namespace {

using platform::shell::Poster;
using testing::TestQueue;

// A record, its fields in order.
GitRepo rec(std::string dir, std::string root = "", std::string tree = "", std::string branch = "",
            int64_t ahead = 0, int64_t behind = 0, uint64_t gen = 0) {
    // Arguments left out keep the values of an empty record, so comparing with `rec(dir)` also
    // checks that no other field was filled.
    GitRepo r;
    r.dir = std::move(dir);
    r.root = std::move(root);
    r.tree = std::move(tree);
    r.branch = std::move(branch);
    r.ahead = ahead;
    r.behind = behind;
    r.gen = gen;
    return r;
}

class RepoTest : public testing::GitFixture {
protected:
    std::string shortHead(const std::string& repo) {
        std::string out = git(repo, {"rev-parse", "--short", "HEAD"});
        // Cuts the line break that ends git's answer, as `readRepo` trims it too.
        return out.substr(0, out.find('\n'));
    }
};

TEST_F(RepoTest, BranchWorktreeAndRoot) {
    const std::string repo = initRepo("r");
    write("r/sub/f", "x\n");
    commitAll(repo, "one");

    // Read from a subfolder: `dir` stays the folder asked for, while `root` is the top level above
    // it.
    GitRepo main = readRepo(repo + "/sub");
    EXPECT_EQ(main, (rec(repo + "/sub", repo, "main", "main")));

    // The worktree gets a new branch because git does not normally check out one branch in two
    // worktrees.
    git(repo, {"worktree", "add", "-q", "-b", "side", "--", path("linked")});
    GitRepo linked = readRepo(path("linked"));
    EXPECT_EQ(linked.root, path("linked"));
    EXPECT_EQ(linked.tree, "linked");
    EXPECT_EQ(linked.branch, "side");

    // Detaching leaves HEAD on the same commit, so this name must appear in place of "main".
    const std::string hash = shortHead(repo);
    git(repo, {"checkout", "-q", "--detach"});
    EXPECT_EQ(readRepo(repo).branch, hash);
}

TEST_F(RepoTest, NoRepositoryKeepsOnlyTheFolder) {
    write("plain/f", "x\n");
    EXPECT_EQ(readRepo(path("plain")), rec(path("plain")));
    // Git cannot run in a folder that does not exist, and the result is the same as for a plain
    // folder.
    EXPECT_EQ(readRepo(path("missing")), rec(path("missing")));
    // Inside the git folder there is no work tree.
    const std::string repo = initRepo("r");
    EXPECT_EQ(readRepo(repo + "/.git").root, "");
}

TEST_F(RepoTest, CountsAgainstTheUpstream) {
    const std::string repo = initRepo("r");
    write("r/f", "0\n");
    commitAll(repo, "base");
    EXPECT_EQ(readRepo(repo).ahead, 0);  // no upstream yet
    EXPECT_EQ(readRepo(repo).behind, 0);

    bareRemote(repo, "remote.git");
    for (int i = 1; i <= 3; i++) {
        write("r/f", std::to_string(i) + "\n");
        commitAll(repo, "up " + std::to_string(i));
    }
    git(repo, {"push", "-q", "-u", "origin", "main"});
    // Takes the local branch back to "base", while the remote-tracking branch keeps the three
    // pushed commits: 3 behind.
    git(repo, {"reset", "-q", "--hard", "HEAD~3"});
    for (int i = 1; i <= 2; i++) {
        // Two new commits on top of "base" make the branch 2 ahead, so both counts differ from 0
        // and from each other.
        write("r/g", std::to_string(i) + "\n");
        commitAll(repo, "local " + std::to_string(i));
    }
    const GitRepo r = readRepo(repo);
    EXPECT_EQ(r.ahead, 2);
    EXPECT_EQ(r.behind, 3);
}

TEST(ReadRepo, AnswersOfARunnerDouble) {
    struct Case {
        const char* name;
        std::string top;  // the rev-parse answer; empty fails
        // An empty text makes this command fail as well, and likewise for `sync`.
        std::string head;
        std::string sync;
        GitRepo want;
    };
    const Case cases[] = {
        {"two lines are no repository", "/r\n/r/.git\n", "main", "1\t2\n", rec("d")},
        {"four lines are no repository", "/r\n/r/.git\n/r/.git\n/x\n", "main", "", rec("d")},
        {"failed top level", "", "main", "1 2", rec("d")},
        {"cleaned root, counts", "/r//a/\n/r/.git\n/r/.git\n", "main\n", "4\t5\n",
         rec("d", "/r/a", "main", "main", 4, 5)},
        {"linked worktree", "/w/t\n/r/.git/worktrees/t\n/r/.git\n", "b", "",
         rec("d", "/w/t", "t", "b")},
        {"a half-read count keeps what it read", "/r\n/r/.git\n/r/.git\n", "m", "7 x",
         rec("d", "/r", "main", "m", 7)},
        {"an unreadable count gives zeros", "/r\n/r/.git\n/r/.git\n", "m", "x 1",
         rec("d", "/r", "main", "m")},
        {"detached and unreadable", "/r\n/r/.git\n/r/.git\n", "", "", rec("d", "/r", "main")},
    };
    for (const Case& c : cases) {
        // `readRepo` calls this from three threads at once; it only reads the case, so it needs no
        // lock.
        auto answer = [&](std::string_view, std::vector<std::string> args) -> Result<std::string> {
            const std::string& out = args[0] == "rev-parse"      ? c.top
                                     : args[0] == "symbolic-ref" ? c.head
                                                                 : c.sync;
            // The fallback for a detached HEAD is also a rev-parse and would get the top-level
            // answer. Its second argument tells it apart, and it fails in every case.
            if (out.empty() || args[1] == "--short") return fail("fatal");
            return out;
        };
        EXPECT_EQ(readRepo("d", answer), c.want) << c.name;
    }
}

TEST(GitDir, ChoiceOfFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::optional<std::string> commitRoot;
        std::string active;
        std::string want;
    };
    // For "/a/b/f" both "/a" and "/a/b" hold the file and the longer one wins, while "/a/bc" is no
    // prefix. For "/a/bc/f" the byte after "/a/b" is "c", so no folder holds it and the first one,
    // "/x", is taken.
    const Case cases[] = {
        {"no folder", {}, std::nullopt, "/a/f", ""},
        {"a commit view's root wins", {"/a"}, "/elsewhere", "", "/elsewhere"},
        {"one folder", {"/a"}, std::nullopt, "/b/f", "/a"},
        {"the longest holding folder", {"/a", "/a/b", "/a/bc"}, std::nullopt, "/a/b/f", "/a/b"},
        {"the folder itself", {"/a", "/a/b"}, std::nullopt, "/a/b", "/a/b"},
        {"a name prefix does not hold", {"/x", "/a/b"}, std::nullopt, "/a/bc/f", "/x"},
        {"no document", {"/x", "/a"}, std::nullopt, "", "/x"},
        {"bytewise", {"/x", "/A"}, std::nullopt, "/a/f", "/x"},
        {"first of equally long", {"/x", "/a/", "/a/"}, std::nullopt, "/a//f", "/a/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gitDir(c.folders, c.commitRoot, c.active), c.want) << c.name;
}

TEST_F(RepoTest, ReadGitKeepsOnlyTheNewestRead) {
    const std::string a = initRepo("a"), b = initRepo("b");
    git(b, {"checkout", "-q", "-b", "other"});
    TestQueue window;
    auto state = std::make_shared<RepoState>();
    // The first read finishes only after the second one has.
    std::promise<void> secondDone;
    // The closure below is stored in a std::function and must be copyable, which a plain future is
    // not.
    std::shared_future<void> second = secondDone.get_future().share();
    state->read = [&, second](const std::string& dir) {
        // Keeps the older read under way until the newer one has its answer.
        if (dir == a) second.wait();
        GitRepo r = readRepo(dir);
        // A promise can be fulfilled once, so `b` may be read only once in this test.
        if (dir == b) secondDone.set_value();
        return r;
    };
    int refreshed = 0;
    readGit(state, a, window.poster(), [&] { refreshed++; });
    // One call raises the number twice, for the new folder and for the start of the read: 0 to 2
    // here, and 2 to 4 with the next call.
    EXPECT_EQ(state->git, (rec(a, "", "", "", 0, 0, 2)));
    readGit(state, b, window.poster(), [&] { refreshed++; });
    EXPECT_EQ(state->git, (rec(b, "", "", "", 0, 0, 4)));
    window.finish(2);
    EXPECT_EQ(state->git, (rec(b, b, "main", "other", 0, 0, 4)));
    // Both continuations have run, but the one for `a` carries 2 while the state is at 4, so it
    // returned before its refresh.
    EXPECT_EQ(refreshed, 1);
}

TEST_F(RepoTest, ReadGitRefreshesTheViewsOnce) {
    const std::string a = initRepo("a");
    auto state = std::make_shared<RepoState>();
    int refreshed = 0, refreshedAtRead = -1;
    state->read = [&](const std::string& dir) {
        // Notes how many refreshes came before the read, which tells a refresh ahead of it from
        // one after it.
        refreshedAtRead = refreshed;
        return readRepo(dir);
    };
    // A new repository: after the read.
    readGit(state, a, Poster(), [&] { refreshed++; });
    EXPECT_EQ(refreshedAtRead, 0);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(state->git.root, a);
    // A known one: before the read, and not again after it.
    readGit(state, a, Poster(), [&] { refreshed++; });
    // The count had already risen from 1 to 2 when the read began.
    EXPECT_EQ(refreshedAtRead, 2);
    EXPECT_EQ(refreshed, 2);
    // A known folder whose repository went away: before and after the read.
    std::filesystem::remove_all(a + "/.git");
    readGit(state, a, Poster(), [&] { refreshed++; });
    // From 2 to 3 before the read, because a root was known, and to 4 after it, because the root
    // changed to empty.
    EXPECT_EQ(refreshed, 4);
    EXPECT_EQ(state->git.root, "");
    // No folder: emptied, nothing read.
    readGit(state, "", Poster(), [&] { refreshed++; });
    // The number is compared with itself because only the other fields matter here.
    EXPECT_EQ(state->git, rec("", "", "", "", 0, 0, state->git.gen));
    // An empty folder makes `readGit` return before it refreshes or reads.
    EXPECT_EQ(refreshed, 4);
}

TEST_F(RepoTest, ReadGitForAWindowGoneDoesNothing) {
    const std::string a = initRepo("a");
    TestQueue window;
    auto state = std::make_shared<RepoState>();
    int refreshed = 0;
    readGit(state, a, window.poster(), [&] { refreshed++; });
    // Drops the only strong reference, as a closing window would. The background step has its own
    // copy of `read` and can still finish, but its continuation finds the state gone.
    state.reset();
    window.finish(1);
    EXPECT_EQ(refreshed, 0);
}

}  // namespace
}  // namespace tolva::app::git
