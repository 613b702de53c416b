#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/git/marks.h"
#include "app/services/project/folders.h"
#include "app/ui/sidebar/drag_table.h"
#include "app/ui/sidebar/tree_rows.h"
#include "app/ui/window/window_view.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

// The side bar: the left column of a window with its title band, the files
// panel (the project tree on a virtual list, drag and drop, inline creation,
// the item menus) or the git panel, the drop zone of a window without
// folders, and the panel toggles of the status bar. Built every frame on the
// UI thread from the window's model.
//
//   side bar, title band, empty state, toggles, panels .. side_bar.cpp
//   the tree list, its rows and the creation row ...... files_tree.cpp
//   the flattened rows and their cache ................. tree_rows.cpp
//   the toggles' and title buttons' drawings ........... icons.cpp
namespace tolva::app::sidebar {

namespace ui = platform::ui;

// What the side bar draws of parts built elsewhere. Unset ones answer
// "nothing": an empty icon box, no git mark, no repository, no title
// buttons, no terminal toggle.
struct SideBarSlots {
    // The icon of a tree row (a folder's for its open state) drawn at `size`
    // in `tint`, and the icon's own colour when it has one.
    std::function<ui::El(std::string_view path, bool isDir, bool open, float size, ui::Color tint)>
        iconView;
    std::function<std::optional<ui::Color>(std::string_view path, bool isDir)> iconColor;
    // The git mark of a path and the scheme's tint of a mark other than
    // none and ignored.
    std::function<git::GitMark(std::string_view path)> mark;
    std::function<ui::Color(git::GitMark mark)> tint;
    // The folders the git marks were read for; unset: they never differ.
    std::function<std::vector<std::string>()> markFolders;
    // The window's repository, and the git panel below the title band (tabs,
    // then Changes or History, read when stale).
    std::function<bool()> hasRepository;
    std::function<ui::El(ui::Context&)> gitPanel;
    // Showing the git panel: the History tab read or marked stale, the
    // changes read.
    std::function<void()> readGitPanel;
    // The worktree, branch and sync buttons of the title band, for a window
    // with a repository; built with `gitButton`.
    std::function<void(ui::Context&, ui::El row)> titleButtons;
    // The terminal toggle after the panel toggles.
    std::function<ui::El(ui::Context&)> terminalButton;
    // The title bar's left inset.
    std::function<float()> titleInset;
};

// One window's side bar: its row cache, drag table and drop highlight.
class SideBar {
public:
    SideBar(std::weak_ptr<App> app, window::WindowView& view, SideBarSlots slots);
    SideBar(const SideBar&) = delete;
    SideBar& operator=(const SideBar&) = delete;

    // The whole column.
    ui::El build(ui::Context& c);
    // The row of panel toggles for the status bar.
    ui::El panelButtons(ui::Context& c);
    // Switches the panel (the git panel read first) and saves `side_bar`.
    void showPanel(SidePanel p);

    // The rows as built last.
    const TreeCache& cache() const { return cache_; }
    // The path the tree scrolls to when it next draws.
    void reveal(std::string path) { revealPath_ = std::move(path); }
    // The listing slot; tests count the folders read through it.
    using Lister = std::function<const std::vector<project::DirItem>&(project::ProjectHost&,
                                                                      const std::string& folder)>;
    void setLister(Lister list);
    SideBarSlots& slots() { return slots_; }

    // --- parts, public for the tests ---
    ui::El title(ui::Context& c);
    ui::El empty(ui::Context& c);
    ui::El filesTree(ui::Context& c, const Doc* active);
    ui::El panelButton(ui::Context& c, SidePanel panel, ui::El icon, std::string_view label,
                       std::string_view id);

private:
    struct Frame;
    ui::El gitBody(ui::Context& c);
    ui::El treeRow(ui::Context& c, const Frame& f, const TreeRowItem& row, bool active);
    ui::El treeInput(ui::Context& c, const Frame& f, const TreeRowItem& row);
    void dropTarget(ui::Context& c, ui::El el, ui::Key row, const std::string& folder);
    void treeSource(ui::Context& c, ui::El el, const std::string& path);
    // The patterns in force for the tree.
    const TreePatterns& patterns(project::ProjectHost& host);

    std::weak_ptr<App> app_;
    window::WindowView& view_;
    SideBarSlots slots_;
    TreeCache cache_;
    project::ExcludeSettings settings_;
    TreePatterns patterns_;
    bool patternsMade_ = false;
    DragTable drags_;
    std::string revealPath_;
    // The key of the row a tree drag that may drop there hovers, or 0.
    uint64_t dropHover_ = 0;
    // What the creation row asked for in the last build.
    enum class AfterCreate { none, finish, cancel } after_ = AfterCreate::none;
    Lister list_;
};

// The window's side bar, or none.
std::shared_ptr<SideBar> sideBarOf(const App& a);

// `showPanel` of the window's side bar; without one, the panel is switched
// and `side_bar` saved all the same.
void showPanel(App& a, SidePanel p);

// Makes the side bar of `a`, the window's part, and fills the window's
// side-bar slot.
std::shared_ptr<SideBar> installSideBar(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                                        window::WindowView& view, SideBarSlots sideBarSlots = {});

// Points revealing a file and opening a folder in the tree at the window's
// side bar: start-up binds them once for every window.
void wireSideBar(Services& services);

// A title-band button keyed by its tooltip (the sync button uses it too).
ui::El gitButton(ui::Context& c, const theme::Chrome& chrome, ui::El icon, std::string_view label,
                 std::string_view tooltip, ui::ActionFn action);

}  // namespace tolva::app::sidebar
