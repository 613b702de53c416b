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
// group of operations implements them in the window's adapter. The defaults
// here do nothing, so a row whose part has not been wired is a no-op; only
// the text commands' group has working defaults (window_ops.cpp), the
// document and window ones acting on `window`.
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
    virtual void askMessage(platform::ui::widgets::MessageBox, std::move_only_function<void(int)>) {
    }

    // --- git::GitHost (the repository root, questions, notices, refreshes) ---
    platform::shell::Poster poster() const override { return {}; }
    std::string root() const override { return {}; }
    void confirm(git::Confirmation, std::move_only_function<void(bool)>) override {}
    void showFailure(git::Failure) override {}
    // Notices go to the window's status bar.
    void notifyError(std::string_view text) override;
    void refreshFolders() override {}
    void reloadChangedAll() override {}
    void readGit() override {}
    void reloadWorktreeViews(const std::string&) override {}

    // --- git::BranchHost (repository state, quick panel, the project) ---
    git::GitRepo repo() const override { return {}; }
    std::shared_ptr<App> app() const override { return window.lock(); }
    std::shared_ptr<project::ProjectHost> projectHost() const override { return {}; }
    std::optional<std::string> commitRoot(const Doc&) const override { return std::nullopt; }
    // Opens the picker or prompt in the window's quick panel.
    void openPanel(git::Panel panel) override;
    void notify(std::string_view text) override;

    // --- settings: the value of a setting (false when unknown), and a change
    // stored in the shared settings and saved (every window repaints) ---
    virtual SettingValue setting(std::string_view) const { return {}; }
    virtual void changeSetting(std::string_view, SettingValue) {}
    virtual void showSettings() {}

    // --- files ---
    virtual void promptOpen() {}
    virtual void promptAddFolder() {}
    virtual void reopenClosed() {}
    virtual void save(Doc&) {}
    virtual void saveAs(Doc&) {}
    virtual void saveAll() {}
    virtual void revert(Doc&);
    virtual void closeCurrent() {}
    // Closes every other tab of the group but tab `tab` and what it is built on.
    virtual void closeOtherTabs(int group, int tab);
    virtual void revealInSideBar(std::string_view path);
    virtual void revealInFolder(std::string_view) {}
    virtual void copyText(std::string_view) {}
    virtual void installCLI() {}
    virtual void runFileAction(Doc&, const FileAction&) {}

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
    virtual void diffRun(Doc&, editor::Command) {}

    // --- pickers: the quick panel's, on `window` (picker_ops.cpp) ---
    virtual void showGoto(std::string_view query);
    virtual void showCommandPalette();
    virtual void showSchemes();
    virtual void showSyntaxes();
    virtual void showWorkspaces() {}

    // --- find ---
    virtual void showFind(bool replace) { (void)replace; }
    virtual void showFindInFiles() {}
    virtual void stepResult(int) {}
    virtual void findStep(editor::Command) {}
    virtual void setFindQuery(std::string_view) {}

    // --- side bar, project ---
    virtual void showPanel(SidePanel) {}
    virtual std::vector<std::string> folders() const { return {}; }
    // Project files and the tree's item menus act on `window`'s project
    // (project_ops.cpp); none does nothing.
    virtual void promptOpenProject();
    virtual void promptSaveProject();
    virtual void closeProject();
    virtual void refreshProjectFolders() {}
    virtual void promptRename(const std::string& path);
    virtual void trash(const std::string& path, bool isFolder);
    virtual void startCreate(const std::string& folder, bool isFolder);

    // --- terminal dock ---
    virtual bool termPanelFocused() const { return false; }
    virtual bool termFocused() const { return false; }
    virtual bool terminalOpen() const { return false; }
    virtual bool terminalFindOpen() const { return false; }
    virtual int terminalCount() const { return 0; }
    // Index of the active terminal tab, -1 for none.
    virtual int terminalActive() const { return -1; }
    virtual void toggleTerminal() {}
    virtual void toggleBottomDock() {}
    virtual void newTerminal() {}
    virtual void closeTerminal() {}
    virtual void clearTerminal() {}
    virtual void toggleTerminalZoom() {}
    virtual void selectTerminal(int) {}
    virtual void showTerminalFind() {}
    virtual void terminalFindStep(int) {}

    // --- previews ---
    // Whether `d` is a text document whose language is Markdown.
    virtual bool markdown(const Doc&) const { return false; }
    virtual void openPreview(Doc&, bool toTheSide) { (void)toTheSide; }

    // --- git ---
    virtual bool tracked(std::string_view) const { return false; }
    virtual bool blameable() const { return false; }
    virtual bool linkable() const { return false; }
    // The branch prompts and pickers and the remote commands of app/git, on
    // this set as their host.
    virtual void promptCreateBranch();
    virtual void showDeleteBranch();
    virtual void promptRenameBranch();
    virtual void uncommit() {}
    virtual void push();
    virtual void pull();
    virtual void fetch();
    virtual void fileHistory(std::string_view) {}
    virtual void toggleBlame() {}
    virtual void permalink(Doc&, bool open) { (void)open; }
    virtual void showCompare(Doc&) {}
    virtual void compareClipboard(Doc&) {}
    virtual void showUnsavedChanges(Doc&) {}

private:
    // This set as its window holds it; none when the window has gone or holds
    // another set.
    std::shared_ptr<git::BranchHost> self() const;
};

// The window's operations; a shared do-nothing set when none is wired.
WindowOps& opsOf(App& a);
// Makes `ops` the operations of `a` and `a` their window.
void installOps(App& a, std::shared_ptr<WindowOps> ops);

}  // namespace tolva::app
