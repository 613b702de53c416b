#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/services/git/changes.h"
#include "app/services/git/git_host.h"
#include "app/ui/git_views/changes_panel.h"
#include "platform/ui/widgets/menu.h"

// Staging, unstaging and discarding files from the Changes tab. Every
// repository-changing command goes through `gitRunIn`, so it holds the
// repository lock, reports a failure's first line and refreshes. UI thread.
namespace tolva::app::git {

// What the git actions of a window's Changes tab work on: the window, and
// the tab, held by continuations weakly.
struct GitPanel {
    std::shared_ptr<GitHost> host;
    std::shared_ptr<Changes> changes;
};

// Stages (`add`) or unstages (`reset -q`) `list` in the window's
// repository, the paths read literally from standard input, a rename's old
// path beside its new one. An empty list does nothing.
void stageFiles(const GitPanel& p, const std::vector<GitChange>& list, bool unstage);

// The Space key of the list: unstages the chosen staged changes when the
// current row is a staged one; on a conflict row stages the chosen
// conflicts; else stages the chosen unstaged changes.
void stageChosen(const GitPanel& p);

// The stage checkbox of a row over `scope` (a section's header, a folder or
// a file), checked in the staged section; a click stages or unstages what
// the scope covers at that moment. The conflicts header carries none.
platform::ui::El stageBox(platform::ui::Context& c, const GitPanel& p, const StageScope& scope);

// Fills the context menu of a file or folder row from the selection:
// Stage, Unstage, a separator and "Discard Changes".
void changeMenu(platform::ui::widgets::Menu& menu, const GitPanel& p);

// Asks whether to discard `list`, then `discardFiles` in the tab's
// repository.
void confirmDiscard(const GitPanel& p, std::vector<GitChange> list);

// Discards `list` in `root`: intent-to-add files are un-added, new files go
// to the trash one by one (stopping at the first that cannot), and the rest
// is restored from the index, which runs even after a trash failure.
void discardFiles(const GitPanel& p, std::string root, const std::vector<GitChange>& list);

}  // namespace tolva::app::git
