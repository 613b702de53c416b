/*
 * Runs the program from launch to exit. `run` first settles whether this process is the instance
 * or hands its arguments to one already running, then creates the shell, updater, model, session
 * keeper and lifecycle in that order, since later ones use earlier ones. Restored windows are at
 * first only models; `ready` gives them native windows through `makeWindow`. From then on shell
 * callbacks for focus, closing, opened files and theme changes lead back into this class, and the
 * destructor undoes the ownership rings.
 */
#include "app/program/startup/program.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>

#include "app/catalog.h"
#include "app/messages.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/window_parts.h"
#include "app/program/startup/frame_log.h"
#include "app/program/startup/program_window.h"
#include "app/program/startup/terminal_wiring.h"
#include "app/program/startup/update_wiring.h"
#include "app/services/cli/hand_over.h"
#include "app/services/cli/open_cli.h"
#include "app/services/commands/window_ops.h"
#include "app/services/git/branch_host.h"
#include "app/services/opening/open.h"
#include "app/services/project/project_slots.h"
#include "app/services/reload/docwatch.h"
#include "app/services/reload/reload.h"
#include "app/services/settings/lifecycle.h"
#include "app/services/slots/services.h"
#include "app/services/update/config.h"
#include "app/ui/menu/menu.h"
#include "base/threads.h"
#include "platform/msgfmt/registry.h"
#include "platform/shell/background.h"
#include "platform/sys/paths.h"
#include "platform/ui/palette.h"

