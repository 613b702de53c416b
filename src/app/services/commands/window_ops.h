#pragma once

#include <memory>

// Everything a command row does to a window beyond the window model itself,
// one group per part that does the work, each group an interface of its own
// defined beside its concern and implemented in the layer that owns the
// part. One record per window (`App::ops`), made with the window model
// (`ModelSlots::windowMade`) and given every group: a row reaches the group
// it needs, `opsOf(a).terminal->toggleTerminal()`.
//
//   group      interface                          implemented by
//   shell      commands/shell_ops.h               the program (native window, desktop)
//   settings   settings/settings_ops.h            the program
//   files      commands/file_ops.h                the program
//   text       commands/text_ops.h                `TextCommands` (services)
//   pickers    commands/picker_ops.h              the quick panel (ui/panel)
//   find       search/find_ops.h                  `search::SearchFindOps` (services)
//   sideBar    commands/side_bar_ops.h            the side bar (ui/sidebar)
//   project    project/project_ops.h              `project::ProjectCommands` (services)
//   terminal   commands/terminal_ops.h            the program's terminal dock side
//   previews   commands/preview_ops.h             the Markdown preview (ui/markdown)
//   git        git/branch_host.h (app/git's host) the program's git side
//   gitRows    commands/git_row_ops.h             `GitRows` (services) and the program
//   gitViews   git/git_view_ops.h                 the git views (ui/git_views)
//
// A window model without a program gets `noOps` (no_ops.h).
namespace tolva::app {

class FileOps;
class FindOps;
class GitRowOps;
class GitViewOps;
class PickerOps;
class PreviewOps;
class ProjectOps;
class SettingsOps;
class ShellOps;
class SideBarOps;
class TerminalOps;
class TextOps;
namespace git {
class BranchHost;
}  // namespace git

struct WindowOps {
    std::shared_ptr<ShellOps> shell;
    std::shared_ptr<SettingsOps> settings;
    std::shared_ptr<FileOps> files;
    std::shared_ptr<TextOps> text;
    std::shared_ptr<PickerOps> pickers;
    std::shared_ptr<FindOps> find;
    std::shared_ptr<SideBarOps> sideBar;
    std::shared_ptr<ProjectOps> project;
    std::shared_ptr<TerminalOps> terminal;
    std::shared_ptr<PreviewOps> previews;
    // The window's host for app/git's commands.
    std::shared_ptr<git::BranchHost> git;
    std::shared_ptr<GitRowOps> gitRows;
    std::shared_ptr<GitViewOps> gitViews;
};

struct App;

// The window's operations, which every window model has from the start
// (`ModelSlots::windowMade`).
WindowOps& opsOf(App& a);

}  // namespace tolva::app
