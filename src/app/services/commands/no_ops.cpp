/*
 * Assembles the operations of a window from two sorts of groups: stubs without state, and groups
 * that hold a weak pointer to the window and work on it. The git rows look up the host through the
 * window on each call, so they follow whatever host its operations hold.
 */
#include "app/services/commands/no_ops.h"

#include "app/services/commands/git_row_ops.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/side_bar_ops.h"
#include "app/services/commands/text_ops.h"
#include "app/services/project/project_ops.h"
#include "app/services/settings/settings_ops.h"

namespace tolva::app {
namespace {

class NoShell final : public ShellOps {
public:
    platform::shell::Poster poster() const override { return {}; }
    // The callback is dropped without being called, so code waiting for an answer never goes on.
    void askMessage(platform::ui::widgets::MessageBox,
                    std::move_only_function<void(int)>) override {}
    void notify(std::string_view) override {}
    void notifyError(std::string_view) override {}
    void copyText(std::string_view) override {}
    void revealInFolder(std::string_view) override {}
    void installCLI() override {}
};

class NoSettings final : public SettingsOps {
public:
    SettingValue setting(std::string_view) const override { return {}; }
    void changeSetting(std::string_view, SettingValue) override {}
    void showSettings() override {}
};

class NoSideBar final : public SideBarOps {
public:
    void showPanel(SidePanel) override {}
};

// Keeps the working rows of GitRows and stubs only uncommit, the one operation GitRows leaves
// abstract.
class NoUncommit final : public GitRows {
public:
    using GitRows::GitRows;
    void uncommit() override {}
};

}  // namespace

std::shared_ptr<WindowOps> noOps(App& a) {
    // The window must already be owned by a shared_ptr; otherwise this pointer is empty and the
    // git rows do nothing. Being weak, it doesn't keep the window alive.
    const std::weak_ptr<App> window = a.weak_from_this();
    return std::make_shared<WindowOps>(WindowOps{
        .shell = std::make_shared<NoShell>(),
        .settings = std::make_shared<NoSettings>(),
        .files = std::make_shared<NoFiles>(),
        .text = std::make_shared<TextCommands>(window),
        .pickers = std::make_shared<NoPickers>(),
        .find = std::make_shared<NoFind>(),
        .sideBar = std::make_shared<NoSideBar>(),
        .project = std::make_shared<project::ProjectCommands>(window),
        .terminal = std::make_shared<NoTerminal>(),
        .previews = std::make_shared<NoPreviews>(),
        .git = std::make_shared<NoGit>(window),
        .gitRows = std::make_shared<NoUncommit>(window),
        .gitViews = std::make_shared<NoGitViews>(),
    });
}

}  // namespace tolva::app
