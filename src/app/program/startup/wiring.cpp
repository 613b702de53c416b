// Where the program joins the parts: every part's slots in the services
// record, the slots of each window's view, the lifecycle's and the session's.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/messages.h"
#include "app/model/workspace/window_parts.h"
#include "app/program/startup/diff_wiring.h"
#include "app/program/startup/file_icons.h"
#include "app/program/startup/git_wiring.h"
#include "app/program/startup/program.h"
#include "app/program/startup/program_ops.h"
#include "app/program/startup/program_window.h"
#include "app/program/startup/project_slots.h"
#include "app/program/startup/terminal_wiring.h"
#include "app/program/startup/window_project.h"
#include "app/services/cli/open_cli.h"
#include "app/services/closing/close.h"
#include "app/services/commands/command.h"
#include "app/services/opening/open.h"
#include "app/services/project/project_slots.h"
#include "app/services/project/window_project.h"
#include "app/services/recent/recent.h"
#include "app/services/reload/docwatch.h"
#include "app/services/reload/follow.h"
#include "app/services/reload/reload.h"
#include "app/services/saving/save.h"
#include "app/services/settings/lifecycle.h"
#include "app/services/slots/services.h"
#include "app/ui/completion/install.h"
#include "app/ui/effects/install.h"
#include "app/ui/git_views/avatar.h"
#include "app/ui/git_views/commit_install.h"
#include "app/ui/git_views/compare_find.h"
#include "app/ui/git_views/history_install.h"
#include "app/ui/git_views/marks_window.h"
#include "app/ui/git_views/permalink_window.h"
#include "app/ui/markdown/install.h"
#include "app/ui/menu/menu.h"
#include "app/ui/panel/install.h"
#include "app/ui/panel/prompts.h"
#include "app/ui/search/install.h"
#include "app/ui/settings_dialog/prefs.h"
#include "app/ui/settings_dialog/settings_dialog.h"
#include "app/ui/shortcuts/install.h"
#include "app/ui/sidebar/side_bar.h"
#include "app/ui/symbols/install.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/image_preview.h"
#include "app/ui/window/tab_drag.h"
#include "platform/shell/file_dialogs.h"
#include "platform/sys/paths.h"

