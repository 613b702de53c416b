#pragma once

#include <memory>

// What one window holds beyond its model: the parts its view joins, each
// defined in its own layer and only named here. `App::parts`; every window
// model gets an empty one, the program and the parts' installers fill it
// when the native window is made, and the program lets go of it when the
// window closes, so nothing of a closed window stays reachable. UI thread.
namespace tolva::app {

struct GitWindow;
struct SettingsPrefs;
struct TerminalWindow;
namespace git {
class GitMarks;
class GitViews;
}  // namespace git
namespace panel {
struct WindowPanel;
}  // namespace panel
namespace project {
class ProjectHost;
}  // namespace project
namespace search {
class Search;
}  // namespace search
namespace sidebar {
class SideBar;
}  // namespace sidebar

struct WindowParts {
    // The side bar and its file tree (ui/sidebar).
    std::shared_ptr<sidebar::SideBar> sideBar;
    // The git marks of the file tree (ui/git_views/marks_window.h).
    std::shared_ptr<git::GitMarks> marks;
    // The blame gutters, comparisons and History tab (ui/git_views).
    std::shared_ptr<git::GitViews> gitViews;
    // The git panel's repository, changes and remote state (program).
    std::shared_ptr<GitWindow> git;
    // The find bar and find in files (services/search).
    std::shared_ptr<search::Search> search;
    // The quick panel (ui/panel), made on first use.
    std::shared_ptr<panel::WindowPanel> panel;
    // The window's project, made on first use (program).
    std::shared_ptr<project::ProjectHost> project;
    // The terminal dock (program).
    std::shared_ptr<TerminalWindow> terminal;
    // The settings dialog's state (ui/settings_dialog).
    std::shared_ptr<SettingsPrefs> prefs;
};

}  // namespace tolva::app
