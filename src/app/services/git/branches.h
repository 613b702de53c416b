#pragma once

#include <map>
#include <string>
#include <vector>

// Readers of a repository's branches, stashes and worktrees. Any thread but
// the UI thread; a failing git command counts as an empty answer.
namespace tolva::app::git {

struct Branches {
    // Local branch names, newest commit first.
    std::vector<std::string> local;
    // Remote branches ("origin/topic"), newest first, each branch name once
    // and only when no local branch has it.
    std::vector<std::string> remote;
    // Local branch → the cleaned path of another worktree that has it
    // checked out.
    std::map<std::string, std::string> elsewhere;

    bool operator==(const Branches&) const = default;
};

struct Stash {
    // The reflog selector, such as "stash@{0}".
    std::string ref;
    std::string subject;

    bool operator==(const Stash&) const = default;
};

struct Worktree {
    // Cleaned.
    std::string path;
    // "main" for the first worktree listed, else the last element of `path`.
    std::string name;
    // The checked-out branch without "refs/heads/"; empty when detached.
    std::string branch;

    bool operator==(const Worktree&) const = default;
};

// The branches of the repository whose worktree is `root`.
Branches readBranches(const std::string& root);

// The stashes, newest first.
std::vector<Stash> readStashes(const std::string& root);

// The worktrees in git's order; a bare main repository is left out, so the
// first worktree kept is "main".
std::vector<Worktree> readWorktrees(const std::string& root);

}  // namespace tolva::app::git
