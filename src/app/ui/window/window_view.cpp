/*
 * Turns the model into one window's element tree, frame by frame. A build first sweeps out stale
 * editor handles, then brings theme, terminal focus, shortcuts and title up to date, and only then
 * lays out the main column and the overlays, so what is drawn reads this frame's scheme and focus.
 * Parts built elsewhere come in through slots, and an empty slot adds nothing or falls back to a
 * default. The interface theme reaches the toolkit only after attach has been called.
 */
#include "app/ui/window/window_view.h"

#include <algorithm>

#include "app/model/theme/choice.h"
#include "app/model/theme/derive.h"
#include "app/services/commands/command.h"
#include "app/services/opening/open.h"
#include "app/services/settings/lifecycle.h"
#include "app/ui/menu/menu.h"

namespace tolva::app::window {

// The result views a string literal, not the argument, so it stays valid when the setting's string
// changes. The match is by case: "Dark" gives "system".
std::string_view themeSourceOf(std::string_view appearance) {
    if (appearance == "dark") return "dark";
    if (appearance == "light") return "light";
    return "system";
}

namespace {

// An empty slot gives a default element, which mainColumn tests as false and leaves out.
template <class F>
ui::El slot(const F& build, ui::Context& c) {
    return build ? build(c) : ui::El();
}

}  // namespace

WindowView::WindowView(std::shared_ptr<App> app, WindowSlots slots)
    : app_(std::move(app)), core_(std::make_shared<WindowCore>()) {
    focusTarget_.app = app_;
    core_->slots = std::move(slots);
    // Read from the core, since the parameter has been moved from by now.
    core_->glue.scheduleRelease = core_->slots.scheduleRelease;
    std::weak_ptr<App> weak = app_;
    // The core is shared and may outlive the view; a strong pointer here would keep the App alive
    // with it.
    core_->chords.run = [weak](std::string_view id) {
        if (const auto a = weak.lock()) run(*a, id);
    };
}

// The toolkit window is not owned and must outlive the view's use of it. Going through
// setBaseTheme raises the generation, so a theme cached before there was a toolkit is derived
// again and handed over.
void WindowView::attach(ui::Window& toolkit) {
    toolkit_ = &toolkit;
    setBaseTheme(toolkit.theme());
}

// One pass sorts the held input: entries of closed documents go, those of other live documents
// stay, those of `d` move out in order. With a1, b1, a2 held and a loaded, a1 and a2 are taken and
// b1 stays. What was taken is dropped if there is no toolkit or the focus has moved on.
void WindowView::loaded(const Doc& d) {
    std::vector<ui::Event> keys;
    std::erase_if(core_->held, [&](HeldInput& h) {
        const auto held = h.doc.lock();
        if (held && held.get() != &d) return false;
        if (held) keys.push_back(std::move(h.event));
        return true;
    });
    if (!toolkit_) return;
    // Dispatch builds the tree from the model first, so the keys meet the
    // editor over the text that has come in.
    toolkit_->rebuild();
    if (app_->focused.doc.get() != &d) return;
    for (const auto& e : keys)
        toolkit_->dispatch(e);
}

// The generation stands in for comparing whole themes: it rises even for an equal base, so the
// next build derives the interface theme anew.
void WindowView::setBaseTheme(ui::Theme base) {
    base_ = std::move(base);
    ++baseGen_;
    if (toolkit_) toolkit_->rebuild();
}

// The source is recorded only once the App has a window; until then each frame tries again, so the
// first frame with one makes the call.
void WindowView::syncThemeSource() {
    const std::string_view source = themeSourceOf(app_->set->Appearance);
    if (!app_->win || source == themeSource_) return;
    themeSource_ = source;
    if (core_->slots.setThemeSource) core_->slots.setThemeSource(source);
}

void WindowView::syncTheme(ui::Context& c) {
    const Settings& s = *app_->set;
    const theme::Scheme& now =
        theme::schemeFor({s.Appearance, s.LightTheme, s.DarkTheme}, base_.dark);
    // Schemes are compared by address, so schemeFor must return the same object while the choice
    // is unchanged. The first frame, with no scheme yet, counts as a switch.
    if (&now != scheme) {
        // A scheme switch repaints every colour at once instead of fading.
        c.instantFrame();
        scheme = &now;
    }
    const float size = uiFontSize(&s);
    ThemeCache& t = themeCache_;
    // Every input of the theme must be compared here; one left out would keep the old theme on
    // screen after it changed.
    if (t.theme && t.scheme == scheme && t.font == s.UIFont && t.fontSize == size &&
        t.base == baseGen_)
        return;
    ui::Theme built = theme::uiTheme(*scheme, base_);
    if (!s.UIFont.empty()) built.fontFamily = s.UIFont;
    built.fontSize = size;
    t.scheme = scheme;
    t.font = s.UIFont;
    t.fontSize = size;
    t.base = baseGen_;
    t.theme = built;
    if (toolkit_) toolkit_->setTheme(std::move(built));
}

void WindowView::syncTerminalFocus(ui::Context& c) {
    const TerminalFocus* dock = core_->slots.terminal.get();
    if (!dock || !dock->open()) {
        termFocused = termPanelFocused = false;
        return;
    }
    const bool panel = dock->panelFocused(c);
    // Only the step into the panel clears the focused place, not each frame spent there.
    // termPanelFocused still holds the last frame's answer here, so it must be written after this
    // test.
    if (panel && !termPanelFocused) app_->focused = {};
    termFocused = dock->viewFocused(c);
    termPanelFocused = panel;
}

void WindowView::prepare(ui::Context& c) {
    App& a = *app_;
    WindowSlots& slots = core_->slots;
    syncThemeSource();
    syncTheme(c);
    // A running tab cycle ends on the first frame without Ctrl held, also
    // when the window lost the focus (which forgets held keys).
    a.syncFocus(c.windowFocused() && (c.modsHeld() & ui::mods::Ctrl) != 0);
    syncTerminalFocus(c);
    if (slots.syncGit) slots.syncGit(a);
    a.trackJumps();
    if (slots.dropStaleDrag) slots.dropStaleDrag(a);
    if (slots.syncImages) slots.syncImages(a);
    const auto tolva = a.tolva.lock();
    ShortcutScope scope;
    scope.termFocused = termFocused;
    scope.recording = slots.recording && slots.recording();
    scope.global = !boxes_.showing();
    shortcuts(c, app_, core_->chords, tolva ? tolva->keys : nullptr, scope);
    syncTitle(a, title_, slots.setTitle);
    if (slots.syncMenu) slots.syncMenu(a, core_->chords);
}

// The sweep has to run before shownDocs_ is cleared, or every handle would go. With handles 1, 2,
// 3 and documents 1, 2 shown last time, 3 is dropped.
ui::El WindowView::build(ui::Context& c) {
    // The last tree is done with its handles: keep those of the documents
    // it showed.
    std::erase_if(handles_, [&](const auto& h) {
        return std::find(shownDocs_.begin(), shownDocs_.end(), h.first) == shownDocs_.end();
    });
    shownDocs_.clear();
    prepare(c);
    ui::El root = mainColumn(c);
    if (core_->chords.chord) {
        Chords* chords = &core_->chords;
        root.observe([chords, inv = c.invalidator()](const ui::Event& e) {
            if (observeChord(*chords, e)) inv.rebuild();
        });
    }
    overlays(c);
    return root;
}

ui::El WindowView::workspace(ui::Context& c) {
    if (core_->slots.workspace) return core_->slots.workspace(c);
    return groupsView(c);
}

// The first call only notes the width. In a drag from 200 to 260 nothing is written while the
// pointer is pressed; the first build after the release finds 260 against 200 and saves it.
void WindowView::saveSideWidth(ui::Context& c) {
    const float now = app_->set->SideBarWidth;
    if (!savedSideWidth_) savedSideWidth_ = now;
    if (c.pointer("side split").pressed || *savedSideWidth_ == now) return;
    // Written once when the drag ends, not on every move.
    savedSideWidth_ = now;
    if (const auto t = app_->tolva.lock()) {
        changeSettings(*t, [now](Settings& s) { s.SideBarWidth = now; });
    }
}

ui::El WindowView::mainColumn(ui::Context& c) {
    App& a = *app_;
    WindowSlots& slots = core_->slots;
    const theme::Chrome chrome = theme::shell(*this);
    std::weak_ptr<App> weak = app_;
    ui::El col = ui::column().grow().fillWidth().fillHeight().background(chrome.bg).key("window");
    col.onFileDrop([weak, &slots](std::span<const std::string> paths, ui::Point) {
        const auto a = weak.lock();
        if (!a) return;
        const std::vector<std::string> list(paths.begin(), paths.end());
        slots.open ? slots.open(*a, list) : app::open(*a, list);
    });
    col.child(menuBarView(c, a, "menu bar"));
    if (a.side != SidePanel::none) {
        saveSideWidth(c);
        // Without a side bar slot the split still gets an empty first pane.
        ui::El side = slots.sideBar ? slots.sideBar(c) : ui::box();
        ui::El s = ui::splitPixels(ui::Axis::Horizontal, a.set->SideBarWidth, side, workspace(c))
                       .key("side split")
                       .grow()
                       .fillWidth()
                       .minHeight(0);
        if (comfortable(a)) s.splitGap(0);
        col.child(s);
    } else {
        col.child(ui::column().grow().fillWidth().minHeight(0).child(workspace(c)));
    }
    for (const auto* bar : {&slots.findInFilesBar, &slots.statusBar, &slots.draggedTab})
        if (ui::El built = slot(*bar, c)) col.child(built);
    return col;
}

void WindowView::overlays(ui::Context& c) {
    WindowSlots& slots = core_->slots;
    for (const auto* layer :
         {&slots.scrollBack, &slots.panelView, &slots.tabSwitcherView, &slots.settingsView})
        if (*layer) (*layer)(c);
    boxes_.build(c, "message boxes");
}

// An App without settings counts as not comfortable.
bool comfortable(const App& a) {
    return a.set && a.set->LayoutStyle == "comfortable";
}

}  // namespace tolva::app::window
