#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/services/commands/file_ops.h"
#include "app/services/commands/picker_ops.h"
#include "app/services/commands/preview_ops.h"
#include "app/services/commands/terminal_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/git/git_view_ops.h"
#include "app/services/git/window_git_host.h"
#include "app/services/search/find_ops.h"

namespace tolva::app {

// The operations of a window model without a program (the model alone, as
// in tests): every group the program supplies does nothing or answers none,
// while the text commands, the project commands and the branch and remote
// rows act on `a` as they do in the program. `newTolva`
// gives every window these unless the caller's slots give it others.
std::shared_ptr<WindowOps> noOps(App& a);

// The groups that do nothing and answer none, which the test doubles
// (window_ops_testing.h) build on.

class NoFiles : public FileOps {
public:
    void promptOpen() override {}
    void promptAddFolder() override {}
    void reopenClosed() override {}
    void save(Doc&) override {}
    void saveAs(Doc&) override {}
    void saveAll() override {}
    void revert(Doc&) override {}
    void closeCurrent() override {}
    void runFileAction(Doc&, const FileAction&) override {}
};

class NoPickers : public PickerOps {
public:
    void showGoto(std::string_view) override {}
    void showCommandPalette() override {}
    void showSchemes() override {}
    void showSyntaxes() override {}
    void showWorkspaces() override {}
};

class NoFind : public FindOps {
public:
    void showFind(bool) override {}
    void showFindInFiles() override {}
    void stepResult(int) override {}
    void findStep(editor::Command) override {}
    void setFindQuery(std::string_view) override {}
};

class NoTerminal : public TerminalOps {
public:
    bool termPanelFocused() const override { return false; }
    bool termFocused() const override { return false; }
    bool terminalOpen() const override { return false; }
    bool terminalFindOpen() const override { return false; }
    int terminalCount() const override { return 0; }
    int terminalActive() const override { return -1; }
    void toggleTerminal() override {}
    void toggleBottomDock() override {}
    void newTerminal() override {}
    void closeTerminal() override {}
    void clearTerminal() override {}
    void toggleTerminalZoom() override {}
    void selectTerminal(int) override {}
    void showTerminalFind() override {}
    void terminalFindStep(int) override {}
};

class NoPreviews : public PreviewOps {
public:
    bool markdown(const Doc&) const override { return false; }
    void openPreview(Doc&, bool) override {}
};

// No repository: every git row ends at the "No Git Repository" notice.
class NoGit : public git::WindowGitHost {
public:
    using WindowGitHost::WindowGitHost;
    platform::shell::Poster poster() const override { return {}; }
    std::string root() const override { return {}; }
    void confirm(git::Confirmation, std::move_only_function<void(bool)>) override {}
    void showFailure(git::Failure) override {}
    void refreshFolders() override {}
    void reloadChangedAll() override {}
    void readGit() override {}
    void reloadWorktreeViews(const std::string&) override {}
    git::GitRepo repo() const override { return {}; }
    std::shared_ptr<project::ProjectHost> projectHost() const override { return {}; }
    std::optional<std::string> commitRoot(const Doc&) const override { return std::nullopt; }
    void openPanel(git::Panel) override {}
    std::string remoteStatus() const override { return {}; }
    void setRemoteStatus(std::string) override {}
};

class NoGitViews : public GitViewOps {
public:
    bool tracked(std::string_view) const override { return false; }
    bool blameable() const override { return false; }
    bool linkable() const override { return false; }
    void fileHistory(std::string_view) override {}
    void toggleBlame() override {}
    void permalink(Doc&, bool) override {}
    void showCompare(Doc&) override {}
    void compareClipboard(Doc&) override {}
    void showUnsavedChanges(Doc&) override {}
    void diffRun(Doc&, editor::Command) override {}
};

}  // namespace tolva::app
