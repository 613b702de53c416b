/*
 * Keeps the shared model in step with the last-focused window. `rebuild` replaces the model and
 * raises its generation, while `syncMenu` compares state keys and changes marks in place, which
 * costs little on frames where nothing changed. Pausing goes through a rebuild, since accelerators
 * are part of the built items. Until `installMenu` has run, a pause is only remembered and a
 * refresh does nothing.
 */
#include <string>
#include <utility>

#include "app/model/files/encodings.h"
#include "app/model/files/indentation.h"
#include "app/model/files/line_endings.h"
#include "app/model/settings/styles.h"
#include "app/model/theme/choice.h"
#include "app/model/workspace/layout.h"
#include "app/services/commands/terminal_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/recent/recent.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/window_menu.h"
#include "platform/shell/window.h"

namespace tolva::app {
namespace {

namespace widgets = platform::ui::widgets;

// The style the marks show: the one named by the setting, else the first.
std::string_view shownStyle(std::string_view setting) {
    for (const LayoutStyle& s : layoutStyleTable())
        if (s.name == setting) return s.name;
    // Relies on the table having at least one row.
    return layoutStyleTable().front().name;
}

// Runs on the shared model and on the windows' copies. The ids must match those built in
// menu_items.cpp: a tab size of 4 marks `set_setting tab_size 4`.
void applyMarks(widgets::MenuModel& m, const MenuStateKey& k) {
    m.setChecked("toggle_side_bar", k.side != SidePanel::none);
    m.setChecked("toggle_terminal", k.termOpen);
    m.setChecked("toggle_word_wrap", k.wordWrap);
    m.setChecked("toggle_rampage_mode", k.rampage);
    m.setChecked("layout " + k.layout, true);
    m.setChecked("layout_style " + std::string(shownStyle(k.layoutStyle)), true);
    m.setChecked("scheme " + k.scheme, true);
    m.setChecked("toggle_setting translate_tabs_to_spaces", k.spaces);
    m.setChecked("set_setting tab_size " + std::to_string(k.tabSize), true);
    for (const LineEnding& e : lineEndingTable())
        if (e.text == k.ending) m.setChecked(e.commandID(), true);
    m.setEnabled("revert", k.revert);
    for (const FileEncoding& e : encodingTable())
        m.setEnabled(e.reopenID(), k.reopen);
}

// Builds and installs a new bar: every window takes a copy on its next
// frame, and the marks are applied afresh.
void rebuild(Tolva& t, AppMenu& menu) {
    // `newMenu` reads the paused flag, so the flag must be stored before this call. Clearing
    // `state` matters as well: the new items have no marks, and an equal key would make the sync
    // skip them.
    menu.model = newMenu(t);
    ++menu.generation;
    menu.state = {};
    menu.windows = windowMenuKey(t);
    for (const auto& w : t.wins)
        if (auto native = nativeOf(*w)) native->requestRebuild();
    if (auto last = t.last.lock()) syncMenu(*last);
}

// The two slots may be unset and then count as not pausing; the terminal is asked only when
// neither of them pauses.
bool paused(App& a) {
    const MenuSlots& h = a.services().menu;
    return (h.recording && h.recording(a)) || (h.chordPending && h.chordPending(a)) ||
           opsOf(a).terminal->termFocused();
}

}  // namespace

AppMenu& appMenu(Tolva& t) {
    if (!t.menu) t.menu = std::make_shared<AppMenu>();
    return *t.menu;
}

void installMenu(Tolva& t) {
    AppMenu& menu = appMenu(t);
    // Set before the rebuild, whose sync would otherwise return early and leave the first bar
    // without marks.
    menu.installed = true;
    rebuild(t, menu);
}

void refreshMenu(Tolva& t) {
    AppMenu& menu = appMenu(t);
    if (menu.installed) rebuild(t, menu);
}

void pauseMenu(Tolva& t, bool paused) {
    AppMenu& menu = appMenu(t);
    if (menu.paused == paused) return;
    menu.paused = paused;
    refreshMenu(t);
}

const theme::Scheme& menuScheme(const App& a) {
    if (const auto& of = a.services().menu.schemeOf)
        if (const theme::Scheme* s = of(a)) return *s;
    static const Settings defaults;
    const Settings& s = a.set ? *a.set : defaults;
    return theme::schemeFor({s.Appearance, s.LightTheme, s.DarkTheme}, false);
}

// Starts from the settings, or the defaults when there are none, then lets a text document
// override the tab width, indentation and line ending. `valid` is set, so the result never equals
// a cleared key.
MenuStateKey menuStateOf(App& a) {
    static const Settings defaults;
    const Settings& s = a.set ? *a.set : defaults;
    MenuStateKey k;
    k.valid = true;
    k.tabSize = s.TabSize;
    k.spaces = s.TranslateTabsToSpaces.value_or(true);
    k.ending = "\n";
    if (auto d = a.current(); d && d->kind == DocKind::text) {
        const IndentUse use =
            indentOf(d->state, {d->tabSize, d->indent}, {s.TabSize, s.TranslateTabsToSpaces});
        k.tabSize = use.tabSize;
        k.spaces = use.spaces;
        k.ending = std::string(d->lineEnding());
        // A document with no path can be neither reopened nor reverted. One with a path can be
        // reverted even with unsaved changes, but reopened with another encoding only without
        // them.
        if (!d->path.empty()) {
            k.reopen = !d->dirty();
            k.revert = true;
        }
    }
    k.side = a.side;
    k.termOpen = opsOf(a).terminal->terminalOpen();
    k.wordWrap = s.WordWrap;
    k.rampage = s.rampage();
    k.layout = a.layout ? std::string(a.layout->name) : std::string();
    k.layoutStyle = s.LayoutStyle;
    k.scheme = std::string(menuScheme(a).name);
    return k;
}

void syncMenu(App& a) {
    auto t = a.tolva.lock();
    if (!t || t->last.lock().get() != &a) return;
    // This may rebuild the bar, which syncs again with the flag unchanged.
    pauseMenu(*t, paused(a));
    AppMenu& menu = appMenu(*t);
    if (!menu.installed) return;
    syncWindowMenu(*t);
    MenuStateKey key = menuStateOf(a);
    if (key == menu.state) return;
    menu.state = std::move(key);
    ++menu.markUpdates;
    applyMarks(menu.model, menu.state);
    // A bar of an older generation is skipped: if the model is at 3 and the bar at 2, its next
    // draw copies the model, marks included.
    for (const auto& bar : menu.bars)
        if (bar->generation == menu.generation) applyMarks(bar->bar.model(), menu.state);
}

void wireMenu(Tolva& t) {
    // Set unconditionally, unlike the recent slots below, which keep a function already there.
    t.slots.refreshMenu = [](Tolva& t) { refreshMenu(t); };
    RecentSlots& recent = t.services().recent;
    if (!recent.menuItem) {
        recent.menuItem = [](Tolva& t, std::string_view id) {
            return menuItem(t, {}, std::string(id));
        };
    }
    if (!recent.refreshMenu) recent.refreshMenu = [](Tolva& t) { refreshMenu(t); };
    if (!recent.reopenWindows) {
        // Looks up `reopen` at the time of the call, so that slot may be filled after this wiring;
        // while it is unset nothing happens.
        recent.reopenWindows = [](Tolva& t) {
            if (const auto& reopen = t.services().menu.reopen) reopen(t);
        };
    }
}

}  // namespace tolva::app
