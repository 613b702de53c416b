#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/shell/background.h"

// Which repository a window shows and what state it is in.
namespace tolva::app::git {

// A window's repository state; all fields are replaced together. The empty
// record means no repository is known yet.
struct GitRepo {
    // The folder this state was read for.
    std::string dir;
    // The repository's top-level folder, cleaned; empty when `dir` lies in no
    // work tree or git failed.
    std::string root;
    // "main" for the main worktree, else the last element of `root`.
    std::string tree;
    // The current branch's short name; the abbreviated commit name when HEAD
    // is detached; empty when neither can be read.
    std::string branch;
    // Commits on HEAD that its upstream lacks, and the other way round; 0
    // without an upstream.
    int64_t ahead = 0;
    int64_t behind = 0;
    // Raised whenever a read starts or the folder changes; a read's result is
    // applied only while it is current.
    uint64_t gen = 0;

    bool operator==(const GitRepo&) const = default;
};

// How `readRepo` runs one git command in a folder (tests put a double here).
using GitCall =
    std::function<Result<std::string>(std::string_view dir, std::vector<std::string> args)>;

// `runGit` as a `GitCall`.
GitCall runGitCall();

// The state of the repository holding `dir`, read with three git commands
// run at once (and a fourth for a detached HEAD); `gen` stays 0. A top-level
// answer of other than three lines means no repository. Any thread but the UI
// thread.
GitRepo readRepo(const std::string& dir, const GitCall& git = runGitCall());

// The folder whose repository a window shows: the root of the active commit
// view when there is one; else empty without folders, the folder when there
// is one; else the longest folder equal to the active document's path or
// prefixing it with "/" (bytewise; the first of equally long ones), else the
// first folder.
std::string gitDir(const std::vector<std::string>& folders,
                   const std::optional<std::string>& commitRoot, std::string_view activePath);

// A window's repository state and how it reads it. UI thread.
struct RepoState {
    GitRepo git;
    // Reads one folder's state in the background (a double in tests).
    std::function<GitRepo(const std::string&)> read = [](const std::string& dir) {
        return readRepo(dir);
    };
};

// Makes `state` follow the folder `dir` (`gitDir` of the window) and reads it
// again in the background. A new folder empties the record at once. When the
// repository is already known `refreshViews` runs now, before the read;
// otherwise it runs after a result that is still current arrives (and also
// when that result names another root). Results of older reads are dropped.
// `state` is held weakly; `refreshViews` must stay safe to call for as long
// as `state` lives.
void readGit(const std::shared_ptr<RepoState>& state, const std::string& dir,
             const platform::shell::Poster& poster, std::function<void()> refreshViews);

}  // namespace tolva::app::git
