#pragma once

#include "app/commands/window_ops.h"

// The program's operations on one window: what the command rows do beyond
// the window model, each group reaching the part that owns it.
namespace tolva::app {

class Program;

class ProgramOps : public WindowOps {
public:
    explicit ProgramOps(Program& program) : program_(program) {}

    // --- git::GitHost ---
    platform::shell::Poster poster() const override;
    void askMessage(platform::ui::widgets::MessageBox box,
                    std::move_only_function<void(int)> answer) override;
    void refreshFolders() override;
    void reloadChangedAll() override;
    std::shared_ptr<project::ProjectHost> projectHost() const override;

    // --- settings ---
    SettingValue setting(std::string_view key) const override;
    void changeSetting(std::string_view key, SettingValue value) override;
    void showSettings() override;

    // --- files ---
    void promptOpen() override;
    void promptAddFolder() override;
    void reopenClosed() override;
    void save(Doc& d) override;
    void saveAs(Doc& d) override;
    void saveAll() override;
    void closeCurrent() override;
    void revealInFolder(std::string_view path) override;
    void copyText(std::string_view text) override;
    void installCLI() override;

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
    Program& program_;
};

}  // namespace tolva::app
