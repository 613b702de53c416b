/*
 * Lets tests run a window's commands without the whole program behind them. `Ops::install` stores
 * the window in the `OnWindow` base of each double and gives the window a `WindowOps` sharing the
 * same pointers, so fields set on a double later are still seen by the commands. Forwarding
 * doubles build the real command object from that window on each call. Recording doubles derive
 * from the plain ones and write to a common `Notes`, which keeps the order of calls across groups.
 * A double swapped into `Ops` after `install` is not used until the next `install`.
 */
#pragma once

#include <fmt/format.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/workspace/notices.h"
#include "app/services/commands/git_row_ops.h"
#include "app/services/commands/no_ops.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/side_bar_ops.h"
#include "app/services/commands/text_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/git/branch_host.h"
#include "app/services/project/project_ops.h"
#include "app/services/settings/settings_ops.h"

// Test doubles of a window's operations, one per group: each does nothing
// and answers from plain fields, except the groups that need no program
// (text, project commands, branch and remote rows), which do the real work
// on their window. `Ops` holds one double per group and gives them to a
// window; a test replaces only the group it checks. The `Recording*`
// doubles note every call in one shared log as its name and arguments
// ("save /a.txt").
namespace tolva::app::fake {

// The window a double acts on; `Ops::install` sets it.
struct OnWindow {
    // Weak because the window owns the doubles through its `ops`; a shared pointer here would form
    // a cycle and keep both alive.
    std::weak_ptr<App> window;
};

// The log the recording doubles share.
struct Notes {
    std::vector<std::string> log;