namespace tolva::app {

namespace shell = platform::shell;
namespace ui = platform::ui;

// Touching the catalogs first registers their languages; a tag resolved earlier would have nothing
// to match. With them in place "zh-CN" resolves to "zh-Hans".
void prepareLocale(std::function<std::string()> locale) {
    (void)catalog();
    platform::msgfmt::setLocaleHook([locale = std::move(locale)] {
        // The source is asked again on each call of the hook, so a later change of locale is
        // picked up. An empty source gives an empty tag.
        const std::string tag = locale ? locale() : std::string();
        return platform::msgfmt::resolveLocale(std::span(&tag, 1));
    });
}

Program::Program() : services_(std::make_shared<Services>()) {}

void Program::wire(std::string dir) {
    tolva_ = newTolva(std::move(dir), {}, services_);
    wireSlots();
    wireLaunch();
}

Program::~Program() {
    // The shells of windows still open when the run loop ended end here;
    // the windows' views hold their models and the models their windows and
    // parts: break the rings while the GL context still exists.
    if (tolva_) {
        // The parts are replaced by an empty set and not by null, so code reached during the
        // teardown can still follow `parts`. Terminals are closed first, while their dock is there
        // to do it.
        for (const auto& w : tolva_->wins) {
            if (w->parts->terminal) w->parts->terminal->dock->closeAllTerminals();
            w->parts = std::make_shared<WindowParts>();
            w->win.reset();
        }
    }
    // Holds the most recently closed window, which is no longer reached through the loop above.
    graveyard_.clear();
    // The hook `run` installed reads the platform application's locale.
    if (shell_) platform::msgfmt::setLocaleHook(nullptr);
}

// A number is the exit status of a launch that was handed over. No value means carry on as a
// program, either holding the lock or, after an error, without one.
std::optional<int> Program::becomeTheInstance(const std::vector<std::string>& args) {
    auto runtime = platform::sys::runtimeDirectory();
    if (!runtime) {
        std::fprintf(stderr, "tolva: no runtime folder, so every launch runs alone: %s\n",
                     runtime.error().message.c_str());
        return std::nullopt;
    }
    auto lock = shell::InstanceLock::acquire(*runtime);
    if (!lock) {
        std::fprintf(stderr,
                     "tolva: cannot take the instance lock, so every launch runs alone: %s\n",
                     lock.error().message.c_str());
        return std::nullopt;
    }
    // Three outcomes: an error was dealt with above, a held lock makes this the instance, and an
    // empty one means another process has it.
    if (*lock) {
        lock_ = std::move(*lock);
        return std::nullopt;
    }
    const cli::HandOverEnd end = cli::handOverOrFail(*runtime, cli::thisLaunch(args));
    if (!end.stderrText.empty()) std::fputs(end.stderrText.c_str(), stderr);
    return end.status;
}

// Returns the hand-over's status, 1 when a needed part or the run loop cannot start, and 0 after a
// normal end. The order of the steps matters throughout, as the callbacks set here reach members
// filled in further up.
int Program::run(const std::vector<std::string>& args) {
    if (auto status = becomeTheInstance(args)) return *status;
    auto frameLog = openFrameLog(args);
    if (!frameLog) {
        std::fprintf(stderr, "tolva: %s\n", frameLog.error().message.c_str());
        return 1;
    }
    frameLog_ = std::move(*frameLog);

    auto created = shell::ApplicationOptions{};
    std::string dir;
    // Without a data folder the path stays empty and start-up goes on.
    if (auto data = platform::sys::dataDirectory()) dir = data->string();
    created.dataDirectory = dir;
    // Closing the last window is a quit the lifecycle decides on.
    created.quitWhenLastWindowCloses = true;
    auto made = shell::Application::create(created);
    if (!made) {
        std::fprintf(stderr, "tolva: %s\n", made.error().message.c_str());
        return 1;
    }
    shell_ = std::move(*made);
    prepareLocale([shell = shell_.get()] { return shell->interfaceLocale(); });

    // Needs the shell for both its clock and its timers. The releaser keeps a reference to the
    // clock, so the shell has to outlive it.
    memory_ = std::make_unique<MemoryReleaser>(shell_->clock(), [this] {
        MemorySlots h = platformMemorySlots();
        h.after = [this](Clock::Duration delay, std::function<void()> task) {
            shell_->timers().after(delay, std::move(task));
        };
        return h;
    }());

    // Comes before `wire`, so the model does not exist yet; the updater's background service
    // allows for that.
    if (auto updater = initUpdater(); !updater) {
        std::fprintf(stderr, "tolva: %s\n", updater.error().message.c_str());
        return 1;
    }

    wire(dir);
    // The steps look up `updater_` when they are called, not now.
    updateReporter_ = std::make_shared<UpdateReporter>(
        tolva_, UpdaterSteps{.check = [this] { updater_->checkNow(); },
                             .install = [this] { updater_->installOffer(); },
                             .dismiss = [this] { updater_->dismissOffer(); },
                             .quit = [this] { shell_->quit(); }});
    wireUpdater(*services_, *updater_, updateReporter_);
    keeper_ = session::SessionKeeper::make(tolva_, sessionSlots());
    life_ = std::make_unique<Lifecycle>(tolva_, lifeSlots());

    keeper_->restoreSession();
    // Noted before the fallback window is added, since the command line is told whether a session
    // came back, not whether a window exists.
    const bool restored = !tolva_->wins.empty();
    if (!restored) tolva_->newWindow();
    // Focus has not been reported yet, so the first window stands in as the last one used.
    if (!tolva_->last.lock()) tolva_->last = tolva_->wins.front();

    shell_->setThemeSource(window::themeSourceOf(tolva_->set->Appearance));
    // Set ahead of the windows: no locale handler is installed yet, and `makeWindow` reads the
    // current locale for each new one.
    shell_->setInterfaceLocale(tolva_->set->locale());

    // With an error code an unreadable working folder gives an empty path instead of an exception.
    std::error_code ec;
    const std::string wd = std::filesystem::current_path(ec).string();
    cli::openCLILaunch(*tolva_, args, wd, restored);

    // Runs after the command line, so a window that received a file there gets no blank tab beside
    // it.
    for (const auto& w : tolva_->wins) {
        const bool hasTab = std::any_of(w->groups.begin(), w->groups.end(),
                                        [](const auto& g) { return !g->docs.empty(); });
        if (!hasTab) w->add("", "");
    }

    shell_->onReady([this] { ready(); });
    if (lock_) {
        // Hand-overs arrive on the listener's thread; posted closures run
        // only once the ready handler has.
        lock_->listen(cli::handOverReceiver([this](cli::HandOverMessage m) {
            shell_->post([this, m = std::move(m)] {
                cli::openCLISecondInstance(*tolva_, m.args, m.workingDir, m.activationToken);
            });
        }));
    }
    // Takes files the system asks the program to open, as opposed to those in the arguments.
    shell_->onOpenFile([this](const std::string& path) { openFile(path); });
    shell_->onDarkChanged([this](bool dark) {
        for (const auto& w : tolva_->wins)
            if (auto* pw = programWindow(*w)) pw->view->setBaseTheme(ui::defaultTheme(dark));
    });
    auto ran = shell_->run();
    // Watches, reads, searches and writes still under way end and are joined
    // before anything they reach goes.
    programThreads().join();
    if (!ran) {
        std::fprintf(stderr, "tolva: fatal: the run loop did not start: %s\n",
                     ran.error().message.c_str());
        return 1;
    }
    // An installed update starts once this instance has let go of its lock.
    if (updater_->relaunchPending()) {
        lock_.reset();
        if (auto relaunched = updater_->relaunchAfterExit(); !relaunched)
            std::fprintf(stderr, "tolva: the update did not start: %s\n",
                         relaunched.error().message.c_str());
    }
    return 0;
}

Result<void> Program::initUpdater() {
    update::UpdaterServices services;
    services.http = &http_;
    services.timers = &shell_->timers();
    // Cut to whole seconds, the precision the service takes.
    services.now = [] {
        return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    };
    // Network work runs on the last-focused window's tasks.
    services.background = [this](shell::Step step) {
        // Looked up for each step, so the work follows the focus. Before the model exists, or when
        // the last window is gone or has no native side, a default poster is used.
        auto a = tolva_ ? tolva_->last.lock() : nullptr;
        ProgramWindow* pw = a ? programWindow(*a) : nullptr;
        shell::background(pw ? shell::Poster(*pw->native) : shell::Poster(), std::move(step));
    };
    auto made =
        update::initUpdater(std::string(update::buildValues().version), std::move(services));
    if (!made) return std::unexpected(made.error());
    updater_ = std::move(*made);
    // Started once it is stored in the member, because callbacks go through `updater_`.
    updater_->start();
    return {};
}

// Called by the shell when it is ready. The menu comes first, then the native windows, and
// messages come last because `showError` falls back to stderr while no window can show them.
void Program::ready() {
    Tolva& t = *tolva_;
    installMenu(t);
    shell_->onLocaleChanged([this](const std::string& locale) {
        for (const auto& w : tolva_->wins)
            if (auto* pw = programWindow(*w)) pw->toolkit->setLocale(locale);
        refreshMenu(*tolva_);
    });
    // Walks a copy, so a change to the list while windows are made cannot upset the loop. A window
    // that already has its native side is left alone.
    for (const auto& w : std::vector(t.wins)) {
        if (!w->win) w->win = makeWindow(*w, w->bounds);
    }
    t.ready = true;
    shell_->onQuitRequest([this](shell::Refusable& r) { life_->quitRequested(r); });
    reportSettingsError(t);
    if (auto notice = keeper_->takeNotice()) showError(notice->title, notice->detail);
    // This tick drives the lifecycle's periodic work for as long as the loop runs.
    shell_->timers().every(std::chrono::seconds(3), [this] { life_->tick(); });
}

// Returns null when the system refuses a window, leaving `a.win` as it was. Otherwise native
// window, view, parts, toolkit and painter are built in that order, since each step takes what
// came before it.
std::shared_ptr<NativeWindow> Program::makeWindow(App& a, ui::Rect bounds) {
    shell::WindowOptions o;
    o.title = "Tolva";
    o.width = 1100;
    o.height = 760;
    o.minWidth = 480;
    o.minHeight = 320;
    // The first window in the list uses the bounds saved under "main". Others use the given bounds
    // if they have a width: {0, 0, 0, 0} leaves the default 1100 by 760.
    if (!tolva_->wins.empty() && tolva_->wins.front().get() == &a) {
        o.savedBoundsKey = "main";
    } else if (bounds.w > 0) {
        o.bounds = shell::WindowBounds{int(bounds.x), int(bounds.y), int(bounds.w), int(bounds.h)};
    }
    auto native = shell_->createWindow(o);
    if (!native) {
        std::fprintf(stderr, "tolva: cannot open a window: %s\n", native.error().message.c_str());
        return nullptr;
    }
    auto pw = std::make_shared<ProgramWindow>();
    pw->native = *native;
    pw->view = std::make_unique<window::WindowView>(a.shared_from_this(), windowSlots(a));
    // The raw pointer serves the build and `loaded` closures. It stays good when `pw` is passed
    // around, as the view lives on the heap and `pw` owns it.
    window::WindowView* view = pw->view.get();
    // Must precede `holdForTerminals`, which takes the terminal part from `a.parts`.
    installParts(a, *view, **native);
    pw->toolkit = std::make_unique<ui::Window>([view](ui::Context& c) { return view->build(c); },
                                               shell_->clock(), text_);
    pw->toolkit->setTheme(ui::defaultTheme(shell_->dark()));
    pw->toolkit->setLocale(platform::msgfmt::currentLocale());
    view->attach(*pw->toolkit);
    pw->painter = std::make_unique<platform::gfx::WindowPainter>(*pw->native, *pw->toolkit, text_,
                                                                 images_.source());
    if (frameLog_) logFrames(frameLog_, *pw->native, *pw->toolkit);
    // These closures are stored in `pw`, which owns the native window. Holding it weakly turns a
    // late call into nothing instead of prolonging its life.
    pw->close = [weak = std::weak_ptr(pw->native)] {
        if (auto n = weak.lock()) n->close();
    };
    pw->rebuild = [weak = std::weak_ptr(pw->native)] {
        if (auto n = weak.lock()) n->requestRebuild();
    };
    pw->loaded = [view](const Doc& d) { view->loaded(d); };
    pw->after = [timers = &shell_->timers()](Clock::Duration delay, std::function<void()> task) {
        timers->after(delay, std::move(task));
    };
    // Once the native window is gone this yields a zero rectangle.
    pw->liveBounds = [weak = std::weak_ptr(pw->native)] {
        const auto n = weak.lock();
        const shell::WindowBounds b = n ? n->bounds() : shell::WindowBounds{};
        return ui::Rect{float(b.x), float(b.y), float(b.width), float(b.height)};
    };
    holdForTerminals(*pw, a.parts->terminal);
    std::weak_ptr<App> weak = a.weak_from_this();
    // Loss of focus is ignored, so `last` still names this window while another program is in
    // front.
    pw->native->onFocus([this, weak](bool on) {
        if (auto a = weak.lock(); a && on) focused(*a);
    });
    pw->native->onCloseRequest([this, weak](shell::Refusable& r) {
        if (auto a = weak.lock()) life_->closing(*a, r);
    });
    pw->native->onClosed([this, weak] {
        auto a = weak.lock();
        if (!a) return;
        // The handler runs inside the window being closed: its parts are
        // let go of once the program ends or the next window closes.
        graveyard_.clear();
        // Stored before `closed` is told, so the window survives whatever that call lets go of.
        // Clearing first means one closed window at most is kept.
        graveyard_.push_back(a->win);
        life_->closed(*a);
    });
    // Set only when the window is complete, and before the watches are synchronized.
    a.win = pw;
    tolva_->slots.syncDocWatches(*tolva_);
    return pw;
}

// Files and repositories may have changed while another window or program was in front, so this
// reads them again. `last` is set first, which makes this the window the later steps see as
// current.
void Program::focused(App& a) {
    Tolva& t = *tolva_;
    t.last = a.weak_from_this();
    if (t.menu) t.menu->state = {};
    syncMenu(a);
    t.slots.syncDocWatches(t);
    reloadChanged(a);
    opsOf(a).git->readGit();
    if (auto host = project::hostOf(a)) {
        project::Project& p = host->project();
        // Both containers are emptied and the generation raised together, so no entry from before
        // the focus is used again.
        p.dirs.clear();
        p.dirItems.clear();
        ++p.treeGen;
        host->readMarks();
    }
}

// With no window left the lifecycle is asked to reopen one; if there is still none, the path is
// dropped.
void Program::openFile(const std::string& path) {
    if (tolva_->wins.empty()) life_->reopen();
    auto a = tolva_->last.lock();
    // `last` can be expired while other windows remain.
    if (!a && !tolva_->wins.empty()) a = tolva_->wins.front();
    if (!a) return;
    if (auto* pw = programWindow(*a)) {
        // Posted to the window and held weakly: if it closes before the closure runs, nothing is
        // opened.
        pw->post([weak = a->weak_from_this(), path] {
            if (auto a = weak.lock()) app::open(*a, {path});
        });
    } else {
        app::open(*a, {path});
    }
}

// Prefers the last-focused window, then the first. Without a native side the text goes to stderr,
// so an error during start-up is still reported.
void Program::showError(std::string title, std::string detail) {
    auto a = tolva_ ? tolva_->last.lock() : nullptr;
    if (!a && tolva_ && !tolva_->wins.empty()) a = tolva_->wins.front();
    if (!a || !programWindow(*a)) {
        std::fprintf(stderr, "tolva: %s: %s\n", title.c_str(), detail.c_str());
        return;
    }
    showErrorIn(*a, std::move(title), std::move(detail));
}

}  // namespace tolva::app
