#pragma once

#include <memory>
#include <string>

#include "app/services/git/branch_host.h"

namespace tolva::app::git {

// Makes the worktree at `path` the window's project: the folders' watches
// stop, a new project (next generation, laid out without transitions) holds
// `path` alone. An active commit view of another root gives way to the most
// recently used document of `path` (a commit view of it, or a file in it),
// else to a new empty document. Then the repository state is read again. UI
// thread.
void switchWorktree(const std::shared_ptr<BranchHost>& host, const std::string& path);

}  // namespace tolva::app::git
