#include "app/ui/window/tab_drag.h"

#include <algorithm>
#include <cmath>

#include "app/model/theme/derive.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/services/settings/lifecycle.h"
#include "app/ui/window/tab_bar.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::window {
namespace {

// The drag begins 4 pixels from the press; the strip scrolls within 40
// pixels of its ends at 600 pixels a second.
constexpr float kDragStart = 4;
constexpr float kScrollEdge = 40;
constexpr float kScrollSpeed = 600;

bool inside(const ui::Rect& r, ui::Point p) {
    return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;
}

// Away from the bar: more than half its height above or below it, or beside
// it.
bool awayFrom(const ui::Rect& bar, ui::Point p) {
    return p.y < bar.y - 0.5f * bar.h || p.y > bar.y + 1.5f * bar.h || p.x < bar.x ||
           p.x > bar.x + bar.w;
}

// The tab slot under x in the bar `s` of group `g`; its end when the tabs
// have no width.
int slotAt(const Group& g, const TabStrip& s, float x) {
    if (s.tabW <= 0) return int(g.docs.size());
    return int((x - s.bar.x + s.scroll) / s.tabW);
}

// The index of the group of `a` whose bar, as `strips` keeps it, lies under
// `p`; -1 for none.
int barUnder(const App& a, TabStrips* strips, ui::Point p) {
    for (size_t i = 0; strips && i < a.groups.size(); ++i)
        if (const TabStrip* s = strips->find(*a.groups[i]); s && inside(s->bar, p)) return int(i);
    return -1;
}

}  // namespace

TabDragger::TabDragger(std::weak_ptr<App> a, TabStrips& strips,
                       std::shared_ptr<DragPlatform> platform, BarsSlots look)
    : app_(std::move(a)),
      strips_(&strips),
      platform_(std::move(platform)),
      look_(std::move(look)) {}

bool TabDragger::single(const App& a) const {
    return platform_->native(a) && a.allDocs().size() == 1 && platform_->pointerOnScreen();
}

void TabDragger::makeWay(App& a, Group& g) {
    if (!drag_ || !drag_->on || drag_->out || drag_->g.lock().get() != &g) return;
    const auto d = drag_->d.lock();
    const int from = d ? g.indexOf(d.get()) : -1;
    TabStrip& s = strips_->of(a, g);
    if (s.tabW <= 0 || from < 0) return;
    const float left = drag_->at.x - drag_->grab.x;
    const int slot = std::clamp(int((0.5f * s.tabW + left - s.bar.x + s.scroll) / s.tabW), 0,
                                int(g.docs.size()) - 1);
    if (slot == from) return;
    const std::shared_ptr<Doc> active = g.activeDoc();
    g.docs.erase(g.docs.begin() + from);
    g.docs.insert(g.docs.begin() + slot, d);
    g.active = g.indexOf(active.get());
    // Keeps the strip where it is: the active tab has not moved for it.
    s.at = g.active;
}

std::optional<ui::Point> TabDragger::pointerIn(const App& a) const {
    const std::optional<ui::Point> screen = platform_->pointerOnScreen();
    if (!screen) return std::nullopt;
    const ui::Rect b = platform_->bounds(a);
    const float s = platform_->scale();
    return ui::Point{(screen->x - b.x) / s, (screen->y - b.y) / s};
}

bool TabDragger::overOtherWindow(const App& a) const {
    const std::optional<ui::Point> screen = platform_->pointerOnScreen();
    const auto t = a.tolva.lock();
    if (!screen || !t) return false;
    return std::any_of(t->wins.begin(), t->wins.end(), [&](const auto& w) {
        return w.get() != &a && platform_->native(*w) && inside(platform_->bounds(*w), *screen);
    });
}

void TabDragger::release(App& a) {
    const DragRecord r = *std::exchange(drag_, std::nullopt);
    if (!r.on || !platform_->native(a)) return;
    platform_->post(a, [self = weak_from_this(), r] {
        if (const auto me = self.lock()) me->dropTab(r);
    });
}

