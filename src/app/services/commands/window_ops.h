#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/model/settings/by_key.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/files/file_commands.h"
#include "app/services/git/branch_host.h"
#include "editor/edit/commands.h"
#include "platform/ui/widgets/dialog.h"

// Everything a command row does to a window beyond the window model itself.
// One object per window (`App::ops`); each part of the program that owns a
// group of operations implements them in the window's adapter. What the
// program supplies is pure, so the program's set (`ProgramOps`) has to define
// every operation a row reaches; only the text commands' group and the
// document and window ones acting on `window` have working defaults
// (window_ops.cpp). `NoOps` is the set of a window model without a program.
// A `Doc&` argument is the window's document at the moment the row runs and
// is valid only during the call; work that outlives it holds a weak_ptr.
//
// Wiring, group by group (the part that fills it in the adapter):
//   file encoding, line ending, indentation rows ... files (`runFileAction`)
//   open, reopen closed, save, save as, save all ... opening and saving
//   close current, workspaces ...................... tab closing, start-up
//   revert, close others, reveal, font setters,
//     case spans, swap case, blank lines, JSON ..... text commands
//   terminal focus flags, terminal operations,
//     dock state ................................... the terminal dock
//   install the launcher ........................... start-up
//   notices (`notifyError`) ........................ notices
//   go to, palette, scheme and syntax pickers ...... the pickers
//   settings dialog, settings values ............... settings
//   previews ....................................... Markdown preview
//   folders, side panels ........................... project and side bar
//   project files, rename, delete, new file/folder . file operations
//   find, find in files, the find query ............ find
//   comparison editing (`diffRun`) ................. comparisons
//   repository root and git operations ............. git
//   comparisons, history, blame, permalinks ........ git views
namespace tolva::app {

// A setting's value as the rows read and write it.
using SettingValue = SettingByKey;

class WindowOps : public git::BranchHost {
public:
    // The window this set serves (`installOps` sets it); none leaves revert,
    // closing other tabs and revealing in the side bar doing nothing.
    std::weak_ptr<App> window;

    // Shows an in-window message box; `answer` gets the pressed button's
    // index, or -1 when the box ended without one.
    virtual void askMessage(platform::ui::widgets::MessageBox,
                            std::move_only_function<void(int)>) = 0;

    // --- git::GitHost (the repository root, questions, notices, refreshes) ---
    platform::shell::Poster poster() const override = 0;
    std::string root() const override = 0;
    void confirm(git::Confirmation, std::move_only_function<void(bool)>) override = 0;
    void showFailure(git::Failure) override = 0;
    // Notices go to the window's status bar.
    void notifyError(std::string_view text) override;
    void refreshFolders() override = 0;
    void reloadChangedAll() override = 0;
    void readGit() override = 0;
    void reloadWorktreeViews(const std::string&) override = 0;

    // --- git::BranchHost (repository state, quick panel, the project) ---
    git::GitRepo repo() const override = 0;
    std::shared_ptr<App> app() const override { return window.lock(); }
    std::shared_ptr<project::ProjectHost> projectHost() const override = 0;
    std::optional<std::string> commitRoot(const Doc&) const override = 0;
    // Opens the picker or prompt in the window's quick panel.
    void openPanel(git::Panel panel) override;
    void notify(std::string_view text) override;
    std::string remoteStatus() const override = 0;
    void setRemoteStatus(std::string) override = 0;

    // --- settings: the value of a setting (false when unknown), and a change
    // stored in the shared settings and saved (every window repaints) ---
    virtual SettingValue setting(std::string_view) const = 0;
    virtual void changeSetting(std::string_view, SettingValue) = 0;
    virtual void showSettings() = 0;

    // --- files ---
    virtual void promptOpen() = 0;
    virtual void promptAddFolder() = 0;
    virtual void reopenClosed() = 0;
    virtual void save(Doc&) = 0;
    virtual void saveAs(Doc&) = 0;
    virtual void saveAll() = 0;
    virtual void revert(Doc&);
    virtual void closeCurrent() = 0;
    // Closes every other tab of the group but tab `tab` and what it is built on.
    virtual void closeOtherTabs(int group, int tab);
    virtual void revealInSideBar(std::string_view path);
    virtual void revealInFolder(std::string_view) = 0;
    virtual void copyText(std::string_view) = 0;
    virtual void installCLI() = 0;
    virtual void runFileAction(Doc&, const FileAction&) = 0;

    // --- text commands ---
    // Font sizes: the setters clamp and save only on a change.
    virtual void setFontSize(float size);
    virtual void setTerminalFontSize(float size);
    // Runs `c` span by span over the selections (trimming blanks when asked).
    virtual void caseSpans(Doc&, editor::Command c, bool trim);
    virtual void swapCase(Doc&);
    virtual void deleteBlankLines(Doc&, bool surplusOnly);
    // Format or minify; a failure is an error notice (`notifyError`).
    virtual void formatJSON(Doc&, bool minify);
    // Runs `c` on the focused side of a comparison tab.
    virtual void diffRun(Doc&, editor::Command) = 0;

