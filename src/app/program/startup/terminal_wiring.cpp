/*
 * Builds one window's terminal dock and connects it to that window both ways. The dock reaches the
 * window through the callbacks of its host, while the window draws and questions the dock through
 * slots. Each draw first copies the current settings and scheme into the shared TerminalWindow,
 * then hands the views an environment that refers to them. The host and the slots hold window and
 * dock weakly, so neither keeps the other alive.
 */
#include "app/program/startup/terminal_wiring.h"

#include "app/model/theme/derive.h"
#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/notices.h"
#include "app/program/startup/program_window.h"
#include "app/services/commands/command.h"
#include "app/services/commands/text_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/keys/keymap.h"
#include "app/services/opening/open.h"
#include "app/services/project/project_slots.h"
#include "app/services/settings/lifecycle.h"
#include "app/ui/markdown/preview.h"
#include "app/ui/panel/goto_files.h"
#include "app/ui/terminal/native_session.h"
#include "platform/sys/paths.h"

namespace tolva::app {

namespace ui = platform::ui;

namespace {

// Filled by position, so the order must follow the fields of TermChrome.
terminal::TermChrome termChrome(const theme::Chrome& c) {
    return {c.bg, c.hover, c.line, c.panel, c.tab, c.text, c.muted};
}

// The settings and scheme the dock reads this frame.
void sync(TerminalWindow& t, const App& a, const theme::Scheme* s) {
    if (a.set) {
        const Settings& set = *a.set;
        t.settings.terminalFont = set.TerminalFont;
        t.settings.terminalFontSize = set.TerminalFontSize;
        t.settings.fontOptions = set.FontOptions;
        t.settings.layoutStyle = set.LayoutStyle;
        // `settingsSplit` starts at -1, so the first frame takes the stored value. With 0.3 stored
        // and the divider dragged to 0.5, both sides here are still 0.3 and the drag stays;
        // storing 0.4 later would replace it.
        if (set.TerminalSplit != t.settingsSplit) {
            t.settingsSplit = set.TerminalSplit;
            t.settings.terminalSplit = set.TerminalSplit;
        }
    }
    // Compared by address: the same scheme object keeps the same record, and with no scheme the
    // last record stays.
    if (s && s != t.schemeOf) {
        t.schemeOf = s;
        t.scheme = std::make_shared<const terminal::TermScheme>(
            terminal::TermScheme{s->dark, s->fg, s->bg, s->caret, s->sel, s->find});
    }
}

// Where a tab stands for a new terminal: its file, else the file of the
// document a comparison or a preview shows.
std::string referencePath(const Doc& d) {
    if (!d.path.empty()) return d.path;
    std::shared_ptr<Doc> src = d.comparison ? d.comparison->source() : nullptr;
    // A preview is looked for only when no comparison gave a source.
    if (const markdown::MdPreview* p = src ? nullptr : markdown::previewOf(d)) src = p->source();
    return src ? src->path : std::string();
}

terminal::DockHost dockHost(const std::shared_ptr<App>& app,
                            const std::weak_ptr<TerminalWindow>& wt,
                            platform::shell::Poster poster) {
    // TerminalWindow owns the dock and the dock is given these callbacks, so a strong reference to
    // either in here could make a cycle that is never freed.
    const std::weak_ptr<App> weak = app;
    terminal::DockHost h;
    h.post = [poster](std::function<void()> step) { poster.post(std::move(step)); };
    h.clearFocusedPlace = [weak] {
        if (auto a = weak.lock()) a->focused = {};
    };
    h.focusGroup = [weak] {
        if (auto a = weak.lock()) a->focusGroup(a->focus);
    };
    h.notifyError = [weak](const std::string& text) {
        if (auto a = weak.lock()) window::notifyError(*a, text);
    };
    h.terminalFontSize = [weak] {
        auto a = weak.lock();
        return a && a->set ? a->set->TerminalFontSize : terminal::kDefaultTerminalFontSize;
    };
    h.setTerminalFontSize = [weak](float size) {
        if (auto a = weak.lock()) opsOf(*a).text->setTerminalFontSize(size);
    };
    h.projectFolders = [weak] {
        auto a = weak.lock();
        auto host = a ? project::hostOf(*a) : nullptr;
        return host ? host->project().folders : std::vector<std::string>{};
    };
    h.referencePath = [weak] {
        auto a = weak.lock();
        auto d = a ? a->current() : nullptr;
        return d ? referencePath(*d) : std::string();
    };
    h.openFile = [weak](const std::string& path, int line, int col) {
        auto a = weak.lock();
        if (!a) return;
        // The jump runs in the callback, on whichever document is current by then; a `line` of 0
        // or less opens the file without moving in it.
        open(*a, {path}, [line, col](App& a) {
            if (auto d = a.current(); d && line > 0) panel::goToLine(*d, line, col);
        });
    };
    h.scheme = [wt] {
        auto t = wt.lock();
        return t ? t->scheme : terminal::SchemeRef();
    };
    // Points into the TerminalWindow, so the result must not be kept past it.
    h.settings = [wt]() -> const terminal::TermSettings* {
        auto t = wt.lock();
        return t ? &t->settings : nullptr;
    };
    // Looked up at each call, because the toolkit window may come later than the dock; while it is
    // missing a default invalidator is given.
    h.invalidator = [weak] {
        auto a = weak.lock();
        ProgramWindow* pw = a ? programWindow(*a) : nullptr;
        return pw && pw->toolkit ? pw->toolkit->invalidator() : ui::Invalidator();
    };
    h.home = [] {
        auto home = platform::sys::homeDirectory();
        return home ? home->string() : std::string();
    };
    return h;
}

// The views' environment of this frame.
terminal::PanelEnv panelEnv(TerminalWindow& t, App& a, window::WindowView& view) {
    // Comes first, since the scheme and settings put into `env` below are those of `t`.
    sync(t, a, view.scheme);
    terminal::PanelEnv env;
    if (view.scheme) env.shell = env.chrome = termChrome(theme::shell(view));
    env.scheme = t.scheme;
    env.settings = &t.settings;
    const std::weak_ptr<App> weak = a.weak_from_this();
    env.keyText = [weak](std::string_view command) {
        auto a = weak.lock();
        auto l = a ? a->tolva.lock() : nullptr;
        return l && l->keys ? text(*l->keys, command) : std::string();
    };
    env.runCommand = [weak](std::string_view command) {
        if (auto a = weak.lock()) run(*a, command);
    };
    // Holds the view by reference, so `env` must not outlive it.
    env.groupsView = [&view](ui::Context& c) { return view.groupsView(c); };
    env.saveSettings = [weak, tp = &t] {
        auto a = weak.lock();
        auto l = a ? a->tolva.lock() : nullptr;
        if (!l) return;
        const float split = tp->settings.terminalSplit;
        // Marked as seen before it is stored: otherwise the next `sync` would take the split for a
        // change made elsewhere and set it again, over any drag since.
        tp->settingsSplit = split;
        changeSettings(*l, [split](Settings& s) { s.TerminalSplit = split; });
    };
    return env;
}

// The dock's focus as the window reads it.
class DockFocus : public window::TerminalFocus {
public:
    // Held weakly, so each answer turns to false once the dock has gone.
    explicit DockFocus(std::weak_ptr<terminal::TerminalDock> dock) : dock_(std::move(dock)) {}
    bool open() const override {
        auto d = dock_.lock();
        return d && d->open;
    }
    bool panelFocused(ui::Context&) const override {
        auto d = dock_.lock();
        return d && d->panelFocused();
    }
    bool viewFocused(ui::Context&) const override {
        auto d = dock_.lock();
        return d && d->viewFocused();
    }

private:
    std::weak_ptr<terminal::TerminalDock> dock_;
};

}  // namespace

// The caller must keep the result: the slots hold it weakly, and when it goes the workspace shows
// the groups alone and the button is empty. `view` is held by plain pointer, so it must live as
// long as the slots are called.
std::shared_ptr<TerminalWindow> installTerminal(window::WindowSlots& slots,
                                                const std::shared_ptr<App>& a,
                                                window::WindowView& view,
                                                sidebar::SideBarSlots& sideBarSlots,
                                                platform::shell::Poster poster) {
    auto t = std::make_shared<TerminalWindow>();
    // `t` exists before its dock because the host needs a weak reference to it; until this
    // assignment its `dock` is null.
    t->dock = terminal::TerminalDock::make(
        dockHost(a, t, std::move(poster)),
        [](const terminal::TermSessionOpts& o) { return terminal::newNativeTermSession(o); });
    const std::weak_ptr<TerminalWindow> wt = t;
    const std::weak_ptr<App> weak = a;
    window::WindowView* v = &view;
    slots.workspace = [wt, weak, v](ui::Context& c) {
        auto t = wt.lock();
        auto a = weak.lock();
        if (!t || !a) return v->groupsView(c);
        terminal::PanelEnv env = panelEnv(*t, *a, *v);
        return terminal::workspaceView(c, *t->dock, env);
    };
    slots.terminal = std::make_shared<DockFocus>(t->dock);
    sideBarSlots.terminalButton = [wt, weak, v](ui::Context& c) {
        auto t = wt.lock();
        auto a = weak.lock();
        // Without a scheme there is no button, whereas the workspace is still drawn, with default
        // chrome.
        if (!t || !a || !v->scheme) return ui::El();
        terminal::PanelEnv env = panelEnv(*t, *a, *v);
        return terminal::terminalPanelButton(c, *t->dock, env);
    };
    return t;
}

void holdForTerminals(NativeWindow& native, std::weak_ptr<const TerminalWindow> terminal) {
    native.holdsTerminals = [terminal = std::move(terminal)] {
        const auto t = terminal.lock();
        // Worked out at each call, so the answer follows terminals opened and closed later.
        return t && t->dock && t->dock->hasTerminals();
    };
}

}  // namespace tolva::app