    // Appends each part after a space, so "trash", "/a" and "true" give "trash /a true". Without
    // parts the name stands alone, and an empty part leaves a trailing space, as in "showGoto ".
    // Numbers and flags must be turned into text first: a plain int would compile but be added as
    // a single character.
    template <typename... Parts>
    void note(std::string name, const Parts&... parts) {
        ((name += " ", name += parts), ...);
        log.push_back(std::move(name));
    }
};

// Texts of the arguments as the notes spell them.
inline std::string flag(bool b) {
    return b ? "true" : "false";
}
// Documents without a path all read "untitled", so the log cannot tell two of them apart.
inline std::string docName(const Doc& d) {
    return d.path.empty() ? "untitled" : d.path;
}
// A panel other than files or git reads "none".
inline std::string panelText(SidePanel p) {
    return p == SidePanel::files ? "files" : p == SidePanel::git ? "git" : "none";
}
// Tries the alternatives in turn, so true gives "true", 12 gives "12" and 14.5 gives "14.5". What
// is left is taken to be a string; `std::get` throws if it is not.
inline std::string valueText(const SettingValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return flag(*b);
    if (auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
    if (auto* d = std::get_if<double>(&v)) return fmt::format("{}", *d);
    return std::get<std::string>(v);
}

// --- shell: background work on the caller, or posted to `queue`; the boxes
// asked kept with the last one's answer; notices in the window's status bar.
class Shell : public ShellOps, public OnWindow {
public:
    // Null unless a test sets it, which decides where background work ends up (see `poster`).
    std::shared_ptr<platform::shell::PostQueue> queue;
    std::vector<platform::ui::widgets::MessageBox> boxes;
    // Holds one continuation: a second box replaces the first one's answer without running it,
    // though both boxes stay in `boxes`. Move-only, so a test calls it in place or moves it out.
    std::move_only_function<void(int)> answer;

    // Without a queue the work is done before the call returns, so a test can check its result at
    // once. With a queue the results arrive as posts, which lets a test look at the state before
    // they land.
    platform::shell::Poster poster() const override {
        return queue ? platform::shell::Poster(queue, 1) : platform::shell::Poster();
    }
    void askMessage(platform::ui::widgets::MessageBox box,
                    std::move_only_function<void(int)> then) override {
        boxes.push_back(std::move(box));
        answer = std::move(then);
    }
    void notify(std::string_view text) override {
        // Lookup before `::` ignores variables, so `window::notify` names the namespace while
        // `window.lock()` is the member. Once the window is gone the notice is dropped.
        if (auto a = window.lock()) window::notify(*a, text);
    }
    void notifyError(std::string_view text) override {
        if (auto a = window.lock()) window::notifyError(*a, text);
    }
    void copyText(std::string_view) override {}
    void revealInFolder(std::string_view) override {}
    void installCLI() override {}
};

// Plain `notify` and `askMessage` are inherited, so those notices still reach the status bar and
// boxes are still kept in `boxes`; neither shows up in the log.
class RecordingShell : public Shell {
public:
    explicit RecordingShell(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void notifyError(std::string_view text) override { notes_->note("notifyError", text); }
    void copyText(std::string_view text) override { notes_->note("copyText", text); }
    void revealInFolder(std::string_view path) override { notes_->note("revealInFolder", path); }
    void installCLI() override { notes_->note("installCLI"); }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- settings: read from and changed in `settings`.
class SettingsMap : public SettingsOps, public OnWindow {
public:
    // `std::less<>` lets `find` look up a `string_view` without building a string.
    std::map<std::string, SettingValue, std::less<>> settings;

    // A name that was never set gives a default `SettingValue` and is not added to the map.
    SettingValue setting(std::string_view name) const override {
        auto it = settings.find(name);
        return it == settings.end() ? SettingValue() : it->second;
    }
    void changeSetting(std::string_view name, SettingValue v) override {
        // Indexing the map needs a real string key, hence the copy of the name. An existing value
        // is replaced, even by one of another type.
        settings[std::string(name)] = std::move(v);
    }
    void showSettings() override {}
};

class RecordingSettings : public SettingsMap {
public:
    explicit RecordingSettings(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void changeSetting(std::string_view name, SettingValue v) override {
        // Noted before the value is moved away on the next line. The change is still stored, so a
        // command that reads the setting back gets the new value.
        notes_->note("changeSetting", name, valueText(v));
        SettingsMap::changeSetting(name, std::move(v));
    }
    void showSettings() override { notes_->note("showSettings"); }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- files.
class Files : public NoFiles, public OnWindow {};

// Calls are noted and go no further: after `save` or `revert` the document is as it was before.
class RecordingFiles : public Files {
public:
    explicit RecordingFiles(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void promptOpen() override { notes_->note("promptOpen"); }
    void promptAddFolder() override { notes_->note("promptAddFolder"); }
    void reopenClosed() override { notes_->note("reopenClosed"); }
    void save(Doc& d) override { notes_->note("save", docName(d)); }
    void saveAs(Doc& d) override { notes_->note("saveAs", docName(d)); }
    void saveAll() override { notes_->note("saveAll"); }
    void revert(Doc& d) override { notes_->note("revert", docName(d)); }
    void closeCurrent() override { notes_->note("closeCurrent"); }
    void runFileAction(Doc& d, const FileAction& a) override {
        // Only the action's index is noted, so two actions with the same index but different
        // contents read the same in the log.
        notes_->note("runFileAction", docName(d), std::to_string(a.index()));
    }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- text: the real text commands on the window.
class Text : public TextOps, public OnWindow {
public:
    // The size goes through unchanged; limits such as the largest font size are not applied by
    // this double.
    void setFontSize(float size) override { real().setFontSize(size); }
    void setTerminalFontSize(float size) override { real().setTerminalFontSize(size); }
    void caseSpans(Doc& d, editor::Command c, bool trim) override { real().caseSpans(d, c, trim); }
    void swapCase(Doc& d) override { real().swapCase(d); }
    void deleteBlankLines(Doc& d, bool surplusOnly) override {
        real().deleteBlankLines(d, surplusOnly);
    }
    void formatJSON(Doc& d, bool minify) override { real().formatJSON(d, minify); }

private:
    // Built for each call from the current `window`, so a later `install` on another window takes
    // effect at once. If the window has gone, the commands have none to act on.
    TextCommands real() const { return TextCommands(window); }
};

// Replaces the forwarding of `Text`, so document text and font settings stay untouched. A test
// that needs the edit itself has to use `Text`.
class RecordingText : public Text {
public:
    explicit RecordingText(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void setFontSize(float size) override { notes_->note("setFontSize", fmt::format("{}", size)); }
    void setTerminalFontSize(float size) override {
        notes_->note("setTerminalFontSize", fmt::format("{}", size));
    }
    void caseSpans(Doc& d, editor::Command c, bool trim) override {
        // The command is noted by the name `editor::String` gives it, followed by the trim flag.
        notes_->note("caseSpans", docName(d), editor::String(c), flag(trim));
    }
    void swapCase(Doc& d) override { notes_->note("swapCase", docName(d)); }
    void deleteBlankLines(Doc& d, bool surplusOnly) override {
        notes_->note("deleteBlankLines", docName(d), flag(surplusOnly));
    }
    void formatJSON(Doc& d, bool minify) override {
        notes_->note("formatJSON", docName(d), flag(minify));
    }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- pickers.
class Pickers : public NoPickers, public OnWindow {};

// No picker opens and none of these calls changes the window, so the log is the only trace of
// them.
class RecordingPickers : public Pickers {
public:
    explicit RecordingPickers(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void showGoto(std::string_view query) override { notes_->note("showGoto", query); }
    void showCommandPalette() override { notes_->note("showCommandPalette"); }
    void showSchemes() override { notes_->note("showSchemes"); }
    void showSyntaxes() override { notes_->note("showSyntaxes"); }
    void showWorkspaces() override { notes_->note("showWorkspaces"); }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- find.
class Find : public NoFind, public OnWindow {};

class RecordingFind : public Find {
public:
    explicit RecordingFind(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void showFind(bool replace) override { notes_->note("showFind", flag(replace)); }
    void showFindInFiles() override { notes_->note("showFindInFiles"); }
    // The sign is kept, so a step back reads "stepResult -1".
    void stepResult(int delta) override { notes_->note("stepResult", std::to_string(delta)); }
    void findStep(editor::Command c) override { notes_->note("findStep", editor::String(c)); }
    void setFindQuery(std::string_view query) override { notes_->note("setFindQuery", query); }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- side bar: the panels asked for, in `shown`.
class SideBar : public SideBarOps, public OnWindow {
public:
    // In the order asked, with repeats kept, so showing the same panel twice gives two entries.
    std::vector<SidePanel> shown;
    void showPanel(SidePanel p) override { shown.push_back(p); }
};

// Does not pass the call on, so `shown` stays empty here and the log has to be checked instead.
class RecordingSideBar : public SideBar {
public:
    explicit RecordingSideBar(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void showPanel(SidePanel p) override { notes_->note("showPanel", panelText(p)); }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- project: `projectFolders` as the folders, the project files and item
// menus the real ones on the window.
class Project : public ProjectOps, public OnWindow {
public:
    // Returned by `folders` as it stands at each call; a test may change it between commands, and
    // refreshing has nothing to do.
    std::vector<std::string> projectFolders;

    std::vector<std::string> folders() const override { return projectFolders; }
    void refreshProjectFolders() override {}
    void promptOpenProject() override { real().promptOpenProject(); }
    void promptSaveProject() override { real().promptSaveProject(); }
    void closeProject() override { real().closeProject(); }
    void promptRename(const std::string& path) override { real().promptRename(path); }
    void trash(const std::string& path, bool isFolder) override { real().trash(path, isFolder); }
    void startCreate(const std::string& folder, bool isFolder) override {
        real().startCreate(folder, isFolder);
    }

protected:
    // Acts on the real project code, so `trash` and the prompts work on the paths they are given.
    // Use `RecordingProject` where the files must not be touched.
    project::ProjectCommands real() const { return project::ProjectCommands(window); }
};

// `folders` is not overridden: it still answers from `projectFolders` and leaves no note.
class RecordingProject : public Project {
public:
    explicit RecordingProject(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void refreshProjectFolders() override { notes_->note("refreshProjectFolders"); }
    void promptOpenProject() override { notes_->note("promptOpenProject"); }
    void promptSaveProject() override { notes_->note("promptSaveProject"); }
    void closeProject() override { notes_->note("closeProject"); }
    void promptRename(const std::string& path) override { notes_->note("promptRename", path); }
    void trash(const std::string& path, bool isFolder) override {
        notes_->note("trash", path, flag(isFolder));
    }
    void startCreate(const std::string& folder, bool isFolder) override {
        notes_->note("startCreate", folder, flag(isFolder));
    }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- terminal: the dock's state from plain fields.
class Terminal : public NoTerminal, public OnWindow {
public:
    // The fields are independent of each other. A test that sets `terminals` to 2 must also set
    // `dockOpen` and `activeTerminal` if the command under test looks at them.
    bool panelFocused = false, terminalHasFocus = false, dockOpen = false, findBarOpen = false;
    // By default there are no terminals and the active index is -1.
    int terminals = 0, activeTerminal = -1;

    bool termPanelFocused() const override { return panelFocused; }
    bool termFocused() const override { return terminalHasFocus; }
    bool terminalOpen() const override { return dockOpen; }
    bool terminalFindOpen() const override { return findBarOpen; }
    int terminalCount() const override { return terminals; }
    int terminalActive() const override { return activeTerminal; }
};

// Toggles are only noted. After `toggleTerminal` the field `dockOpen` keeps its value, so a second
// run of the command sees the same state as the first.
class RecordingTerminal : public Terminal {
public:
    explicit RecordingTerminal(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void toggleTerminal() override { notes_->note("toggleTerminal"); }
    void toggleBottomDock() override { notes_->note("toggleBottomDock"); }
    void newTerminal() override { notes_->note("newTerminal"); }
    void closeTerminal() override { notes_->note("closeTerminal"); }
    void clearTerminal() override { notes_->note("clearTerminal"); }
    void toggleTerminalZoom() override { notes_->note("toggleTerminalZoom"); }
    void selectTerminal(int index) override {
        notes_->note("selectTerminal", std::to_string(index));
    }
    void showTerminalFind() override { notes_->note("showTerminalFind"); }
    void terminalFindStep(int delta) override {
        notes_->note("terminalFindStep", std::to_string(delta));
    }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- previews.
class Previews : public NoPreviews, public OnWindow {
public:
    bool isMarkdown = false;
    // One answer for all documents; the path and language of the one passed in are not looked at.
    bool markdown(const Doc&) const override { return isMarkdown; }
};

class RecordingPreviews : public Previews {
public:
    explicit RecordingPreviews(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void openPreview(Doc& d, bool toTheSide) override {
        // The flag tells a preview beside the document from one in its place: "openPreview /a.md
        // true".
        notes_->note("openPreview", docName(d), flag(toTheSide));
    }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- git: the repository root and the remote status from plain fields, the
// panels opened kept; notices in the window's status bar.
class Git : public NoGit, public OnWindow {
public:
    // Empty until a test sets it. It is a plain path here; a double that needs a real repository
    // derives from this class and overrides `repo`.
    std::string repoRoot;
    std::string remote;
    std::vector<git::Panel> panels;

    // Its window is `OnWindow::window`, which `Ops::install` sets.
    Git() : NoGit(std::weak_ptr<App>()) {}
    std::string root() const override { return repoRoot; }
    // Qualified so that the pointer read is the one `install` sets and not the empty one handed to
    // `NoGit`.
    std::shared_ptr<App> app() const override { return OnWindow::window.lock(); }
    void notify(std::string_view text) override {
        if (auto a = OnWindow::window.lock()) app::window::notify(*a, text);
    }
    void notifyError(std::string_view text) override {
        if (auto a = OnWindow::window.lock()) app::window::notifyError(*a, text);
    }
    // The panel is stored with its callbacks, so a test can call `submit` on it as the user would.
    // Adding a panel may move the earlier ones, so index `panels` again after each command and do
    // not hold on to a reference.
    void openPanel(git::Panel panel) override { panels.push_back(std::move(panel)); }
    std::string remoteStatus() const override { return remote; }
    // Overwrites the field that `remoteStatus` reads, so only the last text can be checked, not
    // the ones shown on the way.
    void setRemoteStatus(std::string text) override { remote = std::move(text); }
};

// Only error notices are noted. Panels are still collected in `panels`, and the note has the same
// form as the one from `RecordingShell`, so the log does not tell which of the two was called.
class RecordingGit : public Git {
public:
    explicit RecordingGit(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void notifyError(std::string_view text) override { notes_->note("notifyError", text); }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- git rows: the real branch and remote rows on the window's git host.
class GitRows : public GitRowOps, public OnWindow {
public:
    void promptCreateBranch() override { real().promptCreateBranch(); }
    void showDeleteBranch() override { real().showDeleteBranch(); }
    void promptRenameBranch() override { real().promptRenameBranch(); }
    void push() override { real().push(); }
    void pull() override { real().pull(); }
    void fetch() override { real().fetch(); }
    void uncommit() override {}

private:
    // Derives from the real rows, written `app::GitRows` because the bare name means the double in
    // here. The inherited constructor takes the window, and `uncommit` is left without effect, as
    // in the double itself.
    struct Real final : app::GitRows {
        using app::GitRows::GitRows;
        void uncommit() override {}
    };
    // The real rows find their git host through the window, so the `Git` double installed there
    // supplies the root and receives the panels.
    Real real() const { return Real(window); }
};

// Nothing is passed on to the real rows, so no repository is needed and no panel reaches the `Git`
// double.
class RecordingGitRows : public GitRows {
public:
    explicit RecordingGitRows(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void promptCreateBranch() override { notes_->note("promptCreateBranch"); }
    void showDeleteBranch() override { notes_->note("showDeleteBranch"); }
    void promptRenameBranch() override { notes_->note("promptRenameBranch"); }
    void push() override { notes_->note("push"); }
    void pull() override { notes_->note("pull"); }
    void fetch() override { notes_->note("fetch"); }
    void uncommit() override { notes_->note("uncommit"); }

protected:
    std::shared_ptr<Notes> notes_;
};

// --- git views: what they answer from plain fields.
class GitViews : public NoGitViews, public OnWindow {
public:
    // All false at first, so a test switches on just the abilities its command needs.
    bool isTracked = false, canBlame = false, canLink = false;

    // The path is ignored: tracked and untracked files cannot be mixed in one setup without a
    // further override.
    bool tracked(std::string_view) const override { return isTracked; }
    bool blameable() const override { return canBlame; }
    bool linkable() const override { return canLink; }
};

// Only the actions are noted. The questions `tracked`, `blameable` and `linkable` still answer
// from the fields and leave no trace in the log.
class RecordingGitViews : public GitViews {
public:
    explicit RecordingGitViews(std::shared_ptr<Notes> notes) : notes_(std::move(notes)) {}
    void fileHistory(std::string_view path) override { notes_->note("fileHistory", path); }
    void toggleBlame() override { notes_->note("toggleBlame"); }
    void permalink(Doc& d, bool open) override {
        notes_->note("permalink", docName(d), flag(open));
    }
    void showCompare(Doc& d) override { notes_->note("showCompare", docName(d)); }
    void compareClipboard(Doc& d) override { notes_->note("compareClipboard", docName(d)); }
    void showUnsavedChanges(Doc& d) override { notes_->note("showUnsavedChanges", docName(d)); }
    void diffRun(Doc& d, editor::Command c) override {
        notes_->note("diffRun", docName(d), editor::String(c));
    }

protected:
    std::shared_ptr<Notes> notes_;
};

// A double per group; `install` gives them to a window, which they then act
// on (one set may serve window after window, each install moving it).
struct Ops {
    // Typed as the doubles and not as the interfaces, so tests reach their fields without a cast.
    // A replacement must therefore derive from the double, and none may be null when `install`
    // runs, since it writes through each pointer.
    std::shared_ptr<Shell> shell = std::make_shared<Shell>();
    std::shared_ptr<SettingsMap> settings = std::make_shared<SettingsMap>();
    std::shared_ptr<Files> files = std::make_shared<Files>();
    std::shared_ptr<Text> text = std::make_shared<Text>();
    std::shared_ptr<Pickers> pickers = std::make_shared<Pickers>();
    std::shared_ptr<Find> find = std::make_shared<Find>();
    std::shared_ptr<SideBar> sideBar = std::make_shared<SideBar>();
    std::shared_ptr<Project> project = std::make_shared<Project>();
    std::shared_ptr<Terminal> terminal = std::make_shared<Terminal>();
    std::shared_ptr<Previews> previews = std::make_shared<Previews>();
    std::shared_ptr<Git> git = std::make_shared<Git>();
    std::shared_ptr<GitRows> gitRows = std::make_shared<GitRows>();
    std::shared_ptr<GitViews> gitViews = std::make_shared<GitViews>();

    // The window must be owned by a `shared_ptr`; otherwise `weak_from_this` is empty and the
    // doubles act on nothing. Installing on a second window also redirects the first one's
    // commands, since both then share the same doubles.
    void install(App& a) const {
        const std::weak_ptr<App> w = a.weak_from_this();
        // A new group has to be added here as well as to the fields and the `WindowOps` below.
        // Left out of this list, its `window` would stay empty.
        for (OnWindow* part : std::initializer_list<OnWindow*>{
                 shell.get(), settings.get(), files.get(), text.get(), pickers.get(), find.get(),
                 sideBar.get(), project.get(), terminal.get(), previews.get(), git.get(),
                 gitRows.get(), gitViews.get()})
            part->window = w;
        // Replaces the window's whole set. Designated initializers have to follow the order in
        // which `WindowOps` declares its members.
        a.ops = std::make_shared<WindowOps>(WindowOps{
            .shell = shell,
            .settings = settings,
            .files = files,
            .text = text,
            .pickers = pickers,
            .find = find,
            .sideBar = sideBar,
            .project = project,
            .terminal = terminal,
            .previews = previews,
            .git = git,
            .gitRows = gitRows,
            .gitViews = gitViews,
        });
    }
};

// Every group a recording double, noting in `log`.
struct RecordingOps : Ops {
    // Declared before `log`, which binds to a member of it: fields are initialised in order of
    // declaration.
    std::shared_ptr<Notes> notes = std::make_shared<Notes>();
    std::vector<std::string>& log = notes->log;

    // The base has already made the plain doubles, which are replaced here. A test may still swap
    // in its own afterwards, as long as it does so before `install`.
    RecordingOps() {
        shell = std::make_shared<RecordingShell>(notes);
        settings = std::make_shared<RecordingSettings>(notes);
        files = std::make_shared<RecordingFiles>(notes);
        text = std::make_shared<RecordingText>(notes);
        pickers = std::make_shared<RecordingPickers>(notes);
        find = std::make_shared<RecordingFind>(notes);
        sideBar = std::make_shared<RecordingSideBar>(notes);
        project = std::make_shared<RecordingProject>(notes);
        terminal = std::make_shared<RecordingTerminal>(notes);
        previews = std::make_shared<RecordingPreviews>(notes);
        git = std::make_shared<RecordingGit>(notes);
        gitRows = std::make_shared<RecordingGitRows>(notes);
        gitViews = std::make_shared<RecordingGitViews>(notes);
    }
    // A copy would share the doubles and the log, so `take` on one would empty the other.
    RecordingOps(const RecordingOps&) = delete;
    RecordingOps& operator=(const RecordingOps&) = delete;

    // The notes since the last call, which clears them.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

}  // namespace tolva::app::fake
