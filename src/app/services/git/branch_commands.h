#pragma once

#include <memory>
#include <string>

#include "app/services/git/branch_host.h"

// The branch, stash and worktree pickers and the branch prompts of a window.
// UI thread. Each captures the window's root and current branch when it
// opens and acts on those values; reads run in the background, changes
// through `gitRunIn` (deletion under the repository lock, without the
// refresh). Picks and continuations hold the host weakly.
namespace tolva::app::git {

// "Switch Branch or Apply Stash": local branches (the current one marked and
// not choosable; one checked out in another worktree moves the window
// there), remote branches to track, stashes to apply.
void showBranches(const std::shared_ptr<BranchHost>& host);

// "Branch Name:", then `switch -c` with the trimmed name; empty does nothing.
void promptCreateBranch(const std::shared_ptr<BranchHost>& host);

// "New Name:" holding the current branch, then `branch -m`; an empty or
// unchanged name does nothing.
void promptRenameBranch(const std::shared_ptr<BranchHost>& host);

// "Delete Branch": every local branch but the current one; one checked out in
// another worktree cannot be chosen; a choice asks before `deleteBranch`.
void showDeleteBranch(const std::shared_ptr<BranchHost>& host);

// Deletes the local branch `name` of `root` under its lock; git's answer as a
// notice. An unmerged branch refused without `force` asks once more and then
// deletes with force. Nothing is refreshed.
void deleteBranch(const std::shared_ptr<BranchHost>& host, std::string root, std::string name,
                  bool force);

// "Switch Worktree": every worktree of the repository; the window's own
// cannot be chosen.
void showWorktrees(const std::shared_ptr<BranchHost>& host);

}  // namespace tolva::app::git
