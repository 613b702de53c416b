/*
 * Checks the branch, stash and worktree readers, and the panels and prompts built on them, against
 * real repositories made with git in a temporary tree. Commits get fixed dates, so orders by date
 * can be stated exactly. The command tests drive a fake window: they open a panel, press its rows
 * or submit text, answer the recorded boxes, and then compare the repository and the window's log.
 * Results are read right after each call, without waiting, and later steps often build on the
 * state earlier ones left.
 */
#include "app/services/git/branches.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "app/services/git/branch_commands.h"
#include "app/services/git/branch_testing.h"
#include "app/services/git/git_testing.h"
#include "app/services/git/repo_lock.h"

namespace tolva::app::git {
namespace {

using Names = std::vector<std::string>;
using testing::FakeBranchHost;

class BranchesTest : public testing::GitFixture {
protected:
    // Commits a change of `file` in `repo` dated `date` (committer and author).
    void commitDated(const std::string& repo, std::string_view file, const char* date) {
        // Both variables stay set after the call, so git commands started later with this
        // environment use the latest date given.
        setenv("GIT_COMMITTER_DATE", date, 1);
        setenv("GIT_AUTHOR_DATE", date, 1);
        // `write` takes a path below the fixture's root, so that prefix and its slash are cut from
        // `repo`. The date is also the file's text, so a new date always gives a change to commit.
        write(repo.substr(root().size() + 1) + "/" + std::string(file), date);
        commitAll(repo, date);
    }

    // A repository "r" with one commit on "main".
    std::string startRepo() {
        const std::string repo = initRepo("r");
        commitDated(repo, "f.txt", "2024-01-01T00:00:00Z");
        return repo;
    }