    // --- pickers: the quick panel's, on `window` (picker_ops.cpp) ---
    virtual void showGoto(std::string_view query);
    virtual void showCommandPalette();
    virtual void showSchemes();
    virtual void showSyntaxes();
    virtual void showWorkspaces() = 0;

    // --- find ---
    virtual void showFind(bool replace) = 0;
    virtual void showFindInFiles() = 0;
    virtual void stepResult(int) = 0;
    virtual void findStep(editor::Command) = 0;
    virtual void setFindQuery(std::string_view) = 0;

    // --- side bar, project ---
    virtual void showPanel(SidePanel) = 0;
    virtual std::vector<std::string> folders() const = 0;
    // Project files and the tree's item menus act on `window`'s project
    // (project_ops.cpp); none does nothing.
    virtual void promptOpenProject();
    virtual void promptSaveProject();
    virtual void closeProject();
    virtual void refreshProjectFolders() = 0;
    virtual void promptRename(const std::string& path);
    virtual void trash(const std::string& path, bool isFolder);
    virtual void startCreate(const std::string& folder, bool isFolder);

    // --- terminal dock ---
    virtual bool termPanelFocused() const = 0;
    virtual bool termFocused() const = 0;
    virtual bool terminalOpen() const = 0;
    virtual bool terminalFindOpen() const = 0;
    virtual int terminalCount() const = 0;
    // Index of the active terminal tab, -1 for none.
    virtual int terminalActive() const = 0;
    virtual void toggleTerminal() = 0;
    virtual void toggleBottomDock() = 0;
    virtual void newTerminal() = 0;
    virtual void closeTerminal() = 0;
    virtual void clearTerminal() = 0;
    virtual void toggleTerminalZoom() = 0;
    virtual void selectTerminal(int) = 0;
    virtual void showTerminalFind() = 0;
    virtual void terminalFindStep(int) = 0;

    // --- previews ---
    // Whether `d` is a text document whose language is Markdown.
    virtual bool markdown(const Doc&) const = 0;
    virtual void openPreview(Doc&, bool toTheSide) = 0;

    // --- git ---
    virtual bool tracked(std::string_view) const = 0;
    virtual bool blameable() const = 0;
    virtual bool linkable() const = 0;
    // The branch prompts and pickers and the remote commands of app/git, on
    // this set as their host.
    virtual void promptCreateBranch();
    virtual void showDeleteBranch();
    virtual void promptRenameBranch();
    virtual void uncommit() = 0;
    virtual void push();
    virtual void pull();
    virtual void fetch();
    virtual void fileHistory(std::string_view) = 0;
    virtual void toggleBlame() = 0;
    virtual void permalink(Doc&, bool open) = 0;
    virtual void showCompare(Doc&) = 0;
    virtual void compareClipboard(Doc&) = 0;
    virtual void showUnsavedChanges(Doc&) = 0;

private:
    // This set as its window holds it; none when the window has gone or holds
    // another set.
    std::shared_ptr<git::BranchHost> self() const;
};

// The operations of a window model without a program (the model alone, as in
// tests): each one the program supplies does nothing or answers none; those
// with working defaults still act on `window`. `newTolva` gives every window
// one unless the caller's slots give it others.
class NoOps : public WindowOps {
public:
    void askMessage(platform::ui::widgets::MessageBox,
                    std::move_only_function<void(int)>) override {}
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
    // No remote command runs without a program.
    std::string remoteStatus() const override { return {}; }
    void setRemoteStatus(std::string) override {}
    SettingValue setting(std::string_view) const override { return {}; }
    void changeSetting(std::string_view, SettingValue) override {}
    void showSettings() override {}
    void promptOpen() override {}
    void promptAddFolder() override {}
    void reopenClosed() override {}
    void save(Doc&) override {}
    void saveAs(Doc&) override {}
    void saveAll() override {}
    void closeCurrent() override {}
    void revealInFolder(std::string_view) override {}
    void copyText(std::string_view) override {}
    void installCLI() override {}
    void runFileAction(Doc&, const FileAction&) override {}
    void diffRun(Doc&, editor::Command) override {}
    void showWorkspaces() override {}
    void showFind(bool) override {}
    void showFindInFiles() override {}
    void stepResult(int) override {}
    void findStep(editor::Command) override {}
    void setFindQuery(std::string_view) override {}
    void showPanel(SidePanel) override {}
    std::vector<std::string> folders() const override { return {}; }
    void refreshProjectFolders() override {}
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
    bool markdown(const Doc&) const override { return false; }
    void openPreview(Doc&, bool) override {}
    bool tracked(std::string_view) const override { return false; }
    bool blameable() const override { return false; }
    bool linkable() const override { return false; }
    void uncommit() override {}
    void fileHistory(std::string_view) override {}
    void toggleBlame() override {}
    void permalink(Doc&, bool) override {}
    void showCompare(Doc&) override {}
    void compareClipboard(Doc&) override {}
    void showUnsavedChanges(Doc&) override {}
};

// The window's operations, which every window model has from the start
// (`ModelSlots::windowMade`).
WindowOps& opsOf(App& a);
// Makes `ops` the operations of `a` and `a` their window.
void installOps(App& a, std::shared_ptr<WindowOps> ops);

}  // namespace tolva::app
