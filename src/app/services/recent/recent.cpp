/*
 * Keeps the lists of recent files and folders, newest first, and builds the menu and the workspace
 * rows from them. Changes to the lists refresh the menu; added files and clearing are also passed
 * to the system's list in a task, once the application is ready. Menu clicks find a window and
 * then open a file, clear the lists or go through `switchProject`, which raises a window that
 * already has the project or opens it in a free or new one. Links to the rest of the application
 * are optional slots, tested before they are called.
 */
#include "app/services/recent/recent.h"

#include <algorithm>

#include "app/messages.h"
#include "app/services/fuzzy/item_scorers.h"
#include "app/services/fuzzy/rank.h"
#include "app/services/opening/open.h"
#include "app/services/project/project.h"
#include "app/services/slots/services.h"
#include "platform/shell/recent_documents.h"
#include "platform/sys/files.h"

namespace tolva::app {
namespace {

namespace widgets = platform::ui::widgets;
using platform::shell::RecentDocuments;

constexpr std::string_view kProjectExtension = ".rivoruv-project";

void refreshRecentMenu(Tolva& t) {
    if (const auto& refresh = t.services().recent.refreshMenu) refresh(t);
}

// The system's list behind the data folder.
std::shared_ptr<RecentDocuments> systemList(Tolva& t) {
    // Created on first use and then shared. Tasks hold their own pointer to it, so it outlives
    // whatever they still have to do.
    if (!t.systemRecent)
        t.systemRecent = std::make_shared<RecentDocuments>(t.dir + "/recent-documents.json");
    return t.systemRecent;
}

// Without the slot the task is dropped, not run in place.
void onTask(Tolva& t, std::function<void()> task) {
    if (const auto& start = t.services().recent.newTask) start(std::move(task));
}

// Rewrites `list` after a rename; whether any entry was rewritten.
bool renameIn(std::vector<std::string>& list, std::string_view from, std::string_view to,
              char separator) {
    bool rewritten = false;
    std::vector<std::string> out;
    for (std::string& e : list) {
        // The separator test keeps siblings out: renaming "/a/b" to "/x" turns "/a/b/c" into
        // "/x/c" but leaves "/a/bc" alone, whose next byte is "c".
        const bool below =
            e.size() > from.size() && e.starts_with(from) && e[from.size()] == separator;
        if (e == from || below) {
            e = std::string(to) + e.substr(from.size());
            rewritten = true;
        }
        // A rewritten entry can equal one already in the list. The one nearer the front stays, so
        // the order by recency holds.
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(std::move(e));
    }
    list = std::move(out);
    return rewritten;
}

// A menu item whose click acts in the window it came from (else the last
// focused one), bringing the windows back first when none is open.
widgets::MenuBarItem actionItem(Tolva& t, std::string label, std::function<void(App&)> action) {
    widgets::MenuBarItem item;
    item.label = std::move(label);
    // The menu can outlive the application object, so the click holds it weakly and does nothing
    // once it is gone.
    item.click = [weak = t.weak_from_this(),
                  action = std::move(action)](platform::ui::Window& from) {
        auto t = weak.lock();
        if (!t) return;
        const RecentSlots& slots = t->services().recent;
        // Has to come before the lookup, which could find no window to act in otherwise.
        if (t->wins.empty() && slots.reopenWindows) slots.reopenWindows(*t);
        auto target = t->at(slots.nativeOf ? slots.nativeOf(from) : nullptr);
        if (!target) return;
        // With the slot, the action is handed over for the target window; without it, it runs at
        // once.
        if (slots.postTo) return slots.postTo(*target, action);
        action(*target);
    };
    return item;
}

widgets::MenuBarItem separator() {
    widgets::MenuBarItem item;
    item.kind = widgets::ItemKind::Separator;
    return item;
}

}  // namespace

// Moves `path` to the front and reports whether the list changed. With a limit of 3, pushing "c"
// on a, b, c gives c, a, b, and pushing "d" then gives d, c, a. `path` must not refer to an
// element of `list`, because erasing shifts the elements while it is still needed.
bool pushRecent(std::vector<std::string>& list, const std::string& path, size_t limit) {
    if (!list.empty() && list.front() == path) return false;
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > limit) list.resize(limit);
    return true;
}

void addRecent(Tolva& t, const std::vector<std::string>& files,
               const std::vector<std::string>& folders) {
    bool changed = false;
    // Files are pushed one by one, so the last one given ends up first. `|=` does not
    // short-circuit, so each push runs even after `changed` is set.
    for (const auto& f : files)
        changed |= pushRecent(t.recent.Files, f, kRecentFiles);
    for (const auto& f : folders)
        changed |= pushRecent(t.recent.Folders, f, kRecentFolders);
    if (!changed) return;
    refreshRecentMenu(t);
    if (files.empty() || !t.ready) return;
    // The list pointer and the files are captured by value, since the task may run after this call
    // has returned.
    onTask(t, [list = systemList(t), files] {
        for (const auto& f : files)
            (void)list->add(f);
    });
}