    // The full ref name HEAD points to. `symbolic-ref` gives one only while HEAD is attached, so
    // comparing it also tells a switched branch from a detached commit.
    std::string head(const std::string& repo) {
        return std::string(trimmed(git(repo, {"symbolic-ref", "HEAD"})));
    }
};

TEST_F(BranchesTest, LocalBranchesComeNewestFirstAndWorktreesElsewhere) {
    const std::string repo = startRepo();
    // Shares the January commit with "main", which makes the tie that git settles by name.
    git(repo, {"branch", "old"});
    git(repo, {"checkout", "-q", "-b", "newest"});
    commitDated(repo, "f.txt", "2024-03-01T00:00:00Z");
    // Starts from "main" and is committed after "newest" but dated before it, so the order of
    // creation cannot pass for the order by date.
    git(repo, {"checkout", "-q", "-b", "middle", "main"});
    commitDated(repo, "f.txt", "2024-02-01T00:00:00Z");
    git(repo, {"checkout", "-q", "main"});
    // The odd spelling of the path, like the trailing slash given to `readBranches` below, must
    // not show in the result or make the repository's own "main" look checked out elsewhere.
    git(repo, {"worktree", "add", "-q", path("linked/./"), "middle"});

    const Branches b = readBranches(repo + "/");
    // Equal dates keep git's name order.
    EXPECT_EQ(b.local, (Names{"newest", "middle", "main", "old"}));
    EXPECT_EQ(b.elsewhere, (std::map<std::string, std::string>{{"middle", path("linked")}}));
    EXPECT_TRUE(b.remote.empty());
}

TEST_F(BranchesTest, RemoteBranchesAreListedOnceNewestFirstWithoutHeadOrLocalNamesakes) {
    const std::string repo = startRepo();
    for (const char* remote : {"a", "b"})
        bareRemote(repo, std::string(remote) + ".git", remote);
    // Remote "a" holds three names on the January commit; the push to "b" below puts "topic" and
    // "main" on a May commit.
    git(repo, {"push", "-q", "a", "main", "main:topic", "main:only-a"});
    git(repo, {"checkout", "-q", "-b", "work"});
    commitDated(repo, "f.txt", "2024-05-01T00:00:00Z");
    git(repo, {"push", "-q", "b", "work:topic", "work:main"});
    git(repo, {"checkout", "-q", "main"});
    // Needs the forced `-D` because its commit is not on "main". Left in place, "work" would
    // appear among the local branches.
    git(repo, {"branch", "-q", "-D", "work"});
    // Creates the ref "a/HEAD", which git lists with the remote branches and the reader must skip.
    git(repo, {"remote", "set-head", "a", "main"});

    const Branches b = readBranches(repo);
    EXPECT_EQ(b.local, (Names{"main"}));
    // "b/topic" is newer and hides "a/topic", local "main" hides both remote ones, and "a/only-a"
    // remains.
    EXPECT_EQ(b.remote, (Names{"b/topic", "a/only-a"}));
}

TEST_F(BranchesTest, StashesAndWorktreesInGitsOrder) {
    const std::string repo = startRepo();
    for (const char* text : {"one", "two"}) {
        write("r/f.txt", text);
        // Stashing restores the committed text, so the second round starts from a clean file;
        // "two" is the later stash and becomes number 0.
        git(repo, {"stash", "push", "-q", "-m", text});
    }
    EXPECT_EQ(readStashes(repo),
              (std::vector<Stash>{{"stash@{0}", "On main: two"}, {"stash@{1}", "On main: one"}}));

    // A bare main repository is not listed: the first worktree kept is "main".
    git(root(), {"clone", "-q", "--bare", repo, path("bare.git")});
    git(path("bare.git"), {"worktree", "add", "-q", path("first"), "main"});
    // A detached worktree has no branch line in git's list, hence the empty branch expected below.
    git(path("bare.git"), {"worktree", "add", "-q", "--detach", path("second"), "main"});
    EXPECT_EQ(
        readWorktrees(path("second")),
        (std::vector<Worktree>{{path("first"), "main", "main"}, {path("second"), "second", ""}}));
    // Git cannot run in a folder that does not exist, and the failure reads as no worktrees.
    EXPECT_EQ(readWorktrees(path("missing")), std::vector<Worktree>{});
}

TEST_F(BranchesTest, SwitchPanelRowsAndWhatTheyDo) {
    const std::string repo = startRepo();
    bareRemote(repo, "o.git");
    git(repo, {"push", "-q", "origin", "main", "main:tracked"});
    git(repo, {"branch", "other"});
    git(repo, {"worktree", "add", "-q", path("linked"), "-b", "linked"});
    write("r/f.txt", "stashed\n");
    // `update-ref` writes the ref directly, since `git branch` would refuse a name that begins
    // with a dash.
    git(repo, {"stash", "push", "-q", "-m", "keep"});
    // An option-like name picked from the list must stay a branch name.
    git(repo, {"update-ref", "refs/heads/--detach", "HEAD"});

    auto host = std::make_shared<FakeBranchHost>(repo);
    showBranches(host);
    ASSERT_EQ(host->panels.size(), 1u);
    EXPECT_EQ(host->panels[0].placeholder, "Switch Branch or Apply Stash");
    struct Row {
        std::string label, detail, hint;
        bool pick;
    };
    // A pick is a function and cannot be compared, so each row is reduced to whether it has one.
    std::vector<Row> rows;
    for (const Item& item : host->rows())
        rows.push_back({item.label, item.detail, item.hint, bool(item.pick)});
    ASSERT_EQ(rows.size(), 6u);
    // The local branches share one commit and so come by name; "origin/main" is absent because a
    // local "main" exists.
    const Row want[] = {
        {"--detach", "", "", true},
        {"linked", path("linked"), "", true},
        {"main", "", "Current", false},
        {"other", "", "", true},
        {"origin/tracked", "Remote branch", "", true},
        {"On main: keep", "stash@{0}", "Stash", true},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(want[i].label);
        EXPECT_EQ(rows[i].label, want[i].label);
        EXPECT_EQ(rows[i].detail, want[i].detail);
        EXPECT_EQ(rows[i].hint, want[i].hint);
        EXPECT_EQ(rows[i].pick, want[i].pick);
    }
    EXPECT_EQ(host->rows("oth").front().label, "other");

    host->row("--detach")->pick();
    EXPECT_EQ(head(repo), "refs/heads/--detach") << "switched, HEAD attached";
    // The whole log so far: opening the panel logged nothing, and the switch was followed by these
    // three refreshes in this order.
    EXPECT_EQ(host->log, (Names{"refreshFolders", "reloadChangedAll", "readGit"}));

    // Picking a remote branch creates a local one of the same name that tracks it, which the
    // upstream check below confirms.
    host->row("origin/tracked")->pick();
    EXPECT_EQ(head(repo), "refs/heads/tracked");
    EXPECT_EQ(trimmed(git(repo, {"rev-parse", "--abbrev-ref", "tracked@{upstream}"})),
              "origin/tracked");

    host->row("On main: keep")->pick();
    std::ifstream applied(path("r/f.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(applied), {}), "stashed\n");
    EXPECT_EQ(git(repo, {"stash", "list"}).empty(), false) << "applied, not popped";
}

TEST_F(BranchesTest, WorktreePanelMovesTheWindowToAnotherWorktree) {
    const std::string repo = startRepo();
    git(repo, {"worktree", "add", "-q", path("linked"), "-b", "side"});
    auto host = std::make_shared<FakeBranchHost>(repo);
    showWorktrees(host);
    EXPECT_EQ(host->panels.back().placeholder, "Switch Worktree");
    const std::vector<Item> rows = host->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::tie(rows[0].label, rows[0].detail, rows[0].hint),
              std::tie("main", repo, "main"));
    EXPECT_FALSE(rows[0].pick) << "the window's own worktree";
    // `std::tie` binds references to lvalues, so the path needs a name of its own.
    const std::string linked = path("linked");
    EXPECT_EQ(std::tie(rows[1].label, rows[1].detail, rows[1].hint),
              std::tie("linked", linked, "side"));
    rows[1].pick();
    EXPECT_EQ(host->project->proj.folders, Names{linked});
    // Only the window's folder changes and no git command alters files, so the repository is read
    // again without the other refreshes.
    EXPECT_EQ(host->log, Names{"readGit"});
}

TEST_F(BranchesTest, PromptsCreateAndRenameOnlyRealNewNames) {
    const std::string repo = startRepo();
    auto host = std::make_shared<FakeBranchHost>(repo);
    struct Case {
        const char* name;
        bool rename;
        const char* text;
        const char* head;  // afterwards
        bool runs;         // git ran, so the refresh followed
    };
    // The cases run in order on one repository: "feature", created by the third, is the current
    // branch that the renames start from.
    const Case cases[] = {
        {"empty create does nothing", false, " \t", "main", false},
        {"an option-like name stays a name, and git refuses it", false, "--orphan=x", "main", true},
        {"create trims and switches", false, "  feature \n", "feature", true},
        {"unchanged rename does nothing", true, "feature", "feature", false},
        {"empty rename does nothing", true, "   ", "feature", false},
        {"rename the current branch", true, " renamed ", "renamed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = host->repo().branch;
        host->log.clear();
        if (c.rename) {
            promptRenameBranch(host);
            EXPECT_EQ(host->panels.back().prompt, "New Name:");
            EXPECT_EQ(host->panels.back().query, before);
        } else {
            promptCreateBranch(host);
            EXPECT_EQ(host->panels.back().prompt, "Branch Name:");
            EXPECT_EQ(host->panels.back().query, "");
        }
        host->panels.back().submit(c.text);
        EXPECT_EQ(head(repo), std::string("refs/heads/") + c.head);
        // A refused name still counts as a run: git was started, so something is logged although
        // HEAD has not moved.
        EXPECT_EQ(!host->log.empty(), c.runs);
    }
    EXPECT_EQ(readBranches(repo).local, (Names{"main", "renamed"})) << "one commit: by name";
}

TEST_F(BranchesTest, DeletingAsksAndAnUnmergedBranchAsksTwice) {
    const std::string repo = startRepo();
    git(repo, {"branch", "merged"});
    git(repo, {"checkout", "-q", "-b", "unmerged"});
    // Gives "unmerged" a commit that "main" lacks, which makes git refuse a plain delete, and a
    // later date that puts it first in the list.
    commitDated(repo, "f.txt", "2024-02-01T00:00:00Z");
    git(repo, {"checkout", "-q", "main"});
    git(repo, {"worktree", "add", "-q", path("linked"), "-b", "linked"});
    auto host = std::make_shared<FakeBranchHost>(repo);

    showDeleteBranch(host);
    EXPECT_EQ(host->panels.back().placeholder, "Delete Branch");
    Names labels;
    for (const Item& item : host->rows())
        labels.push_back(item.label);
    EXPECT_EQ(labels, (Names{"unmerged", "linked", "merged"})) << "never the current one";
    EXPECT_FALSE(host->row("linked")->pick) << "checked out elsewhere";
    EXPECT_EQ(host->row("linked")->detail, path("linked"));

    host->row("merged")->pick();
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].message, "Delete merged?");
    EXPECT_EQ(host->boxes[0].okLabel, "Delete");
    // Button 0 confirms and button 1 cancels. `answer` takes the boxes in the order they were
    // asked, so each box must be answered before the next one is.
    host->answer(0);
    ASSERT_EQ(host->log.size(), 1u);
    EXPECT_TRUE(host->log[0].starts_with("notice Deleted branch merged (was ")) << host->log[0];

    host->row("unmerged")->pick();
    host->answer(1);
    EXPECT_EQ(host->boxes.size(), 2u) << "Cancel keeps it";
    host->row("unmerged")->pick();
    host->answer(0);
    // One box for "merged", one for the cancelled try, and two for this one: the first question
    // and, after git's refusal, the second.
    ASSERT_EQ(host->boxes.size(), 4u);
    EXPECT_EQ(host->boxes[3].message, "unmerged is not fully merged. Delete it anyway?");
    EXPECT_EQ(host->boxes[3].detail, "The commits only it has are lost.");
    EXPECT_EQ(readBranches(repo).local.front(), "unmerged");
    host->answer(0);
    EXPECT_EQ(readBranches(repo).local, (Names{"linked", "main"}));
    EXPECT_TRUE(host->log.back().starts_with("notice Deleted branch unmerged")) << "no refresh";
    // One notice for each deleted branch; neither the cancelled try nor the first refusal left an
    // entry.
    EXPECT_EQ(host->log.size(), 2u);

    // A branch that has gone meanwhile is an error notice.
    deleteBranch(host, repo, "gone", false);
    EXPECT_EQ(host->log.back(), "error error: branch 'gone' not found.");
}

}  // namespace
}  // namespace tolva::app::git
