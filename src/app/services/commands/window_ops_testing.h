#pragma once

#include <fmt/format.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/commands/window_ops.h"

namespace tolva::app::fake {

// The shared base of the test doubles of a window's operations: every
// operation does nothing and the queries answer from plain fields, so a double
// overrides only what it checks.
class Ops : public NoOps {
public:
    std::map<std::string, SettingValue, std::less<>> settings;
    std::string repoRoot;
    std::string remote;
    std::vector<std::string> projectFolders;
    bool panelFocused = false, terminalHasFocus = false, dockOpen = false, findBarOpen = false;
    int terminals = 0, activeTerminal = -1;
    bool isMarkdown = false, isTracked = false, canBlame = false, canLink = false;

    std::string root() const override { return repoRoot; }
    std::string remoteStatus() const override { return remote; }
    void setRemoteStatus(std::string text) override { remote = std::move(text); }
    SettingValue setting(std::string_view name) const override {
        auto it = settings.find(name);
        return it == settings.end() ? SettingValue() : it->second;
    }
    std::vector<std::string> folders() const override { return projectFolders; }
    bool termPanelFocused() const override { return panelFocused; }
    bool termFocused() const override { return terminalHasFocus; }
    bool terminalOpen() const override { return dockOpen; }
    bool terminalFindOpen() const override { return findBarOpen; }
    int terminalCount() const override { return terminals; }
    int terminalActive() const override { return activeTerminal; }
    bool markdown(const Doc&) const override { return isMarkdown; }
    bool tracked(std::string_view) const override { return isTracked; }
    bool blameable() const override { return canBlame; }
    bool linkable() const override { return canLink; }
};

// A recording double: every operation is noted as its name and arguments
// ("save /a.txt").
class RecordingOps : public Ops {
public:
    std::vector<std::string> log;

    void notifyError(std::string_view text) override { note("notifyError", std::string(text)); }

