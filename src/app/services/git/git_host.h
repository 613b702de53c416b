#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/shell/background.h"

namespace tolva::app::git {

// Whether to go on with a command that loses something; `okLabel` names the
// command's button.
struct Confirmation {
    std::string message;
    std::string detail;
    std::string okLabel;
};

// That a command failed: what failed and git's or the system's words.
struct Failure {
    std::string title;
    std::string message;
    std::string detail;
};

// What the git commands of a window need from it. The window implements it;
// every method is called on the UI thread.
class GitHost {
public:
    virtual ~GitHost() = default;

    // Where background work of this window hands its continuations back.
    virtual platform::shell::Poster poster() const = 0;
    // The window's repository root; empty when it has none.
    virtual std::string root() const = 0;
    // Asks `question` in the window (git_views/git_boxes.h draws it);
    // `answer` gets whether the command's button was pressed, false when the
    // box ended without one.
    virtual void confirm(Confirmation question, std::move_only_function<void(bool)> answer) = 0;
    // Shows `failure` in the window; nothing waits for it.
    virtual void showFailure(Failure failure) = 0;
    // The error notice with `text`.
    virtual void notifyError(std::string_view text) = 0;
    // Refreshes the window's file tree.
    virtual void refreshFolders() = 0;
    // Every window reloads its documents changed on disk and their
    // change-gutter bases.
    virtual void reloadChangedAll() = 0;
    // Re-reads the repository state, which also refreshes the Changes tab and
    // the open staged and unstaged views of the current repository.
    virtual void readGit() = 0;
    // Loads again this window's worktree commit views ("staged", "unstaged")
    // whose root is `dir`.
    virtual void reloadWorktreeViews(const std::string& dir) = 0;
};

}  // namespace tolva::app::git