bool TabDragger::dragTab(ui::Context& c, ui::El tab, Group& g, int i,
                         const std::shared_ptr<Doc>& d) {
    (void)i;
    const auto a = app_.lock();
    if (!a || !tab.node()) return false;
    if (drag_ && drag_->d.lock() != d) return false;
    const ui::PointerInfo p = c.pointer(tab.node()->key);
    if (!p.pressed) spent_.reset();
    const bool pressed = p.pressed && p.button == ui::buttons::Primary &&
                         !(spent_ && spent_->x == p.pressAt.x && spent_->y == p.pressAt.y);
    if (!pressed) {
        if (drag_) release(*a);
        return false;
    }
    if (!drag_) {
        if (!p.dragging && p.window.x == p.pressAt.x && p.window.y == p.pressAt.y) return false;
        // Measured from the press, so that the tab keeps the point it was
        // held by.
        drag_.emplace();
        drag_->d = d;
        drag_->g = a->groupOf(d.get());
        drag_->grab = {p.local.x - (p.window.x - p.pressAt.x),
                       p.local.y - (p.window.y - p.pressAt.y)};
        drag_->start = p.pressAt;
        drag_->at = p.window;
        return false;
    }
    DragRecord& r = *drag_;
    if (r.on && !platform_->primaryHeld()) {
        // Released over another window, which took the release.
        spent_ = p.pressAt;
        release(*a);
        return false;
    }
    r.g = a->groupOf(d.get());
    // Over another window of the program the events go there: the screen
    // position tells. Elsewhere the events are the fresher.
    r.at = r.on && overOtherWindow(*a) ? pointerIn(*a).value_or(p.window) : p.window;
    if (!r.on) {
        const float dx = r.at.x - r.start.x, dy = r.at.y - r.start.y;
        if (dx * dx + dy * dy < kDragStart * kDragStart) return false;
        r.on = true;
        a->show(d);
        if (single(*a)) {
            const ui::Rect b = platform_->bounds(*a);
            const ui::Point screen = *platform_->pointerOnScreen();
            r.off = {screen.x - b.x, screen.y - b.y};
        }
    }
    // Frames go on while the pointer's events may go elsewhere.
    c.rebuild();
    if (single(*a)) {
        const ui::Point screen = *platform_->pointerOnScreen();
        platform_->move(*a, {screen.x - r.off.x, screen.y - r.off.y});
        return false;
    }
    r.out = awayFrom(strips_->of(*a, g).bar, r.at);
    return true;
}

void TabDragger::dragScroll(ui::Context& c, Group& g, float w, float max) {
    const auto a = app_.lock();
    if (!a || !drag_ || drag_->g.lock().get() != &g) return;
    DragRecord& r = *drag_;
    TabStrip& s = strips_->of(*a, g);
    const float x = r.at.x - s.bar.x;
    int direction = 0;
    if (r.on && !r.out) {
        if (x < kScrollEdge && s.scroll > 0) direction = -1;
        if (x > w - kScrollEdge && max > s.scroll) direction = 1;
    }
    if (direction == 0) {
        r.edge.reset();
        return;
    }
    const ui::Time now = c.now();
    if (r.edge) {
        const float seconds = std::chrono::duration<float>(now - *r.edge).count();
        s.scroll += kScrollSpeed * float(direction) * seconds;
    }
    r.edge = now;
    // Scrolling goes on while the pointer rests.
    c.rebuild();
}

