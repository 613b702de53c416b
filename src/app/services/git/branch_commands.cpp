/*
 * Drives the branch, stash and worktree commands from picker or prompt to the git run. The pickers
 * first read the repository on a background task and then open on the host with rows whose picks
 * start the next step; the prompts open at once. The root and branch are copied when a command
 * starts, so its later steps keep to that repository even if the host moves to another. Callbacks
 * hold the host weakly and do nothing once it is gone. Deletion is the longest path: a
 * confirmation, a plain attempt, and a second confirmation before a forced one.
 */
#include "app/services/git/branch_commands.h"

#include <utility>
#include <vector>

#include "app/messages.h"
#include "app/services/git/branches.h"
#include "app/services/git/git.h"
#include "app/services/git/git_run.h"
#include "app/services/git/repo_lock.h"
#include "app/services/git/worktree_switch.h"
#include "app/services/project/project.h"
#include "platform/shell/background.h"

namespace tolva::app::git {
namespace {

using WeakHost = std::weak_ptr<BranchHost>;

// A pick that runs the repository-changing `args` in `root`.
std::function<void()> runPick(const WeakHost& weak, const std::string& root,
                              std::vector<std::string> args) {
    return [weak, root, args = std::move(args)] {
        if (auto h = weak.lock()) gitRunIn(h, root, "", {}, args);
    };
}

std::function<void()> worktreePick(const WeakHost& weak, const std::string& path) {
    return [weak, path] {
        if (auto h = weak.lock()) switchWorktree(h, path);
    };
}

Panel picker(std::string placeholder, std::vector<Item> items) {
    // The rows are shared and constant, so copies of the list function rank the same items for
    // each query without copying them all.
    auto rows = std::make_shared<const std::vector<Item>>(std::move(items));
    return {.placeholder = std::move(placeholder),
            .list = [rows](std::string_view query) -> std::optional<std::vector<Item>> {
                return rankItems(*rows, query);
            },
            .stale = true};
}

// Reads in the background, then opens the picker whose rows `rows` makes of
// what was read.
template <typename Read, typename Rows>
void pickerAfter(const std::shared_ptr<BranchHost>& host, std::string placeholder, Read read,
                 Rows rows) {
    platform::shell::background(
        host->poster(),
        [weak = WeakHost(host), placeholder = std::move(placeholder), read = std::move(read),
         rows = std::move(rows)]() mutable -> platform::shell::Continuation {
            // read() is evaluated here, while the continuation is being built on the background
            // task; rows(data) waits until the continuation runs. Slow reading therefore belongs
            // in `read`, and anything that touches the host in `rows` or later.
            return [weak, placeholder = std::move(placeholder), data = read(),
                    rows = std::move(rows)]() mutable {
                if (auto h = weak.lock()) h->openPanel(picker(std::move(placeholder), rows(data)));
            };
        });
}

// Lists local branches, then remote ones, then stashes. Picks keep the root given here.
std::vector<Item> branchItems(const WeakHost& weak, const std::string& root,
                              const std::string& current, const Branches& branches,
                              const std::vector<Stash>& stashes) {
    std::vector<Item> items;
    for (const std::string& name : branches.local) {
        Item item{.label = name};
        // The current branch has nothing to pick. A branch checked out in another worktree leads
        // to that worktree, because git refuses to check out one branch in two places. The others
        // are switched to in this one.
        if (name == current) {
            item.hint = GitCurrent();
        } else if (auto at = branches.elsewhere.find(name); at != branches.elsewhere.end()) {
            item.detail = project::tildePath(at->second);
            item.pick = worktreePick(weak, at->second);
        } else {
            item.pick = runPick(weak, root, {"switch", "--", name});
        }
        items.push_back(std::move(item));
    }
    // The full ref name rules out a local branch or tag that is called the same. Picking
    // "origin/topic" runs with "refs/remotes/origin/topic", and git creates a local "topic" that
    // tracks it.
    for (const std::string& name : branches.remote)
        items.push_back(
            {.label = name,
             .detail = GitRemoteBranch(),
             .pick = runPick(weak, root, {"switch", "--track", "refs/remotes/" + name})});
    // Applying leaves the stash in the list, so the same one can be picked again.
    for (const Stash& stash : stashes)
        items.push_back({.label = stash.subject,
                         .detail = stash.ref,
                         .hint = GitStash(),
                         .pick = runPick(weak, root, {"stash", "apply", stash.ref})});
    return items;
}

std::vector<Item> deleteItems(const WeakHost& weak, const std::string& root,
                              const std::string& current, const Branches& branches) {
    std::vector<Item> items;
    for (const std::string& name : branches.local) {
        // Git does not delete a branch that is checked out. The current one is left out, and one
        // held by another worktree is shown with its folder but without a pick.
        if (name == current) continue;
        Item item{.label = name};
        if (auto at = branches.elsewhere.find(name); at != branches.elsewhere.end()) {
            item.detail = project::tildePath(at->second);
        } else {
            // The host is locked once to ask and again after the answer, since it may close while
            // the dialog is open. The first attempt is never forced.
            item.pick = [weak, root, name] {
                auto h = weak.lock();
                if (!h) return;
                confirmOr(h, DialogDelete(name), "", ButtonDelete(), [weak, root, name] {
                    if (auto again = weak.lock()) deleteBranch(again, root, name, false);
                });
            };
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<Item> worktreeItems(const WeakHost& weak, const std::string& root,
                                const std::vector<Worktree>& worktrees) {
    // Paths are compared as text below, so the root is cleaned first. The worktree already open
    // then gets no pick.
    const std::string home = cleanPath(root);
    std::vector<Item> items;
    for (const Worktree& tree : worktrees)
        items.push_back({.label = tree.name,
                         .detail = project::tildePath(tree.path),
                         .hint = tree.branch,
                         .pick = tree.path == home ? nullptr : worktreePick(weak, tree.path)});
    return items;
}

// A prompt whose text, trimmed, goes to `run` unless it is empty or `initial`.
Panel namePrompt(std::string prompt, std::string initial,
                 std::function<void(const std::string&)> run) {
    // The prompt opens with `initial` filled in. When renaming, that is the current branch name,
    // so submitting it untouched runs nothing; when creating, it is empty.
    return {.query = initial,
            .prompt = std::move(prompt),
            .submit = [initial, run = std::move(run)](std::string_view text) {
                const std::string name(trimmed(text));
                if (name.empty() || name == initial) return;
                run(name);
            }};
}

}  // namespace

void showBranches(const std::shared_ptr<BranchHost>& host) {
    const GitRepo repo = host->repo();
    // Branches and stashes are read in one background task and arrive as a pair, so the picker
    // opens once with both.
    pickerAfter(
        host, GitBranchPlaceholder(),
        [root = repo.root] { return std::pair(readBranches(root), readStashes(root)); },
        [weak = WeakHost(host), root = repo.root, current = repo.branch](const auto& read) {
            return branchItems(weak, root, current, read.first, read.second);
        });
}

// The new branch starts at the current commit and is switched to at once; git refuses a name that
// is already taken.
void promptCreateBranch(const std::shared_ptr<BranchHost>& host) {
    host->openPanel(namePrompt(PromptBranchName(), "",
                               [weak = WeakHost(host), root = host->repo().root](const auto& name) {
                                   if (auto h = weak.lock())
                                       gitRunIn(h, root, "", {}, {"switch", "-c", name});
                               }));
}

// Only the new name is passed, so git renames whichever branch is checked out when the command
// runs.
void promptRenameBranch(const std::shared_ptr<BranchHost>& host) {
    const GitRepo repo = host->repo();
    host->openPanel(namePrompt(PromptNewName(), repo.branch,
                               [weak = WeakHost(host), root = repo.root](const auto& name) {
                                   if (auto h = weak.lock())
                                       gitRunIn(h, root, "", {}, {"branch", "-m", "--", name});
                               }));
}

void showDeleteBranch(const std::shared_ptr<BranchHost>& host) {
    const GitRepo repo = host->repo();
    pickerAfter(
        host, GitDeleteBranch(), [root = repo.root] { return readBranches(root); },
        [weak = WeakHost(host), root = repo.root, current = repo.branch](const Branches& read) {
            return deleteItems(weak, root, current, read);
        });
}

// Runs up to twice for one deletion: first with "-d", which refuses a branch whose commits are not
// merged, then with "-D" if the user agrees to lose them.
void deleteBranch(const std::shared_ptr<BranchHost>& host, std::string root, std::string name,
                  bool force) {
    platform::shell::background(
        host->poster(),
        [weak = WeakHost(host), root = std::move(root), name = std::move(name),
         force]() mutable -> platform::shell::Continuation {
            // Holds a value only until the locked block below assigns the real result; it is
            // declared outside so that it outlives the lock.
            Result<std::string> r = fail("not run");
            {
                // Held for the git run alone, so other work that takes this repository's lock
                // waits for the deletion but not for the dialogs that follow.
                std::lock_guard lock(repoLock(root));
                // The advice setting is forced on because the check below looks for "branch -D" in
                // the error text, and a user's configuration could have silenced that hint. The
                // "--" keeps a name from being read as an option.
                r = askedGit(CancelToken::never(), root, "",
                             {"-c", "advice.forceDeleteBranch=true", "branch", force ? "-D" : "-d",
                              "--", name});
            }
            return [weak, root = std::move(root), name = std::move(name), force,
                    r = std::move(r)]() mutable {
                auto h = weak.lock();
                if (!h) return;
                if (r) {
                    h->notify(trimmed(*r));
                } else if (!force && r.error().message.find("branch -D") != std::string::npos) {
                    // Only an unforced attempt can lead here, so a failing "-D" is reported as an
                    // error instead of asking again.
                    confirmOr(h, DialogBranchNotMerged(name), DialogBranchCommitsLost(),
                              ButtonDelete(), [weak, root, name] {
                                  if (auto again = weak.lock())
                                      deleteBranch(again, root, name, true);
                              });
                } else {
                    h->notifyError(firstLine(r.error().message));
                }
            };
        });
}

// The same root serves for reading the list and for telling which entry is the worktree already
// open.
void showWorktrees(const std::shared_ptr<BranchHost>& host) {
    const std::string root = host->repo().root;
    pickerAfter(
        host, GitSwitchWorktree(), [root] { return readWorktrees(root); },
        [weak = WeakHost(host), root](const std::vector<Worktree>& read) {
            return worktreeItems(weak, root, read);
        });
}

}  // namespace tolva::app::git
