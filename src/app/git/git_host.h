#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/shell/background.h"
#include "platform/ui/widgets/dialog.h"

namespace tolva::app::git {

// What the git commands of a window need from it. The window implements it;
// every method is called on the UI thread.
class GitHost {
public:
    virtual ~GitHost() = default;

    // Where background work of this window hands its continuations back.
    virtual platform::shell::Poster poster() const = 0;
    // The window's repository root; empty when it has none.
    virtual std::string root() const = 0;
    // Shows an in-window message box; `answer` gets the pressed button's
    // index, or -1 when the box ended without one.
    virtual void askMessage(platform::ui::widgets::MessageBox box,
                            std::move_only_function<void(int)> answer) = 0;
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