namespace tolva::app {

namespace shell = platform::shell;
namespace widgets = platform::ui::widgets;

namespace {

// An unset PATH becomes an empty string, because a std::string must not be built from the null
// pointer getenv returns in that case.
std::string searchPath() {
    const char* path = std::getenv("PATH");
    return path ? path : "";
}

// Gives an empty string when the platform reports no home folder, so promptFolder, which ends
// here, can come back empty too.
std::string homeFolder() {
    auto home = platform::sys::homeDirectory();
    return home ? home->string() : std::string();
}

// The folder a prompt for a path starts in: the current document's, else the
// first project folder, else the home folder.
std::string promptFolder(App& a) {
    // A document without a path falls through to the project. With /work/src/main.cpp current the
    // answer is /work/src; with no such document and the project folders /work and /lib it is
    // /work.
    if (auto d = a.current(); d && !d->path.empty())
        return std::filesystem::path(d->path).parent_path().string();
    if (auto host = project::hostOf(a); host && !host->project().folders.empty())
        return host->project().folders.front();
    return homeFolder();
}

// zenity when installed, else the window's own path prompt.
void pickIn(App& a, bool save, std::string suggested, const shell::PickOptions& options,
            shell::Picked then) {
    ProgramWindow* pw = programWindow(a);
    // Without a program window there is nothing to run a dialog on. The caller gets an empty
    // success, which the save and open slots below hand on as nothing picked, not as an error.
    if (!pw) return then(std::vector<std::string>{});
    // The callback may run long after this function has returned, so it holds the window weakly
    // and keeps its own copies of the suggestion and of `then`. It is mutable so that it can move
    // `then` into the prompt.
    auto fallback = [weak = a.weak_from_this(), save, folders = options.folders, suggested,
                     then](Result<std::vector<std::string>> got) mutable {
        auto a = weak.lock();
        ProgramWindow* pw = a ? programWindow(*a) : nullptr;
        // A success, even an empty one, is final and goes to the caller. A failure leads to the
        // path prompt, unless the window has closed meanwhile: then there is nowhere to ask, and
        // the failure itself is passed on.
        if (got || !pw) return then(std::move(got));
        const std::string title = save ? MenuSaveAs() : folders ? MenuOpenFolder() : MenuOpen();
        panel::askPath(*a, title, suggested, promptFolder(*a), std::move(then));
        pw->native->requestRebuild();
    };
    const shell::Poster poster(*pw->native);
    if (save)
        shell::pickSave(poster, "", suggested, options, searchPath(), std::move(fallback));
    else
        shell::pickOpen(poster, "", options, searchPath(), std::move(fallback));
}

// The pointer is borrowed from the window's parts, and installGitParts puts a new object in its
// place. Look it up for each use instead of keeping it.
GitWindow* gitWindowOf(const App& a) {
    return a.parts->git.get();
}

// With no program window the question is dropped and `answer` is not called. A caller that has to
// hear back must test for the window first, as the messageBox slot in wireSave does.
void askIn(App& a, widgets::MessageBox box, std::move_only_function<void(int)> answer) {
    if (ProgramWindow* pw = programWindow(a)) pw->ask(std::move(box), std::move(answer));
}

void refreshProjectFolders(App& a) {
    if (auto host = project::hostOf(a)) project::refreshFolders(host);
}

void addProjectFolder(App& a, const std::string& folder) {
    if (auto host = project::hostOf(a)) project::addFolder(host, folder);
}

std::vector<std::string> projectFoldersOf(const App& a) {
    auto host = project::hostOf(a);
    return host ? host->project().folders : std::vector<std::string>{};
}

// Where a window is now: its native window's bounds, else the model's.
platform::ui::Rect liveBounds(const App& a) {
    // The model's bounds stand in both when there is no native side yet and when that side has no
    // liveBounds function set.
    return a.win && a.win->liveBounds ? a.win->liveBounds() : a.bounds;
}

}  // namespace

// Fills the services record that the parts call through. Most slots look up their window, project
// or helper when called, so they can be bound before those exist. Some are read while wiring goes
// on, though: lifeSlots copies save.messageBox and installBarParts passes on menu.nativeOf, so
// this has to run before either of them.
void Program::wireSlots() {
    Tolva& t = *tolva_;
    wireGitViewSlots(*services_, gitWindowOf);
    followFiles(t);
    wireMenu(t);
    wireWindows();
    wireAvatars();
    wirePreviews();
    wireSettings();
    wireSave();
    wireOpen();
    wireGitSlots(*services_, gitWindowOf);
    wireContextMenus();
    wireDiffEditor();
    sidebar::wireSideBar(*services_);
    search::wireSearch(*services_);
    git::wirePermalinks(*services_);
    git::wireGitViews(*services_);
    symbols::wireSymbols(*services_);
    // The memory keeper takes a list of documents, so the single closed one is wrapped in a list
    // of one.
    services_->close.release = [this](App&, const std::shared_ptr<Doc>& d) {
        memory_->release({d});
    };
    wireProject();
    panel::wirePanel(t);
    wireMenuSlots();
    wireRecent();
}

void Program::wireWindows() {
    Tolva& t = *tolva_;
    // Sets the operations on the model as soon as it is made, before makeWindow gives it a native
    // window, so code that gets a new window can call `ops` without testing for it.
    t.slots.windowMade = [this](App& a) { a.ops = programOps(*this, a); };
    t.slots.makeWindow = [this](App& a, platform::ui::Rect at) { return makeWindow(a, at); };
    t.slots.syncDocWatches = [](Tolva& l) { syncDocWatches(l); };
    // Goes through the shell and not through a window's poster, as a watch message has to arrive
    // whichever windows are open.
    services_->docWatch.postToUI = [this](shell::Task task) { shell_->post(std::move(task)); };
}

void Program::wirePreviews() {
    window::ImagePreviews::Env env;
    env.store = &images_;
    // A finished decode goes to the main loop rather than its window, which
    // may have closed while the document moved on.
    env.poster = [](App& a) -> platform::gfx::PostTo {
        ProgramWindow* pw = programWindow(a);
        if (!pw) return {};
        // The returned function captures the queue and neither the window nor `pw`, so a decode
        // that ends late touches no window object.
        return
            [queue = pw->native->postQueue()](shell::Task task) { queue->post(std::move(task)); };
    };
    previews_ = window::ImagePreviews::make(std::move(env));
}

void Program::wireAvatars() {
    avatars_ = git::Avatars::make({.dataDir = tolva_->dir,
                                   .poster = [this]() -> shell::Poster {
                                       // One avatar store serves all windows, so the poster is
                                       // chosen anew at each call: the last used window, else the
                                       // first in the list, else an empty poster when none is
                                       // open.
                                       auto a = tolva_->last.lock();
                                       if (!a && !tolva_->wins.empty()) a = tolva_->wins.front();
                                       ProgramWindow* pw = a ? programWindow(*a) : nullptr;
                                       return pw && pw->native ? shell::Poster(*pw->native)
                                                               : shell::Poster();
                                   },
                                   .redraw =
                                       [this] {
                                           // The store does not record which windows show a
                                           // picture, so a new one asks each window that has a
                                           // native side to rebuild.
                                           for (const auto& w : tolva_->wins)
                                               if (ProgramWindow* pw = programWindow(*w))
                                                   pw->native->requestRebuild();
                                       },
                                   .images = &images_,
                                   .icons = &icons_});
}

void Program::wireSettings() {
    SettingsSlots& settings = services_->settings;
    settings.setLocale = [this](Tolva&, const std::string& locale) {
        shell_->setInterfaceLocale(locale);
    };
    settings.repaint = [](App& a) {
        if (ProgramWindow* pw = programWindow(a)) pw->native->requestRebuild();
    };
    settings.reloadChanged = [](App& a) { reloadChanged(a); };
    settings.refreshFolders = refreshProjectFolders;
    settings.unwatch = [](App& a) {
        if (auto host = project::hostOf(a)) host->project().unwatch();
    };
    // Settings errors come with the program and no window, so they go to the program's own
    // showError, unlike the window-bound showErrorIn used for saving and opening.
    settings.showError = [this](Tolva&, std::string title, std::string detail) {
        showError(std::move(title), std::move(detail));
    };
}

void Program::wireSave() {
    SaveSlots& save = services_->save;
    save.showError = showErrorIn;
    save.messageBox = [](App& a, widgets::MessageBox box, std::function<void(Result<int>)> answer) {
        // askIn would drop the answer without a window and leave the save waiting, so the missing
        // window is reported as a failure here.
        if (!programWindow(a)) return answer(fail("the window has closed"));
        askIn(a, std::move(box), [answer](int button) { answer(button); });
    };
    save.saveDialog = [](App& a, std::string suggested, std::function<void(std::string)> answer) {
        pickIn(a, true, suggested, {}, [answer](Result<std::vector<std::string>>&& got) {
            // A failed pick and an empty one both become an empty string, so the save code sees
            // one value for no target chosen. Of several paths the first counts.
            answer(got && !got->empty() ? got->front() : std::string());
        });
    };
    save.projectFolders = projectFoldersOf;
    save.refreshFolders = refreshProjectFolders;
    save.readMarks = [](App& a) { git::readMarks(a); };
}

void Program::wireOpen() {
    OpenSlots& open = services_->open;
    // A window without settings gets this named encoding; with settings, the user's choice is read
    // at each call, so a change applies to the next file opened.
    open.fallbackEncoding = [](const App& a) {
        return a.set ? a.set->FallbackEncoding : std::string("Western (Windows 1252)");
    };
    // Detection counts as on when the window has no settings; it is off just when settings exist
    // and say so.
    open.detectIndentation = [](const App& a) { return !a.set || a.set->DetectIndentation; };
    open.addFolder = addProjectFolder;
    open.showError = showErrorIn;
    open.loopPoster = [this] { return shell_->loopPoster(); };
    open.openDialog = [](App& a, std::function<void(std::vector<std::string>)> answer) {
        shell::PickOptions options;
        // `folders` keeps its default here, and that also picks the title of the fallback prompt
        // in pickIn.
        options.several = true;
        pickIn(a, false, "", options, [answer](Result<std::vector<std::string>>&& got) {
            answer(got ? std::move(*got) : std::vector<std::string>{});
        });
    };
}

void Program::wireProject() {
    project::ProjectSlots& proj = services_->project;
    // Makes the host on first request and stores it in the window's parts, so later calls share
    // one project record. The host gets a weak reference because the window owns it through those
    // parts; a strong one would form a cycle and neither would be freed. The const_cast is needed
    // since weak_from_this on a const App yields a pointer to const.
    proj.host = [](const App& a) -> std::shared_ptr<project::ProjectHost> {
        auto& host = a.parts->project;
        if (!host) host = std::make_shared<WindowProject>(const_cast<App&>(a).weak_from_this());
        return host;
    };
    proj.showError = showErrorIn;
    proj.askMessage = askIn;
    proj.pickOpen = [](App& a, const shell::PickOptions& options, shell::Picked then) {
        pickIn(a, false, "", options, std::move(then));
    };
    proj.pickSave = [](App& a, std::string suggested, const shell::PickOptions& options,
                       shell::Picked then) {
        pickIn(a, true, std::move(suggested), options, std::move(then));
    };
}

void Program::wireMenuSlots() {
    MenuSlots& menu = services_->menu;
    menu.nativeOf = [](const App& a) -> std::shared_ptr<shell::Window> {
        ProgramWindow* pw = programWindow(a);
        return pw ? pw->native : nullptr;
    };
    menu.reopen = [this](Tolva&) { life_->reopen(); };
    menu.chordPending = [](const App& a) {
        ProgramWindow* pw = programWindow(a);
        if (!pw) return false;
        const window::Chords& ch = pw->view->core().chords;
        return ch.chord || ch.chordKeyUp != 0;
    };
    // The prefs are shared with the settings dialog and the shortcuts through installParts, so
    // this sees a key recording as soon as the dialog starts one.
    menu.recording = [](const App& a) { return a.parts->prefs && recordingKeys(*a.parts->prefs); };
    menu.schemeOf = [](const App& a) -> const theme::Scheme* {
        ProgramWindow* pw = programWindow(a);
        return pw ? pw->view->scheme : nullptr;
    };
}

void Program::wireRecent() {
    RecentSlots& recent = services_->recent;
    recent.nativeOf = [this](platform::ui::Window& toolkit) -> const NativeWindow* {
        // The toolkit window is matched by address against each open window. The result points
        // into that window's own record, so it is good just while the window stays open.
        for (const auto& w : tolva_->wins)
            if (ProgramWindow* pw = programWindow(*w); pw && pw->toolkit.get() == &toolkit)
                return pw;
        return nullptr;
    };
    recent.postTo = [](App& a, std::function<void(App&)> action) {
        // Without a program window the action is dropped, whereas launch.post in wireLaunch runs
        // its update at once.
        if (ProgramWindow* pw = programWindow(a))
            pw->post([weak = a.weak_from_this(), action] {
                // The window can close between posting and running, so the task holds it weakly
                // and does nothing if it has gone.
                if (auto a = weak.lock()) action(*a);
            });
    };
    recent.raise = [](App& a) {
        if (ProgramWindow* pw = programWindow(a)) {
            // Restoring comes first, since a minimised window has to be shown again before raising
            // and focusing it can have an effect.
            pw->native->restore();
            pw->native->raise();
            pw->native->focus();
        }
    };
    recent.addFolder = addProjectFolder;
    recent.readProject = project::projectStep;
    recent.showError = showErrorIn;
    recent.projectFolders = projectFoldersOf;
    recent.projectFile = [](const App& a) {
        auto host = project::hostOf(a);
        return host ? host->project().path : std::string();
    };
}

window::WindowSlots Program::windowSlots(App& a) {
    window::WindowSlots h;
    h.syncMenu = [](App& a, const window::Chords&) { syncMenu(a); };
    h.scheduleRelease = [this] { memory_->scheduleRelease(); };
    h.setThemeSource = [this](std::string_view source) { shell_->setThemeSource(source); };
    // The title slot gets no window as an argument, so it carries a weak reference. A title that
    // arrives after closing is ignored.
    std::weak_ptr<App> weak = a.weak_from_this();
    h.setTitle = [weak](std::string_view title) {
        auto a = weak.lock();
        if (ProgramWindow* pw = a ? programWindow(*a) : nullptr) pw->native->setTitle(title);
    };
    return h;
}

// Installs each part into the view's slots. The order matters for the two records built up on the
// way: `sideBarSlots` is filled by the icon, Git and terminal steps and then moved into the side
// bar, and `bars` is moved into installBarParts. A step that adds to either has to stand before
// that move.
void Program::installParts(App& a, window::WindowView& view, shell::Window& native) {
    // Throws std::bad_weak_ptr unless the model is already owned by a shared_ptr.
    const std::shared_ptr<App> window = a.shared_from_this();
    window::WindowSlots& slots = view.core().slots;
    panel::installPanel(slots, window, view);
    sidebar::SideBarSlots sideBarSlots;
    window::BarsSlots bars;
    // Has to precede installGitParts, which copies `iconView` out of the side bar slots as it is
    // at that moment.
    wireFileIcons(view, {icons_, iconFonts_, iconMatches_}, sideBarSlots, bars);
    installGitParts(window, view, sideBarSlots);
    WindowParts& parts = *a.parts;
    parts.terminal = installTerminal(slots, window, view, sideBarSlots, shell::Poster(native));
    std::shared_ptr<sidebar::SideBar> side =
        sidebar::installSideBar(slots, window, view, std::move(sideBarSlots));
    // One fresh prefs object is shared by the dialog, the shortcuts and menu.recording. It must be
    // replaced before the install calls below, or they would hold the old one.
    parts.prefs = std::make_shared<SettingsPrefs>();
    installSettingsDialog(slots, window, view, icons_, text_, parts.prefs,
                          installShortcuts(slots, window, view, parts.prefs));
    search::installSearch(slots, window, view)->comparisonTarget = git::comparisonFindTarget;
    effects::installEffects(slots, view, effects::systemUnit());
    // The poster is looked up by window at each call, so a picture that arrives after closing gets
    // an empty poster instead of a dangling one.
    markdown::installMarkdown(slots, window, view, images_, [weak = a.weak_from_this()] {
        auto w = weak.lock();
        ProgramWindow* pw = w ? programWindow(*w) : nullptr;
        return pw ? shell::Poster(*pw->native) : shell::Poster();
    });
    installBarParts(window, view, std::move(bars), side);
    symbols::installSymbols(slots, window);
    completion::installCompletion(slots, window);
}

void Program::installGitParts(const std::shared_ptr<App>& window, window::WindowView& view,
                              sidebar::SideBarSlots& sideBarSlots) {
    window::WindowSlots& slots = view.core().slots;
    git::installMarks(window, view, sideBarSlots);
    git::installPermalinks(slots, window);
    git::installCommitViews(slots, window, view, avatars_,
                            [icon = sideBarSlots.iconView](std::string_view path, float size,
                                                           platform::ui::Color tint) {
                                return icon(path, false, false, size, tint);
                            });
    // The new object is stored in the window's parts before anything is installed on it, so
    // gitWindowOf and the views wired below refer to the same one. Its avatars are set before
    // installGit for the same reason: the views should find them there.
    const std::shared_ptr<GitWindow> git = window->parts->git = std::make_shared<GitWindow>();
    git->env.avatars = avatars_;
    installGit(slots, window, view, sideBarSlots, git);
    wireCommitViews(*git, window);
    wireHistoryView(*git, window);
}

void Program::installBarParts(const std::shared_ptr<App>& window, window::WindowView& view,
                              window::BarsSlots bars,
                              const std::shared_ptr<sidebar::SideBar>& side) {
    window::WindowSlots& slots = view.core().slots;
    bars.icons = &icons_;
    // The side bar is held weakly, so the bars do not prolong its life; once it has gone they draw
    // an empty element in place of the buttons.
    bars.panelButtons = [weak = std::weak_ptr(side)](platform::ui::Context& c) {
        auto side = weak.lock();
        return side ? side->panelButtons(c) : platform::ui::El();
    };
    bars.rel = [](App& a, std::string_view path) {
        auto host = project::hostOf(a);
        return host ? host->project().rel(path) : project::tildePath(path);
    };
    window::installImagePreview(slots, bars, view, previews_);
    auto stripsOf = [](const App& a) -> window::TabStrips* {
        ProgramWindow* pw = programWindow(a);
        return pw ? &pw->view->core().tabs : nullptr;
    };
    // The drag code gets functions that look up a window's native side and tab strips, not
    // pointers, because a drag can outlast a window; a closed one then answers null.
    window::installTabDrag(slots, bars, view,
                           window::nativeDragPlatform(*shell_, services_->menu.nativeOf, stripsOf));
    git::installGitViews(slots, bars, window, view, [this] {
        auto text = shell_->clipboardText();
        // A clipboard that cannot be read counts as empty text.
        return text ? std::move(*text) : std::string();
    });
    // Comes last because it moves `bars` away; the preview, tab drag and Git view steps above
    // still add to it.
    window::installBars(view, std::move(bars));
}

LifeSlots Program::lifeSlots() {
    LifeSlots h;
    h.saveSession = [this] { return keeper_->saveSession(); };
    h.restoreSession = [this] { keeper_->restoreSession(); };
    h.autosave = [this] { return keeper_->autosave(); };
    h.reclaimMemory = [this](bool autosaved) { memory_->reclaimMemory(*tolva_, autosaved); };
    h.release = [this](const std::vector<std::shared_ptr<Doc>>& docs) { memory_->release(docs); };
    h.saveSettings = [](Tolva& t) { saveSettings(t); };
    // Copies the function as it is now, so wireSave must have run before; otherwise the lifecycle
    // would hold an empty function, and calling one throws std::bad_function_call.
    h.askMessage = services_->save.messageBox;
    h.showError = [this](Tolva&, std::string title, std::string detail) {
        showError(std::move(title), std::move(detail));
    };
    h.saveAll = [](App& a, std::function<void(bool)> then) { saveAllThen(a, std::move(then)); };
    h.remove = [](App& a, const std::shared_ptr<Doc>& d) { remove(a, d); };
    h.unwatch = [](App& a) {
        if (auto host = project::hostOf(a)) host->project().unwatch();
    };
    h.closeAllTerminals = [](App& a) {
        // The terminal pointer is null until installParts has run for the window, so a model
        // without a native window has nothing to close.
        if (a.parts->terminal) a.parts->terminal->dock->closeAllTerminals();
    };
    h.syncMenu = [](App& a) { syncMenu(a); };
    h.unpauseMenu = [](Tolva& t) { pauseMenu(t, false); };
    h.quit = [this] { shell_->quit(); };
    return h;
}

session::SessionSlots Program::sessionSlots() {
    session::SessionSlots h;
    // Hands out a copy of the list; changes to it take effect just when the whole list comes back
    // through setRecent.
    h.recent = [this] { return tolva_->recent; };
    h.setRecent = [this](RecentList l) { tolva_->recent = std::move(l); };
    h.project = [](App& a) -> project::Project* {
        auto host = project::hostOf(a);
        // The local `host` ends with this call, but the project stays valid because the window's
        // parts own the host. The pointer must not outlive the window.
        return host ? &host->project() : nullptr;
    };
    h.loadProject = [](App& a, const std::string& path) { return project::openProject(a, path); };
    h.nativeBounds = liveBounds;
    // This slot and the next read the program's settings without a test, so `tolva_->set` has to
    // be in place before a session is restored. The open slots use the window's settings and allow
    // for none.
    h.fallbackEncoding = [this] { return tolva_->set->FallbackEncoding; };
    h.detectIndentation = [this] { return tolva_->set->DetectIndentation; };
    h.plainTextName = [] { return PlainText(); };
    h.poster = [this] { return shell_->loopPoster(); };
    return h;
}

void Program::wireLaunch() {
    cli::LaunchSlots& launch = services_->launch;
    launch.post = [](App& a, std::function<void(App&)> update) {
        ProgramWindow* pw = programWindow(a);
        // A window model with no native side has no queue to post to, so the update runs at once,
        // inside the call. Otherwise it runs later, and callers cannot count on it being done when
        // this returns.
        if (!pw) return update(a);
        pw->post([weak = a.weak_from_this(), update] {
            if (auto a = weak.lock()) update(*a);
        });
    };
    launch.activate = [this](App* a, const std::string& token) {
        (void)token;
        // Accepts a null window, and treats it like one without a native side: nothing is
        // activated.
        ProgramWindow* pw = a ? programWindow(*a) : nullptr;
        if (!pw) return;
        pw->native->restore();
        pw->native->raise();
        pw->native->focus();
    };
    launch.windowBounds = liveBounds;
    launch.reopen = [this](Tolva&) { life_->reopen(); };
    launch.restoreSession = [this](Tolva&) { keeper_->restoreSession(); };
}

}  // namespace tolva::app
