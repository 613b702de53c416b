/*
 * Carries a click on the drawn bar to the window it belongs to. An item's click finds its window
 * through `windowOfBar` and posts the work, so the action runs later, when that window may already
 * be closed. `menuBarView` gives each window its own bar from the shared `bars` list and
 * reinstalls the model when the generations differ.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "app/model/theme/choice.h"
#include "app/services/commands/command.h"
#include "app/services/settings/lifecycle.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/window_menu.h"
#include "platform/shell/window.h"

namespace tolva::app {
namespace {

namespace ui = platform::ui;

// `from` while it is open, else the last-focused window.
std::shared_ptr<App> targetOf(Tolva& t, const std::shared_ptr<App>& from) {
    // A handle can keep a closed window alive, so membership in `wins`, not a non-null pointer,
    // decides whether it is open.
    if (from && std::find(t.wins.begin(), t.wins.end(), from) != t.wins.end()) return from;
    return t.last.lock();
}

// The `post` slot wins over the native window; with neither, the action is dropped. On the native
// path the weak handle also drops it when the window has gone before it runs.
void postTo(App& a, std::function<void(App&)> action) {
    const MenuSlots& slots = a.services().menu;
    if (slots.post) return slots.post(a, std::move(action));
    auto native = nativeOf(a);
    if (!native) return;
    native->post([weak = a.weak_from_this(), action = std::move(action)] {
        if (auto w = weak.lock()) action(*w);
    });
}

// The lambdas capture locals by reference, so they are valid only during the `setScheme` call.
void applyScheme(App& a, const theme::Scheme& chosen) {
    auto t = a.tolva.lock();
    if (!t) return;
    theme::setScheme(chosen, menuScheme(a), [&](FunctionRef<void(theme::SchemeKeys)> change) {
        changeSettings(*t, [&](Settings& set) {
            change(theme::SchemeKeys{set.Appearance, set.LightTheme, set.DarkTheme});
        });
    });
}

// Full screen is the one role the bar hands back; the edit roles go to the
// focused element by themselves.
void onRole(const std::weak_ptr<App>& weak, std::string_view role) {
    auto a = weak.lock();
    auto native = a ? nativeOf(*a) : nullptr;
    if (native && role == "togglefullscreen") native->setFullScreen(!native->isFullScreen());
}

// Bars sit behind `unique_ptr`, so the returned reference survives growth of the list. It ends
// when a later call prunes the bar of an expired window.
WindowBar& barOf(AppMenu& menu, App& a) {
    std::erase_if(menu.bars, [](const auto& b) { return b->window.expired(); });
    for (const auto& b : menu.bars)
        if (b->window.lock().get() == &a) return *b;
    auto bar = std::make_unique<WindowBar>();
    bar->window = a.weak_from_this();
    bar->bar.keyboardAccess = false;
    bar->bar.onRole = [weak = bar->window](std::string_view role, ui::Window&) {
        onRole(weak, role);
    };
    menu.bars.push_back(std::move(bar));
    return *menu.bars.back();
}

}  // namespace

void clickCommand(Tolva& t, const std::shared_ptr<App>& from, std::string id) {
    // The bar flipped the clicked mark itself; the next sync puts it right
    // when the command changed nothing.
    appMenu(t).state = {};
    if (t.wins.empty()) {
        if (const auto& reopen = t.services().menu.reopen) reopen(t);
        if (id == "new_window") return;
    }
    auto target = targetOf(t, from);
    if (!target) return;
    postTo(*target, [id = std::move(id)](App& a) {
        if (const auto& runner = a.services().menu.run)
            runner(a, id);
        else
            run(a, id);
    });
}

// Only the address of `scheme` is kept until the posted action runs, so the caller must pass one
// that lives that long.
void clickScheme(Tolva& t, const std::shared_ptr<App>& from, const theme::Scheme& scheme) {
    appMenu(t).state = {};
    auto target = targetOf(t, from);
    if (!target) return;
    postTo(*target, [chosen = &scheme](App& a) { applyScheme(a, *chosen); });
}

std::shared_ptr<App> windowOfBar(Tolva& t, const ui::Window& w) {
    for (const auto& b : appMenu(t).bars)
        if (b->bar.window() == &w) return b->window.lock();
    return nullptr;
}

ui::El menuBarView(ui::Context& c, App& a, ui::Key key) {
    auto t = a.tolva.lock();
    AppMenu* menu = t ? &appMenu(*t) : nullptr;
    if (!menu || !menu->installed) return ui::row().key(key);
    WindowBar& b = barOf(*menu, a);
    // A new bar starts at 0 and the first install raises the model to 1, so a window's first draw
    // installs.
    if (b.generation != menu->generation) {
        b.bar.install(menu->model);
        b.generation = menu->generation;
    }
    return b.bar.build(c, key);
}

}  // namespace tolva::app
