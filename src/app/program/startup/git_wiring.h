#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/git/changes.h"
#include "app/services/git/repo.h"
#include "app/ui/git_views/changes_panel.h"
#include "app/ui/sidebar/side_bar.h"
#include "app/ui/window/window_view.h"

// A window's git side as start-up joins it: the repository state the window
// follows, its Changes tab, the side bar's git panel and title buttons, and
// the change-gutter bases of its documents. UI thread.
namespace tolva::app {

// One window's git state, and the slots the git views built elsewhere fill
// (each unset one builds or does nothing).
struct GitWindow {
    std::shared_ptr<git::RepoState> repo = std::make_shared<git::RepoState>();
    std::shared_ptr<git::Changes> changes = std::make_shared<git::Changes>();
    git::GitTab tab = git::GitTab::changes;
    // The git_tree_view setting as the panel flips it.
    bool treeView = false;
    // What the Changes tab draws with; its `showCommit` opens a commit view
    // (commit views fill it).
    git::ChangesEnv env;
    bool slotsFilled = false;
    // The status text of the remote command (push, pull, fetch) running for
    // the window; empty while none runs.
    std::string remote;

    // The History tab's content (history views).
    std::function<platform::ui::El(platform::ui::Context&)> historyView;
    // The history's part of a refresh: read it again when `shown` (the git
    // panel shows the History tab), else mark it stale (history views).
    std::function<void(bool shown)> refreshHistory;
    // The root of a commit view tab, none for other tabs (commit views).
    std::function<std::optional<std::string>(const Doc&)> commitRoot;
    // Loads the open "staged" and "unstaged" views of a root again (commit
    // views).
    std::function<void(const std::string& root)> reloadWorktreeViews;
};

// The folder whose repository `a` shows (`git::gitDir` over its project
// folders, the active tab's commit view root and the active path).
std::string gitDirOf(App& a, const GitWindow& g);

// Makes the state follow `gitDirOf` and reads it again; the refresh it runs
// reads the history (or marks it stale) and the worktree views.
void readGitOf(App& a, const std::shared_ptr<GitWindow>& g);

// Fills the slots of `g` that commit views answer: the Changes tab's
// `showCommit`, a tab's commit root and the worktree views' reload.
void wireCommitViews(GitWindow& g, const std::weak_ptr<App>& a);

// Fills the slots of `g` that the history views answer: the History tab's
// content and the history's part of a refresh.
void wireHistoryView(GitWindow& g, const std::weak_ptr<App>& a);

// Points the history, blame and comparison views at the commit views and
// at the git panel of the window `of` finds.
void wireGitViewSlots(Services& services, std::function<GitWindow*(App&)> of);

// The window's git side in its view: `syncGit` and the side bar's git slots
// (repository, panel, its read on showing, the worktree, branch and sync
// buttons). `g` lives as long as the window model.
void installGit(window::WindowSlots& slots, const std::shared_ptr<App>& a, window::WindowView& view,
                sidebar::SideBarSlots& sideBarSlots, const std::shared_ptr<GitWindow>& g);

// The git slots of `services`: the change-gutter bases after opening, reloading
// and saving, and the worktree views after a save. `of` finds a window's git
// side.
void wireGitSlots(Services& services, std::function<GitWindow*(const App&)> of);

}  // namespace tolva::app
