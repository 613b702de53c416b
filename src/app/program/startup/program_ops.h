#pragma once

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/commands/window_ops.h"

// The program's operations on one window: what the command rows do beyond
// the window model, each group reaching the part that owns it.
namespace tolva::app {

class Program;
struct GitWindow;
struct WindowParts;

class ProgramOps : public WindowOps {
public:
    explicit ProgramOps(Program& program) : program_(program) {}

    void askMessage(platform::ui::widgets::MessageBox box,
                    std::move_only_function<void(int)> answer) override;

    // --- git::GitHost ---
    platform::shell::Poster poster() const override;
    // In the window's message boxes (git_views/git_boxes.h; program_ops_git.cpp).
    void confirm(git::Confirmation question, std::move_only_function<void(bool)> answer) override;
    void showFailure(git::Failure failure) override;
    void refreshFolders() override;
    void reloadChangedAll() override;
    std::shared_ptr<project::ProjectHost> projectHost() const override;
    std::string root() const override;
    void readGit() override;
    void reloadWorktreeViews(const std::string& dir) override;

    // --- git::BranchHost and the git rows (program_ops_git.cpp) ---
    git::GitRepo repo() const override;
    std::optional<std::string> commitRoot(const Doc& d) const override;
    // The window's git side keeps it.
    std::string remoteStatus() const override;
    void setRemoteStatus(std::string text) override;
    void uncommit() override;

    // --- settings ---
    SettingValue setting(std::string_view key) const override;
    void changeSetting(std::string_view key, SettingValue value) override;
    void showSettings() override;

    // --- files ---
    void promptOpen() override;
    void promptAddFolder() override;
    void reopenClosed() override;
    void showWorkspaces() override;
    void save(Doc& d) override;
    void saveAs(Doc& d) override;
    void saveAll() override;
    void closeCurrent() override;
    void revealInFolder(std::string_view path) override;
    void copyText(std::string_view text) override;
    void installCLI() override;
    void runFileAction(Doc& d, const FileAction& action) override;

    // --- find ---
    void showFind(bool replace) override;
    void showFindInFiles() override;
    void stepResult(int delta) override;
    void findStep(editor::Command c) override;
    void setFindQuery(std::string_view query) override;

    // --- side bar, project ---
    void showPanel(SidePanel panel) override;
    std::vector<std::string> folders() const override;
    void refreshProjectFolders() override;

    // --- previews ---
    bool markdown(const Doc& d) const override;
    void openPreview(Doc& d, bool toTheSide) override;

    // --- git views ---
    bool linkable() const override;
    void permalink(Doc& d, bool open) override;
    // --- terminal dock (program_ops_terminal.cpp) ---
    bool termPanelFocused() const override;
    bool termFocused() const override;
    bool terminalOpen() const override;
    bool terminalFindOpen() const override;
    int terminalCount() const override;
    int terminalActive() const override;
    void toggleTerminal() override;
    void toggleBottomDock() override;
    void newTerminal() override;
    void closeTerminal() override;
    void clearTerminal() override;
    void toggleTerminalZoom() override;
    void selectTerminal(int index) override;
    void showTerminalFind() override;
    void terminalFindStep(int delta) override;
    // --- comparisons, history, blame: the window's git views ---
    bool tracked(std::string_view path) const override;
    bool blameable() const override;
    void fileHistory(std::string_view path) override;
    void toggleBlame() override;
    void showCompare(Doc& d) override;
    void compareClipboard(Doc& d) override;
    void showUnsavedChanges(Doc& d) override;
    void diffRun(Doc& d, editor::Command c) override;

private:
    // The window's parts (app/model/workspace/window_parts.h); none once
    // the window has closed.
    WindowParts* parts() const;
    // The window's git side; none before its view is made and once the
    // window has closed.
    GitWindow* git() const;

    Program& program_;
};

}  // namespace tolva::app
