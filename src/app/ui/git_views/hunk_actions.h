#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/model/theme/scheme.h"
#include "app/services/git/git_host.h"
#include "diff/patch.h"
#include "platform/ui/window.h"

// Staging, unstaging and discarding one hunk of a worktree view: a patch of
// just that hunk piped to `git apply` through `gitRunIn`, which refreshes
// the views afterwards. UI thread.
namespace tolva::app::git {

// Stages `hunk` of `path` in `root`, or unstages it when `reverse`; the
// worktree is untouched.
void stageHunkIn(const std::shared_ptr<GitHost>& host, std::string root, std::string_view path,
                 bool reverse, const diff::PatchHunk& hunk);

// Takes `hunk`'s changes out of the file in the worktree.
void discardHunkIn(const std::shared_ptr<GitHost>& host, std::string root, std::string_view path,
                   const diff::PatchHunk& hunk);

// What a hunk row needs of its worktree view and file, until the commit
// view offers them.
struct HunkFile {
    std::string root;     // the view's repository
    bool staged = false;  // the "staged" view; else the "unstaged" one
    std::string path;     // the file's (new) path in the repository
    // The file's hunk at an index as the view holds it at the moment of the
    // call; null when it holds no such hunk.
    std::function<const diff::PatchHunk*(size_t index)> hunkAt;
};

// The row of actions above hunk `index` of `file`: Discard (the unstaged
// view only, after asking) and Stage, or Unstage in the staged view, at
// the right end.
platform::ui::El hunkRow(platform::ui::Context& c, const std::shared_ptr<GitHost>& host,
                         const theme::Chrome& chrome, const HunkFile& file, size_t index);

}  // namespace tolva::app::git
