#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/workspace/application.h"
#include "app/model/workspace/window.h"
#include "app/services/slots/menu_slots.h"
#include "platform/ui/widgets/menu_bar.h"

namespace tolva::platform::shell {
class Window;
}

// The application's menu bar: one model shared by every window, drawn at the
// top of each window (`menuBarView`), its accelerators the keymap's (text
// only: keys reach commands through the window's shortcuts), its marks
// following the last-focused window (`syncMenu`). A click posts its command
// to the window whose bar was clicked. UI thread. See README.md.
//
// Sections and the files that implement them:
//   items, accelerators, the structure ... menu_items.cpp
//   installing, pausing, syncing ......... menu_life.cpp
//   clicks, roles, the drawn bar ......... menu_clicks.cpp
namespace tolva::app {

namespace theme {
struct Scheme;
}

// The state the marks were last synced to, fields in this order; two keys
// are equal when every field is. The zero key is not `valid`, so the next
// sync applies every mark.
struct MenuStateKey {
    bool valid = false;
    SidePanel side = SidePanel::none;
    bool termOpen = false;
    bool wordWrap = false;
    bool rampage = false;
    std::string layout;
    std::string layoutStyle;
    std::string scheme;
    int64_t tabSize = 0;
    bool spaces = false;
    std::string ending;
    bool reopen = false;
    bool revert = false;

    bool operator==(const MenuStateKey&) const = default;
};

// What the window menu lists: every window's title in creation order, the
// last-focused one, and whether that one is maximised.
struct WindowMenuKey {
    std::vector<std::string> titles;
    int current = -1;
    bool maximised = false;

    bool operator==(const WindowMenuKey&) const = default;
};

// One window's drawn bar and the model generation it was given.
struct WindowBar {
    std::weak_ptr<App> window;
    platform::ui::widgets::MenuBar bar;
    uint64_t generation = 0;
};

// The application's menu bar (`Tolva::menu`).
struct AppMenu {
    // A bar was installed (the platform reported readiness).
    bool installed = false;
    platform::ui::widgets::MenuModel model;
    // Raised by every install; a window's bar takes a copy when it differs.
    uint64_t generation = 0;
    // Accelerators are hidden: a recording, a chord or a focused terminal.
    bool paused = false;
    MenuStateKey state;
    WindowMenuKey windows;
    // Mark updates applied: syncs whose key differed from `state`.
    uint64_t markUpdates = 0;
    std::vector<std::unique_ptr<WindowBar>> bars;
};

// The application's menu bar record, made on first use.
AppMenu& appMenu(Tolva& t);

// --- items (menu_items.cpp) ---

// A plain item labelled `label` with the accelerator of `id`, whose click
// runs `id` (clickCommand); it has no identifier.
platform::ui::widgets::MenuBarItem menuItem(Tolva& t, std::string label, std::string id);
// The accelerator of a command: empty while paused; else the first key in
// the command's list that is no chord and that the command owns, as
// `accelerator` text ("Super+Ctrl+…"); empty when there is none.
std::string menuKey(const Tolva& t, std::string_view id);
// The whole bar in the interface locale: the application menu (the bar
// skips it), File, Edit, Find, View, Goto, Project and Window. While paused
// no item carries an accelerator.
platform::ui::widgets::MenuModel newMenu(Tolva& t);
// Empties the accelerator of every item, submenus included.
void clearMenuKeys(std::vector<platform::ui::widgets::MenuBarItem>& items);

// --- life (menu_life.cpp) ---

// At readiness: builds the first bar and syncs the last-focused window.
void installMenu(Tolva& t);
// Before installMenu nothing; else builds a new bar, forgets the synced
// marks, asks every window to draw anew and syncs the last-focused window.
void refreshMenu(Tolva& t);
// Stores `paused` and refreshes when it differs from the stored flag.
void pauseMenu(Tolva& t, bool paused);
// Every frame and on focus gain: only the last-focused window syncs. Pauses
// for a recording, a chord or a focused terminal; then, when the window's
// state key differs from the synced one, updates the marks and enabled
// states of the model and of every window's bar in place (an open menu
// stays open). The window menu follows the windows' titles.
void syncMenu(App& a);
// The window's state key as the marks show it.
MenuStateKey menuStateOf(App& a);
// The window's scheme as the menu reads it: `MenuSlots::schemeOf`, else the
// settings' scheme for a light interface.
const theme::Scheme& menuScheme(const App& a);
// Fills the model's menu slot and the recent menu's slots (those still
// unset) with this bar's.
void wireMenu(Tolva& t);

// --- clicks and the drawn bar (menu_clicks.cpp) ---

// A command item's click from window `from` (none: no window). With no
// window open the windows are restored first, and `new_window` stops there.
// The command is posted to `from` when it is open, else to the last-focused
// window; never run inside the menu's event handling. The synced marks are
// forgotten, so the next sync corrects any mark the bar flipped.
void clickCommand(Tolva& t, const std::shared_ptr<App>& from, std::string id);
// A colour-scheme item's click: as clickCommand without restoring windows;
// the posted update makes `scheme` the window's scheme.
void clickScheme(Tolva& t, const std::shared_ptr<App>& from, const theme::Scheme& scheme);
// The window whose bar was built in `w`; none when no bar was.
std::shared_ptr<App> windowOfBar(Tolva& t, const platform::ui::Window& w);
// The window's menu bar, a copy of the model taken when its generation
// changes; nothing before the bar is installed.
platform::ui::El menuBarView(platform::ui::Context& c, App& a, platform::ui::Key key);

}  // namespace tolva::app
