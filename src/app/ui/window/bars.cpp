/*
 * Connects the status bar, tab bar and tab switcher to a window view by storing closures in the
 * slots of its core. The closures share one heap record, so the environment and the status bar's
 * caches last from frame to frame.
 */
#include "app/ui/window/bars.h"

#include <algorithm>

#include "app/ui/window/status_bar.h"
#include "app/ui/window/tab_bar.h"
#include "app/ui/window/tab_switcher.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::window {
namespace {

// What the slots share: the environment and the status bar's caches.
struct Bars {
    BarsSlots env;
    StatusCaches status;
};

}  // namespace

float smallTextSize(ui::Context& c) {
    return std::max(8.f, c.theme().fontSize - 1);
}

void installBars(WindowView& view, BarsSlots env) {
    auto bars = std::make_shared<Bars>();
    bars->env = std::move(env);
    WindowSlots& slots = view.core().slots;
    // The closures keep this bare pointer, so the view must outlive every call through its slots.
    WindowView* v = &view;
    slots.statusBar = [bars, v](ui::Context& c) {
        return statusBar(c, *v, bars->env, bars->status);
    };
    slots.tabBar = [bars, v](ui::Context& c, Group& g, int index) {
        return tabBar(c, *v, bars->env, g, index);
    };
    slots.tabSwitcherView = [bars, v](ui::Context& c) { tabSwitcherView(c, *v, bars->env); };
}

}  // namespace tolva::app::window
