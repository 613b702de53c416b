#pragma once

#include "app/services/git/history.h"
#include "app/ui/git_views/changes_panel.h"

// The git panel's History tab as drawn: the file bar of a file history and
// the virtual list of commits. UI thread; per frame.
namespace tolva::app::git {

// What the tab does besides drawing: open a row's commit, leave the file
// history. The window's part fills them (history_install.cpp).
struct HistoryActions {
    // The commit the focused group's active tab shows; empty when it is no
    // commit view.
    std::string selected;
    // Opens the commit at `index` of the history.
    std::function<void(size_t index)> open = [](size_t) {};
    // Shows the whole repository's history again.
    std::function<void()> showAll = [] {};
};

// The file bar (with a file), then the list keyed "history", one row per
// commit keyed by its hash: the subject, then the avatar and "author · ago
// · short hash". `now` is the wall-clock time in seconds, taken once.
platform::ui::El historyList(platform::ui::Context& c, History& h, const ChangesEnv& env,
                             const HistoryActions& act, int64_t now);

// The file history's bar: the file's icon, name and folder, and "Show All
// Commits".
platform::ui::El fileHistoryBar(platform::ui::Context& c, const History& h, const ChangesEnv& env,
                                const HistoryActions& act);

}  // namespace tolva::app::git