ui::El TabDragger::draggedTab(ui::Context& c, WindowView& view) {
    const auto a = app_.lock();
    if (!a || !drag_ || !drag_->on || single(*a)) return {};
    const auto d = drag_->d.lock();
    const auto g = drag_->g.lock();
    if (!d || !g) return {};
    const DragRecord& r = *drag_;
    const theme::Chrome chrome = theme::shell(view);
    TabStrip& s = strips_->of(*a, *g);
    float x = r.at.x - r.grab.x, y = s.bar.y;
    if (r.out) {
        y = r.at.y - r.grab.y;
    } else {
        x = std::clamp(x, s.bar.x, std::max(s.bar.x, s.bar.x + s.bar.w - s.tabW));
    }
    std::string label;
    if (const auto* dirs = s.tabDirs(*g))
        if (const auto it = dirs->find(d.get()); it != dirs->end()) label = it->second;
    ui::El copy = ui::row()
                      .absolute()
                      .left(x)
                      .top(y)
                      .width(s.tabW)
                      .height(s.bar.h)
                      .passThrough()
                      .align(ui::Align::Center)
                      .gap(6)
                      .padding(0, 6, 0, 14)
                      .background(view.scheme->bg)
                      .shadow({{0, 1}, 4, 0, ui::Color{0, 0, 0, 38}});
    if (r.out) copy.opacity(0.9f).shadow({{0, 4}, 12, 0, ui::Color{0, 0, 0, 64}});
    return copy.child(tabIcon(c, *d, chrome.text, look_))
        .child(tabTitle(c, *d, c.arena().copy(label), chrome.text));
}

void TabDragger::dropStale(App& a) {
    if (!drag_) return;
    const auto d = drag_->d.lock();
    if (!d || !a.groupOf(d.get())) drag_.reset();
}

void TabDragger::dropOn(App& into, TabStrips& strips, int group, float x,
                        const std::shared_ptr<Doc>& d) const {
    const Group& g = *into.groups[size_t(group)];
    into.moveTab(d, group, slotAt(g, strips.of(into, g), x));
}

void TabDragger::dropTab(const DragRecord& r) {
    const auto a = app_.lock();
    const auto d = r.d.lock();
    const auto t = a ? a->tolva.lock() : nullptr;
    if (!a || !d || !t || !platform_->native(*a) || !a->groupOf(d.get())) return;
    const bool alone = single(*a);
    if (!r.out && !alone) return;
    if (r.out && !alone) {
        if (const int i = barUnder(*a, strips_, r.at); i >= 0) {
            dropOn(*a, *strips_, i, r.at.x, d);
            return redraw(*t);
        }
    }
    const std::optional<ui::Point> screen = platform_->pointerOnScreen();
    const float s = platform_->scale();
    if (screen) {
        // Copied: a merge may close this window and change the list.
        const std::vector<std::shared_ptr<App>> wins = t->wins;
        for (const auto& w : wins) {
            if (w == a || !platform_->native(*w)) continue;
            const ui::Rect b = platform_->bounds(*w);
            const ui::Point in{(screen->x - b.x) / s, (screen->y - b.y) / s};
            TabStrips* theirs = platform_->strips(*w);
            if (const int i = barUnder(*w, theirs, in); i >= 0) {
                dropOn(*w, *theirs, i, in.x, d);
                platform_->focus(*w);
                return redraw(*t);
            }
        }
    }
    if (alone) return;
    const ui::Rect b = platform_->bounds(*a);
    a->take(d);
    const std::shared_ptr<App> w = t->newWindow();
    w->groups.front()->docs = {d};
    w->show(d);
    // The new window's bar is taken to lie where this one's first bar does,
    // so that the torn tab lands under the pointer where it was held.
    // Without placement (native Wayland) the window opens where the desktop
    // puts new windows.
    const ui::Rect bar = strips_->of(*a, *a->groups.front()).bar;
    ui::Rect at;
    if (screen)
        at = {screen->x - (r.grab.x + bar.x) * s,
              screen->y - (r.grab.y + bar.y) * s - platform_->decorationHeight(*a), b.w, b.h};
    w->bounds = at;
    w->win = t->slots.makeWindow(*w, at);
    redraw(*t);
}

std::shared_ptr<TabDragger> installTabDrag(WindowSlots& slots, BarsSlots& bars, WindowView& view,
                                           std::shared_ptr<DragPlatform> platform) {
    auto dragger = std::make_shared<TabDragger>(view.app().weak_from_this(), view.core().tabs,
                                                std::move(platform), bars);
    bars.drag = dragger;
    slots.draggedTab = [dragger, v = &view](ui::Context& c) { return dragger->draggedTab(c, *v); };
    slots.dropStaleDrag = [dragger](App& a) { dragger->dropStale(a); };
    return dragger;
}

}  // namespace tolva::app::window
