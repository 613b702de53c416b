/*
 * Builds the Window menu as item data and patches it into the shared menu model and the bars made
 * from it. A key of window titles, current index and maximised state is compared with the one
 * stored in the app menu, so nothing is rebuilt while these stay the same. Clicking an item does
 * its work on the native window and then clears the stored key, which makes the next sync rebuild.
 * The callbacks hold weak references, so an item that outlives its window or application does
 * nothing.
 */
#include "app/ui/menu/window_menu.h"

#include <string>
#include <utility>

#include "app/services/slots/services.h"
#include "platform/msgfmt/registry.h"
#include "platform/shell/window.h"

namespace tolva::app {
namespace {

namespace widgets = platform::ui::widgets;
using platform::shell::Window;
using widgets::MenuBarItem;

constexpr std::string_view kUntitledWindow = "Tolva";

// A window without a native one, or with an empty native title, gets the fixed name, so its radio
// item is not blank.
std::string titleOf(const App& a) {
    auto native = nativeOf(a);
    return native && !native->title().empty() ? native->title() : std::string(kUntitledWindow);
}

// An item acting on the native window whose bar was clicked (else the
// last-focused one's).
MenuBarItem nativeItem(Tolva& t, std::string label, void (*act)(Window&)) {
    MenuBarItem it;
    it.label = std::move(label);
    it.click = [weak = t.weak_from_this(), act](platform::ui::Window& from) {
        auto t = weak.lock();
        if (!t) return;
        auto a = windowOfBar(*t, from);
        if (!a) a = t->last.lock();
        if (auto native = a ? nativeOf(*a) : nullptr) act(*native);
        // The cleared key lists no titles, so with a window open the next syncWindowMenu finds a
        // difference and builds fresh items.
        appMenu(*t).windows = {};
    };
    return it;
}

// The radio item of one window: raises and focuses it.
MenuBarItem raiseItem(Tolva& t, const std::shared_ptr<App>& w, std::string title, bool current) {
    MenuBarItem it;
    it.label = std::move(title);
    it.kind = widgets::ItemKind::Radio;
    it.checked = current;
    it.click = [tolva = t.weak_from_this(), weak = std::weak_ptr<App>(w)](platform::ui::Window&) {
        auto w = weak.lock();
        if (auto native = w ? nativeOf(*w) : nullptr) {
            native->raise();
            native->focus();
        }
        if (auto t = tolva.lock()) appMenu(*t).windows = {};
    };
    return it;
}

// Matches by role and copies the whole item; a model without an item of that role stays as it is.
void replaceWindowMenu(widgets::MenuModel& model, const MenuBarItem& fresh) {
    for (MenuBarItem& it : model.items)
        if (it.role == fresh.role) it = fresh;
}

}  // namespace

std::shared_ptr<Window> nativeOf(const App& a) {
    const auto& of = a.services().menu.nativeOf;
    return of ? of(a) : nullptr;
}

WindowMenuKey windowMenuKey(Tolva& t) {
    WindowMenuKey key;
    const auto last = t.last.lock();
    for (std::size_t i = 0; i < t.wins.size(); ++i) {
        key.titles.push_back(titleOf(*t.wins[i]));
        // Without a last-focused window in the list, current keeps its default.
        if (t.wins[i] == last) key.current = int(i);
    }
    if (auto native = last ? nativeOf(*last) : nullptr) key.maximised = native->isMaximised();
    return key;
}

MenuBarItem windowMenu(Tolva& t, const Messages& m, const WindowMenuKey& windows) {
    MenuBarItem menu;
    menu.role = "windowMenu";
    menu.label = m.MenuWindow();
    menu.submenu.push_back(nativeItem(t, m.MenuMinimize(), [](Window& w) { w.minimise(); }));
    if (windows.maximised)
        menu.submenu.push_back(nativeItem(t, m.MenuRestore(), [](Window& w) { w.restore(); }));
    else
        menu.submenu.push_back(nativeItem(t, m.MenuMaximize(), [](Window& w) { w.maximise(); }));
    MenuBarItem line;
    line.kind = widgets::ItemKind::Separator;
    menu.submenu.push_back(std::move(line));
    // Titles pair with windows by position, and both lengths are checked because the key is passed
    // in while t.wins is live.
    for (std::size_t i = 0; i < windows.titles.size() && i < t.wins.size(); ++i)
        menu.submenu.push_back(
            raiseItem(t, t.wins[i], windows.titles[i], int(i) == windows.current));
    return menu;
}

void syncWindowMenu(Tolva& t) {
    AppMenu& menu = appMenu(t);
    WindowMenuKey key = windowMenuKey(t);
    if (key == menu.windows) return;
    // The key is moved here, so the code below must read menu.windows.
    menu.windows = std::move(key);
    const MenuBarItem fresh =
        windowMenu(t, Messages(platform::msgfmt::currentLocale()), menu.windows);
    replaceWindowMenu(menu.model, fresh);
    // Bars of another generation keep their items.
    for (const auto& bar : menu.bars)
        if (bar->generation == menu.generation) replaceWindowMenu(bar->bar.model(), fresh);
}

}  // namespace tolva::app
