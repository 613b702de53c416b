/*
 * Builds the record of operation groups through which commands reach one window. The groups share
 * a weak pointer to the window, so none of them keeps it alive. Only the shell, settings and git
 * groups also get the program, for what lies outside the window.
 */
#include "app/program/startup/program_ops.h"

#include "app/program/startup/program_file_ops.h"
#include "app/program/startup/program_git_host.h"
#include "app/program/startup/program_settings_ops.h"
#include "app/program/startup/program_shell_ops.h"
#include "app/program/startup/program_terminal_ops.h"
#include "app/services/commands/text_ops.h"
#include "app/services/project/project_ops.h"
#include "app/services/search/find_ops.h"
#include "app/ui/git_views/view_ops.h"
#include "app/ui/markdown/preview_ops.h"
#include "app/ui/panel/picker_ops.h"
#include "app/ui/sidebar/side_bar_ops.h"

namespace tolva::app {

std::shared_ptr<WindowOps> programOps(Program& program, App& a) {
    // The window must already be owned by a `shared_ptr`: called from its constructor, this would
    // give an empty pointer and every group would act as if the window had gone.
    const std::weak_ptr<App> window = a.weak_from_this();
    // Designated initializers must follow the order in which `WindowOps` declares its members.
    return std::make_shared<WindowOps>(WindowOps{
        .shell = std::make_shared<ProgramShellOps>(program, window),
        .settings = std::make_shared<ProgramSettingsOps>(program, window),
        .files = std::make_shared<ProgramFileOps>(window),
        .text = std::make_shared<TextCommands>(window),
        .pickers = std::make_shared<panel::QuickPanelPickers>(window),
        .find = std::make_shared<search::SearchFindOps>(window),
        .sideBar = std::make_shared<sidebar::SideBarPanels>(window),
        .project = std::make_shared<project::ProjectCommands>(window),
        .terminal = std::make_shared<ProgramTerminalOps>(window),
        .previews = std::make_shared<markdown::PreviewTabs>(window),
        .git = std::make_shared<ProgramGitHost>(program, window),
        .gitRows = std::make_shared<ProgramGitRows>(window),
        .gitViews = std::make_shared<git::WindowGitViews>(window),
    });
}

}  // namespace tolva::app
