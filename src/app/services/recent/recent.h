#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/workspace/application.h"
#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/recent_list.h"
#include "app/model/workspace/window.h"
#include "base/threads.h"
#include "platform/ui/widgets/menu_bar.h"

// The recent files and folders: two most-recent-first lists of exact paths
// (`Tolva::recent`), the "Open Recent" submenu built from them, the rows of
// the switch-project panel, and the system's list of recent documents,
// which receives opened files and is never read back. UI thread.
namespace tolva::app {

inline constexpr size_t kRecentFiles = 8;
inline constexpr size_t kRecentFolders = 30;
// Folders the submenu lists; the panel lists them all.
inline constexpr size_t kRecentMenuFolders = 8;

// What the recent lists ask of the rest of the program; unset ones do
// nothing (an unset `postTo` runs the action at once).
struct RecentSlots {
    // Rebuilds and installs the menu bar.
    std::function<void(Tolva&)> refreshMenu;
    // The menu item of a command with its key equivalent.
    std::function<platform::ui::widgets::MenuBarItem(Tolva&, std::string_view command)> menuItem;
    // Brings the windows back when none is open.
    std::function<void(Tolva&)> reopenWindows;
    // The window model of the native window a menu click came from.
    std::function<const NativeWindow*(platform::ui::Window&)> nativeOf;
    // Runs `action` on the window's UI thread, then repaints it.
    std::function<void(App&, std::function<void(App&)> action)> postTo;
    // Switching projects: a window's project file (empty for none) and
    // folders; bringing a window to the front, restored, on the platform's
    // main thread; reading a project file into the step that loads it into a
    // window (and puts it first in the recent folders); adding a folder to a
    // window's project; an error box from a new task.
    std::function<std::string(const App&)> projectFile;
    std::function<std::vector<std::string>(const App&)> projectFolders;
    std::function<void(App&)> raise;
    std::function<Result<std::function<void(App&)>>(const std::string& path)> readProject;
    std::function<void(App&, const std::string& folder)> addFolder;
    std::function<void(App&, std::string title, std::string detail)> showError;
    // Starts a task off the UI thread; by default a thread of the program's
    // group.
    std::function<void(std::function<void()>)> newTask = [](std::function<void()> task) {
        programThreads().start(std::move(task));
    };
};

// Puts `path` first in `list`, removing its other occurrences and cutting
// the list to `limit`; false (nothing changed) when it already was first.
bool pushRecent(std::vector<std::string>& list, const std::string& path, size_t limit);

// Moves `files` and `folders`, each in the order given (the last ends up
// first), to the front of their lists. When a list changed, the menu is
// rebuilt; files go to the system's list too once the platform is ready.
void addRecent(Tolva& t, const std::vector<std::string>& files,
               const std::vector<std::string>& folders);

// After `from` was renamed `to`: every entry that is `from`, or lies below it
// (`from` followed by `separator`), is rewritten, and only the first
// occurrence of each entry stays. The menu is rebuilt when anything was
// rewritten.
void renameRecent(Tolva& t, std::string_view from, std::string_view to, char separator = '/');

// Empties both lists, rebuilds the menu and, once the platform is ready,
// clears the system's list.
void clearRecent(Tolva& t);

// The "Open Recent" submenu: Reopen Closed File, then every file, then the
// first kRecentMenuFolders folders, each group after a separator, labelled
// with "~" for the home folder, and Clear Items.
platform::ui::widgets::MenuBarItem recentMenu(Tolva& t);

// One row of the switch-project panel.
struct WorkspaceRow {
    std::string label;   // the last element, without ".rivoruv-project"
    std::string detail;  // the path, with "~" for the home folder
    std::string path;
};

// The panel's rows, one per recent folder in order.
std::vector<WorkspaceRow> workspaceRows(const RecentList& recent);

// The rows the panel lists for `query`: the best kWorkspaceRows by the
// panel's name scorer (label, then detail), best first.
inline constexpr int kWorkspaceRows = 100;
std::vector<WorkspaceRow> rankWorkspaces(const std::vector<WorkspaceRow>& rows,
                                         std::string_view query);

// Opens the folder or project file `path` chosen in `w`: a window already
// showing it comes to the front; otherwise it opens in `w` when `w` has no
// project and no modified document, else in a new window beside it. A path
// that cannot be examined or a project that cannot be read shows an error
// and stays in the list.
void switchProject(App& w, const std::string& path);

}  // namespace tolva::app