    void changeSetting(std::string_view a0, SettingValue a1) override {
        settings[std::string(a0)] = a1;
        note("changeSetting", std::string(a0), valueText(a1));
    }
    void showSettings() override { note("showSettings"); }
    void promptOpen() override { note("promptOpen"); }
    void promptAddFolder() override { note("promptAddFolder"); }
    void reopenClosed() override { note("reopenClosed"); }
    void save(Doc& a0) override { note("save", docName(a0)); }
    void saveAs(Doc& a0) override { note("saveAs", docName(a0)); }
    void saveAll() override { note("saveAll"); }
    void revert(Doc& a0) override { note("revert", docName(a0)); }
    void closeCurrent() override { note("closeCurrent"); }
    void closeOtherTabs(int a0, int a1) override {
        note("closeOtherTabs", std::to_string(a0), std::to_string(a1));
    }
    void revealInSideBar(std::string_view a0) override { note("revealInSideBar", std::string(a0)); }
    void revealInFolder(std::string_view a0) override { note("revealInFolder", std::string(a0)); }
    void copyText(std::string_view a0) override { note("copyText", std::string(a0)); }
    void installCLI() override { note("installCLI"); }
    void runFileAction(Doc& a0, const FileAction& a1) override {
        note("runFileAction", docName(a0), actionText(a1));
    }
    void setFontSize(float a0) override { note("setFontSize", fmt::format("{}", a0)); }
    void setTerminalFontSize(float a0) override {
        note("setTerminalFontSize", fmt::format("{}", a0));
    }
    void caseSpans(Doc& a0, editor::Command a1, bool a2) override {
        note("caseSpans", docName(a0), std::string(editor::String(a1)),
             std::string(a2 ? "true" : "false"));
    }
    void swapCase(Doc& a0) override { note("swapCase", docName(a0)); }
    void deleteBlankLines(Doc& a0, bool a1) override {
        note("deleteBlankLines", docName(a0), std::string(a1 ? "true" : "false"));
    }
    void formatJSON(Doc& a0, bool a1) override {
        note("formatJSON", docName(a0), std::string(a1 ? "true" : "false"));
    }
    void diffRun(Doc& a0, editor::Command a1) override {
        note("diffRun", docName(a0), std::string(editor::String(a1)));
    }
    void showGoto(std::string_view a0) override { note("showGoto", std::string(a0)); }
    void showCommandPalette() override { note("showCommandPalette"); }
    void showSchemes() override { note("showSchemes"); }
    void showSyntaxes() override { note("showSyntaxes"); }
    void showWorkspaces() override { note("showWorkspaces"); }
    void showFind(bool a0) override { note("showFind", std::string(a0 ? "true" : "false")); }
    void showFindInFiles() override { note("showFindInFiles"); }
    void stepResult(int a0) override { note("stepResult", std::to_string(a0)); }
    void findStep(editor::Command a0) override {
        note("findStep", std::string(editor::String(a0)));
    }
    void setFindQuery(std::string_view a0) override { note("setFindQuery", std::string(a0)); }
    void showPanel(SidePanel a0) override { note("showPanel", panelText(a0)); }
    void promptOpenProject() override { note("promptOpenProject"); }
    void promptSaveProject() override { note("promptSaveProject"); }
    void closeProject() override { note("closeProject"); }
    void refreshProjectFolders() override { note("refreshProjectFolders"); }
    void promptRename(const std::string& a0) override { note("promptRename", a0); }
    void trash(const std::string& a0, bool a1) override {
        note("trash", a0, std::string(a1 ? "true" : "false"));
    }
    void startCreate(const std::string& a0, bool a1) override {
        note("startCreate", a0, std::string(a1 ? "true" : "false"));
    }
    void toggleTerminal() override { note("toggleTerminal"); }
    void toggleBottomDock() override { note("toggleBottomDock"); }
    void newTerminal() override { note("newTerminal"); }
    void closeTerminal() override { note("closeTerminal"); }
    void clearTerminal() override { note("clearTerminal"); }
    void toggleTerminalZoom() override { note("toggleTerminalZoom"); }
    void selectTerminal(int a0) override { note("selectTerminal", std::to_string(a0)); }
    void showTerminalFind() override { note("showTerminalFind"); }
    void terminalFindStep(int a0) override { note("terminalFindStep", std::to_string(a0)); }
    void openPreview(Doc& a0, bool a1) override {
        note("openPreview", docName(a0), std::string(a1 ? "true" : "false"));
    }
    void promptCreateBranch() override { note("promptCreateBranch"); }
    void showDeleteBranch() override { note("showDeleteBranch"); }
    void promptRenameBranch() override { note("promptRenameBranch"); }
    void uncommit() override { note("uncommit"); }
    void push() override { note("push"); }
    void pull() override { note("pull"); }
    void fetch() override { note("fetch"); }
    void fileHistory(std::string_view a0) override { note("fileHistory", std::string(a0)); }
    void toggleBlame() override { note("toggleBlame"); }
    void permalink(Doc& a0, bool a1) override {
        note("permalink", docName(a0), std::string(a1 ? "true" : "false"));
    }
    void showCompare(Doc& a0) override { note("showCompare", docName(a0)); }
    void compareClipboard(Doc& a0) override { note("compareClipboard", docName(a0)); }
    void showUnsavedChanges(Doc& a0) override { note("showUnsavedChanges", docName(a0)); }

    // The notes since the last call, which clears them.
    std::vector<std::string> take() { return std::exchange(log, {}); }

private:
    template <typename... Parts>
    void note(std::string name, const Parts&... parts) {
        ((name += " ", name += parts), ...);
        log.push_back(std::move(name));
    }
    static std::string docName(const Doc& d) { return d.path.empty() ? "untitled" : d.path; }
    static std::string panelText(SidePanel p) {
        return p == SidePanel::files ? "files" : p == SidePanel::git ? "git" : "none";
    }
    static std::string valueText(const SettingValue& v) {
        if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
        if (auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
        if (auto* d = std::get_if<double>(&v)) return fmt::format("{}", *d);
        return std::get<std::string>(v);
    }
    static std::string actionText(const FileAction& a) { return std::to_string(a.index()); }
};

}  // namespace tolva::app::fake