void renameRecent(Tolva& t, std::string_view from, std::string_view to, char separator) {
    // Two separate variables, because joining the calls with `||` would skip the folders whenever
    // a file was rewritten.
    bool files = renameIn(t.recent.Files, from, to, separator);
    bool folders = renameIn(t.recent.Folders, from, to, separator);
    if (files || folders) refreshRecentMenu(t);
}

void clearRecent(Tolva& t) {
    t.recent.Files.clear();
    t.recent.Folders.clear();
    refreshRecentMenu(t);
    if (t.ready) onTask(t, [list = systemList(t)] { (void)list->clear(); });
}

widgets::MenuBarItem recentMenu(Tolva& t) {
    const RecentSlots& slots = t.services().recent;
    widgets::MenuBarItem menu;
    menu.label = MenuOpenRecent();
    widgets::MenuBarItem reopen;
    if (slots.menuItem) reopen = slots.menuItem(t, "reopen_last_file");
    // Set after the slot has filled the item, so this label wins; without the slot the item is
    // just the label.
    reopen.label = MenuReopenClosedFile();
    menu.submenu.push_back(std::move(reopen));
    menu.submenu.push_back(separator());
    for (const auto& f : t.recent.Files) {
        menu.submenu.push_back(actionItem(t, project::tildePath(f), [f](App& a) { open(a, {f}); }));
    }
    // Each group brings its own separator only when it has entries, so two separators never meet.
    if (!t.recent.Files.empty()) menu.submenu.push_back(separator());
    const size_t folders = std::min(t.recent.Folders.size(), kRecentMenuFolders);
    for (size_t i = 0; i < folders; ++i) {
        const std::string& f = t.recent.Folders[i];
        menu.submenu.push_back(
            actionItem(t, project::tildePath(f), [f](App& a) { switchProject(a, f); }));
    }
    if (folders > 0) menu.submenu.push_back(separator());
    menu.submenu.push_back(actionItem(t, MenuClearItems(), [](App& a) {
        if (auto t = a.tolva.lock()) clearRecent(*t);
    }));
    return menu;
}

std::vector<WorkspaceRow> workspaceRows(const RecentList& recent) {
    std::vector<WorkspaceRow> rows;
    rows.reserve(recent.Folders.size());
    for (const auto& path : recent.Folders) {
        std::string_view label = platform::sys::baseName(path);
        // "/w/app.rivoruv-project" is labelled "app"; a plain folder keeps its full base name.
        if (label.ends_with(kProjectExtension)) label.remove_suffix(kProjectExtension.size());
        rows.push_back({std::string(label), project::tildePath(path), path});
    }
    return rows;
}

std::vector<WorkspaceRow> rankWorkspaces(const std::vector<WorkspaceRow>& rows,
                                         std::string_view query) {
    return fuzzy::rankTop(rows, kWorkspaceRows, fuzzy::byName(query))
        .value_or(std::vector<WorkspaceRow>{});
}

// Runs in stages: look for a window that has the project, check the path on disk, read a project
// file, and only then choose a window.
void switchProject(App& w, const std::string& path) {
    auto t = w.tolva.lock();
    if (!t) return;
    const RecentSlots& slots = t->services().recent;
    auto fileOf = [&](const App& a) { return slots.projectFile ? slots.projectFile(a) : ""; };
    auto foldersOf = [&](const App& a) {
        return slots.projectFolders ? slots.projectFolders(a) : std::vector<std::string>{};
    };
    auto showError = [&](std::string title, std::string detail) {
        if (slots.showError) slots.showError(w, std::move(title), std::move(detail));
    };
    for (const auto& other : t->wins) {
        const auto folders = foldersOf(*other);
        // A window counts when `path` is its project file or exactly one of its folders; a folder
        // somewhere below one of them does not.
        if (fileOf(*other) != path &&
            std::find(folders.begin(), folders.end(), path) == folders.end()) {
            continue;
        }
        addRecent(*t, {}, {path});
        if (slots.raise) slots.raise(*other);
        return;
    }
    const auto info = platform::sys::examine(path);
    if (info.presence != platform::sys::Presence::present) {
        return showError(DialogUnableToOpen(platform::sys::baseName(path)), info.error);
    }
    std::function<void(App&)> useProject;
    // A project file is read before any window is opened, so an unreadable one shows its error and
    // leaves no empty window behind.
    if (!info.directory) {
        if (!slots.readProject) return;
        auto read = slots.readProject(path);
        if (!read) return showError(DialogUnableToOpenProject(), read.error().message);
        useProject = std::move(*read);
    }
    auto docs = w.allDocs();
    // The current window is reused only if it has no project file, no folders and no unsaved
    // document; otherwise its content stays and a new window is opened.
    const bool busy =
        !fileOf(w).empty() || !foldersOf(w).empty() ||
        std::any_of(docs.begin(), docs.end(), [](const auto& d) { return d->dirty(); });
    auto target = busy ? w.openWindow() : w.shared_from_this();
    if (!target) return;
    if (useProject) return useProject(*target);
    if (slots.addFolder) slots.addFolder(*target, path);
    addRecent(*t, {}, {path});
}

}  // namespace tolva::app
