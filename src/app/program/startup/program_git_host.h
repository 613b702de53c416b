#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/services/commands/git_row_ops.h"
#include "app/services/git/window_git_host.h"

namespace tolva::app {

class Program;
struct GitWindow;

// The window as app/git's host: the repository state its git side follows,
// its questions as message boxes, its project and quick panel; none or
// nothing before the window has its git side or once it has gone.
class ProgramGitHost final : public git::WindowGitHost {
public:
    ProgramGitHost(Program& program, std::weak_ptr<App> window)
        : WindowGitHost(std::move(window)), program_(program) {}

    // --- git::GitHost ---
    platform::shell::Poster poster() const override;
    std::string root() const override;
    // In the window's message boxes (git_views/git_boxes.h).
    void confirm(git::Confirmation question, std::move_only_function<void(bool)> answer) override;
    void showFailure(git::Failure failure) override;
    void refreshFolders() override;
    void reloadChangedAll() override;
    void readGit() override;
    void reloadWorktreeViews(const std::string& dir) override;

    // --- git::BranchHost ---
    git::GitRepo repo() const override;
    std::shared_ptr<project::ProjectHost> projectHost() const override;
    std::optional<std::string> commitRoot(const Doc& d) const override;
    void openPanel(git::Panel panel) override;
    // The window's git side keeps it.
    std::string remoteStatus() const override;
    void setRemoteStatus(std::string text) override;

private:
    GitWindow* git() const;

    Program& program_;
};

// The git rows of a window, uncommit on its git panel's changes.
class ProgramGitRows final : public GitRows {
public:
    using GitRows::GitRows;
    void uncommit() override;
};

}  // namespace tolva::app
