/*
 * Builds the tab bar of one group as an element tree and turns clicks, wheel turns and menu
 * choices into changes of the group or its strip. tabBar works from the sizes of an earlier
 * layout: it decides whether the tabs overflow, has scrollTabs settle the offset, and then builds
 * the tabs, shifted by that offset. The order matters, because the edge fade and the overflow
 * buttons read the same settled offset. Handlers run after the build, so they hold weak references
 * and look the strip up again; an offset they write shows with the next build.
 */
#include "app/ui/window/tab_bar.h"

#include <algorithm>
#include <cmath>

#include "app/messages.h"
#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"
#include "app/services/closing/close.h"
#include "app/services/project/project.h"
#include "app/ui/menu/context_menus.h"
#include "app/ui/menu/menu_target.h"
#include "app/ui/window/element_keys.h"
#include "app/ui/window/images.h"
#include "app/ui/window/window_view.h"
#include "platform/ui/palette.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/menu.h"

namespace tolva::app::window {
namespace {

namespace widgets = ui::widgets;

// The strokes use currentColor, which leaves the tint to the colour handed to icon(), so one
// drawing serves the normal, hovered and disabled looks.
constexpr std::string_view kScrollLeftIcon =
    "<svg viewBox=\"0 0 16 16\"><polyline points=\"10,3.5 5.5,8 10,12.5\" fill=\"none\" "
    "stroke=\"currentColor\" stroke-width=\"1.5\" stroke-linecap=\"round\" "
    "stroke-linejoin=\"round\"/></svg>";
constexpr std::string_view kScrollRightIcon =
    "<svg viewBox=\"0 0 16 16\"><polyline points=\"6,3.5 10.5,8 6,12.5\" fill=\"none\" "
    "stroke=\"currentColor\" stroke-width=\"1.5\" stroke-linecap=\"round\" "
    "stroke-linejoin=\"round\"/></svg>";
constexpr std::string_view kTabListIcon =
    "<svg viewBox=\"0 0 16 16\"><polyline points=\"3.5,6 8,10.5 12.5,6\" fill=\"none\" "
    "stroke=\"currentColor\" stroke-width=\"1.5\" stroke-linecap=\"round\" "
    "stroke-linejoin=\"round\"/></svg>";

// What a tab's handlers reach: the window, the group and the document, all
// held weakly so that a tab closed earlier in a batch of events is found
// gone.
struct TabRef {
    std::weak_ptr<App> a;
    std::weak_ptr<Group> g;
    std::weak_ptr<Doc> d;

    // The three, when all live and the document is still in the group.
    bool lock(std::shared_ptr<App>& app, std::shared_ptr<Group>& group,
              std::shared_ptr<Doc>& doc) const {
        app = a.lock();
        group = g.lock();
        doc = d.lock();
        // A live document is not enough: one removed from the group may still be held elsewhere,
        // and only indexOf tells that. The out parameters are set even when the result is false,
        // so callers must test the result before using them.
        return app && group && doc && group->indexOf(doc.get()) >= 0;
    }
};

// Focuses the group and adds an untitled document to it.
void addUntitled(const std::weak_ptr<App>& weakApp, const std::weak_ptr<Group>& weakGroup) {
    const auto a = weakApp.lock();
    const auto g = weakGroup.lock();
    if (!a || !g) return;
    // A group can be alive and yet no longer belong to the window; the index is then negative and
    // nothing is added.
    const int at = a->groupIndex(g.get());
    if (at < 0) return;
    // The focus has to move first: add() is given no group, so the focused one decides where the
    // document goes.
    a->focusGroup(at);
    a->add("", "");
}

// Without an icon source an empty box of the same 12 pixels stands in, so the button's layout does
// not depend on the icons.
ui::El icon(ui::Context& c, const BarsSlots& env, std::string_view svg, ui::Color color) {
    if (!env.icons) return ui::box().size(12, 12);
    return env.icons->element(svg, 12, c.scale(), color);
}

// tabEdgeMask yields 0, 3 or 4 stops, never another count, so these cases are complete; with 0 the
// strip comes back unmasked.
ui::El maskTabEdges(ui::El strip, float s, float m, float w) {
    const TabMask mask = tabEdgeMask(s, m, w);
    const auto& st = mask.stops;
    if (mask.count == 4) return strip.fadeMask({st[0], st[1], st[2], st[3]});
    if (mask.count == 3) return strip.fadeMask({st[0], st[1], st[2]});
    return strip;
}

struct ScrollButton {
    ui::Key key;
    std::string_view svg;
    std::string label;
    bool disabled = false;
};

ui::El overflowButton(ui::Context& c, const BarsSlots& env, const theme::Chrome& chrome,
                      const ScrollButton& b, ui::ActionFn onClick) {
    // A disabled button ignores the pointer here, so it gets neither the hover background nor the
    // brighter icon.
    const bool hovered = c.pointer(b.key).hovered && !b.disabled;
    const ui::Color color = b.disabled ? ui::withAlpha(chrome.muted, 0.35f)
                            : hovered  ? chrome.text
                                       : chrome.muted;
    widgets::ButtonOptions o;
    // The label is copied into the arena because the ScrollButton it comes from is local to
    // overflowControls, while the returned element lives on. The tooltip shares that copy.
    o.label = c.arena().copy(b.label);
    o.tooltip = o.label;
    o.disabled = b.disabled;
    o.keepFocus = true;
    return widgets::bareButton(c, b.key, icon(c, env, b.svg, color), onClick, o)
        .size(22, 24)
        .shrink(0)
        .radius(4)
        .align(ui::Align::Center)
        .justify(ui::Justify::Center)
        .background(hovered ? chrome.hover : ui::Color{})
        .transition();
}

// The tab list: one radio item per document in tab order.
widgets::MenuBuilder tabList(const std::shared_ptr<App>& a, const std::shared_ptr<Group>& g,
                             TabStrips* strips, const std::map<const Doc*, std::string>* dirs) {
    // Holds the document weakly, so an open menu does not keep a closed document alive; its text
    // and path are copies for the same reason.
    struct Item {
        std::weak_ptr<Doc> d;
        std::string text, path;
        bool active = false;
    };
    // The entries are a snapshot taken when the menu opens. A document renamed or modified while
    // it is open keeps its old line, for example "main.go — right •" for a modified file with a
    // folder label.
    std::vector<Item> items;
    const Messages m;
    for (std::size_t i = 0; i < g->docs.size(); ++i) {
        Doc& d = *g->docs[i];
        std::string text = d.name(m);
        if (dirs)
            if (auto it = dirs->find(&d); it != dirs->end()) text += " \u2014 " + it->second;
        if (d.dirty()) text += " \u2022";
        items.push_back({g->docs[i], std::move(text), d.path, int(i) == g->active});
    }
    // dirs is read only above and is not captured, so the map may change once the menu is open.
    // strips is captured as a plain pointer and must outlive the menu's handlers.
    return [items = std::move(items), weakApp = std::weak_ptr<App>(a),
            weakGroup = std::weak_ptr<Group>(g), strips](widgets::Menu& menu) {
        menu.setWidth(320);
        for (const Item& item : items) {
            auto show = [weakApp, weakGroup, strips, d = item.d] {
                const auto a = weakApp.lock();
                const auto g = weakGroup.lock();
                const auto doc = d.lock();
                if (!a || !g || !doc) return;
                // Scrolled into view again even when it is the shown tab.
                if (TabStrip* s = strips->find(*g)) s->shown.reset();
                a->show(doc);
            };
            widgets::MenuEntry& e = menu.item(item.text, std::move(show)).radio(item.active);
            if (!item.path.empty()) e.tip(item.path);
        }
    };
}

// The handlers reach the strip through the window's strips: a handler runs
// after the frame, when the group may have gone.
ui::El overflowControls(ui::Context& c, App& a, const BarsSlots& env, const theme::Chrome& chrome,
                        const std::shared_ptr<Group>& g, TabStrips& strips, ui::Key barKey, float w,
                        float m) {
    const Messages msg(c.locale());
    // A click moves by the visible width less one slot, so a tab's worth of the old view stays
    // visible: 698 − 92 = 606. In a strip narrower than two slots the step is still one whole
    // slot.
    const float step = std::max(w - kTabSlot, kTabSlot);
    const std::weak_ptr<Group> wg = g;
    const std::weak_ptr<App> wa = a.weak_from_this();
    const ui::Key listKey = barKey / "list";
    const ui::Key menuKey = barKey / "list menu";
    widgets::popupMenu(c, menuKey);
    // These are the button's bounds from an earlier layout, copied into the handler below to place
    // the menu.
    const ui::Rect listBounds = c.boundsOf(listKey);
    TabStrips* all = &strips;
    // Looked up at each call rather than captured, since the strip may have gone with its group;
    // null then makes the scroll handlers do nothing.
    auto stripOf = [wg, all]() -> TabStrip* {
        const auto g = wg.lock();
        return g ? all->find(*g) : nullptr;
    };
    auto left = [stripOf, step] {
        if (TabStrip* s = stripOf()) s->scroll = std::max(0.f, s->scroll - step);
    };
    // The limit m is the one of this build. Should tabs close before the next one, scrollTabs
    // clamps the offset again.
    auto right = [stripOf, step, m] {
        if (TabStrip* s = stripOf()) s->scroll = std::min(s->scroll + step, m);
    };
    // The button toggles: a click while the list is open closes it, and otherwise the list opens 2
    // pixels below the button, aligned with its left edge.
    auto list = [ctx = &c, wa, wg, all, menuKey, listBounds] {
        if (widgets::menuOpen(*ctx, menuKey)) {
            widgets::closeMenu(*ctx, menuKey);
            return;
        }
        const auto a = wa.lock();
        const auto g = wg.lock();
        if (!a || !g) return;
        widgets::openMenu(*ctx, menuKey, {listBounds.x, listBounds.bottom() + 2},
                          tabList(a, g, all, all->of(*a, *g).tabDirs(*g)), listBounds);
    };
    // Read after scrollTabs has run for this build, so the offset is already in range. The half
    // pixel of tolerance is the one tabEdgeMask uses: in a strip with a width, a side's button is
    // disabled exactly when that side has no fade.
    const float scroll = strips.of(a, *g).scroll;
    const ScrollButton buttons[] = {
        {barKey / "left", kScrollLeftIcon, msg.TabScrollLeft(), scroll <= 0.5f},
        {barKey / "right", kScrollRightIcon, msg.TabScrollRight(), scroll >= m - 0.5f},
        {listKey, kTabListIcon, msg.TabList(), false},
    };
    // The sizes here add up to kOverflowRoom and must change together with it: a margin of 4,
    // three buttons of 22 and two gaps of 2 make 74.
    return ui::row()
        .shrink(0)
        .align(ui::Align::Center)
        .justify(ui::Justify::Center)
        .marginLeft(4)
        .gap(2)
        .child(overflowButton(c, env, chrome, buttons[0], ui::ActionFn::make(c.arena(), left)))
        .child(overflowButton(c, env, chrome, buttons[1], ui::ActionFn::make(c.arena(), right)))
        .child(overflowButton(c, env, chrome, buttons[2], ui::ActionFn::make(c.arena(), list)));
}

ui::El newTabButton(ui::Context& c, App& a, const theme::Chrome& chrome,
                    const std::shared_ptr<Group>& g, ui::Key barKey) {
    const ui::Key key = barKey / "new";
    const Messages msg(c.locale());
    widgets::ButtonOptions o;
    o.label = c.arena().copy(msg.MenuNewFile());
    o.tooltip = o.label;
    o.keepFocus = true;
    const bool hovered = c.pointer(key).hovered;
    auto add = [wa = a.weak_from_this(), wg = std::weak_ptr<Group>(g)] { addUntitled(wa, wg); };
    ui::El plus = ui::text("+").fontSize(std::max(8.f, c.theme().fontSize + 3)).color(chrome.muted);
    // The 24 pixels of the button and its margin of 4 make up kNewTabRoom, 28, which tabsOverflow
    // sets aside; change them together.
    return widgets::bareButton(c, key, plus, std::move(add), o)
        .size(24, 24)
        .shrink(0)
        .alignSelf(ui::Align::Center)
        .marginLeft(4)
        .radius(4)
        .align(ui::Align::Center)
        .justify(ui::Justify::Center)
        .background(hovered ? chrome.hover : ui::Color{})
        .transition(ui::Transition().withLayout());
}

// What differs from tab to tab, plus the menu key that the tabs of a bar share. label is only a
// view into the strip's folder map and has to stay valid until tabTitle copies it.
struct TabArgs {
    int at = 0;
    std::string_view label;
    bool active = false;
    bool groupFocused = false;
    ui::Key menuKey;
};

ui::El tab(ui::Context& c, App& a, const BarsSlots& env, const theme::Chrome& chrome,
           const std::shared_ptr<Group>& g, TabStrip& strip, const std::shared_ptr<Doc>& d,
           const TabArgs& t) {
    const ui::Key tabKey = ui::Key("tab") / elementKey(key(*d));
    const bool hovered = c.pointer(tabKey).hovered;
    const ui::Color bg = t.active ? chrome.tab : hovered ? chrome.hover : chrome.bg;
    // The active tab of an unfocused group keeps its background but has muted text, which tells
    // the focused group apart.
    const ui::Color fg = t.active && t.groupFocused ? chrome.text : chrome.muted;
    const Messages msg(c.locale());
    const std::string name = d->name(msg);
    const TabRef ref{a.weak_from_this(), g, d};
    const ui::Motion motion = ui::Motion::fade().collapsedWidth();
    ui::El el =
        ui::row()
            .key(tabKey)
            .align(ui::Align::Center)
            .gap(6)
            .padding(0, 6, 0, 14)
            .width(kTabWidth)
            .minWidth(kTabSlot)
            .shrink(1)
            .background(bg)
            .transition(
                ui::Transition().withLook(!t.active).withLayout().entering(motion).leaving(motion))
            .role(ui::Role::Tab)
            .label(c.arena().copy(name))
            .states(t.active ? ui::states::Selected : ui::states::None);
    // The first tab stands for the rest and records its laid-out width in the strip. Before its
    // first layout the width is 0, and the former value is kept.
    if (t.at == 0) {
        const ui::Rect r = c.boundsOf(tabKey);
        if (r.w > 0) strip.tabW = r.w;
    }
    // The offset is applied to each tab on its own, not to the strip, whose clip and fade
    // therefore stay in place.
    if (strip.scroll != 0) el.translate(-strip.scroll, 0);
    // A tab for which dragTab returns true turns transparent but stays a child of the strip, so it
    // still takes up its slot.
    if (env.drag && env.drag->dragTab(c, el, *g, t.at, d)) el.opacity(0);
    if (!d->path.empty()) el.tooltip(c.arena().copy(d->path));
    el.onClick([ref](int) {
        std::shared_ptr<App> a;
        std::shared_ptr<Group> g;
        std::shared_ptr<Doc> d;
        if (ref.lock(a, g, d)) a->show(d);
    });
    el.onMiddleClick([ref] {
        std::shared_ptr<App> a;
        std::shared_ptr<Group> g;
        std::shared_ptr<Doc> d;
        if (ref.lock(a, g, d)) closeDoc(*a, d);
    });
    // The tab's key goes along with the shared menu key, so that menuOpenFor can tell which tab
    // the open menu belongs to.
    el.onContextMenu([ctx = &c, ref, menuKey = t.menuKey, tabKey](ui::Point p) {
        std::shared_ptr<App> a;
        std::shared_ptr<Group> g;
        std::shared_ptr<Doc> d;
        if (ref.lock(a, g, d)) openMenuFor(*ctx, menuKey, tabKey, p, tabMenu(*ctx, *a, g, d));
    });
    // The tab the open menu acts on shows it.
    if (menuOpenFor(c, t.menuKey, tabKey)) el.border(1, c.theme().accent);

    const ui::Key markKey = tabKey / "mark";
    const bool markHovered = c.pointer(markKey).hovered;
    widgets::ButtonOptions o;
    o.label = c.arena().copy(msg.TabClose(name));
    o.keepFocus = true;
    // The modified dot gives way to the cross as soon as the pointer is over the tab, not just
    // over the mark. Only the glyph changes: the button closes the document in both states.
    const bool dot = d->dirty() && !hovered;
    auto close = [ref] {
        std::shared_ptr<App> a;
        std::shared_ptr<Group> g;
        std::shared_ptr<Doc> d;
        if (ref.lock(a, g, d)) closeDoc(*a, d);
    };
    ui::El mark = ui::text(dot ? "●" : "×")
                      .fontSize(smallTextSize(c))
                      .color(fg)
                      .transition(ui::Transition().withContent());
    ui::El box = widgets::bareButton(c, markKey, mark, std::move(close), o)
                     .size(18, 18)
                     .shrink(0)
                     .radius(4)
                     .align(ui::Align::Center)
                     .justify(ui::Justify::Center)
                     .background(markHovered ? ui::withAlpha(chrome.muted, 0.2f) : ui::Color{})
                     .transition();
    return el.child(tabIcon(c, *d, fg, env)).child(tabTitle(c, *d, t.label, fg)).child(box);
}

}  // namespace

// At 800 wide, 772 is left for tabs: 8 need 736 and fit, 9 need 828 and overflow. A bar not laid
// out yet has width 0, so the room is negative and nothing counts as overflowing.
bool tabsOverflow(float barW, std::size_t count) {
    const float available = barW - kNewTabRoom;
    return available > 0 && available < float(count) * kTabSlot;
}

float scrollTabs(ui::Context& c, Group& g, TabStrip& s, float w, TabDrag* drag) {
    const float max = float(g.docs.size()) * kTabSlot - w;
    const std::shared_ptr<Doc> active = g.activeDoc();
    // The reveal runs only when the active document or its position has changed, so scrolling by
    // hand is not undone on the next build. While the strip has no width and a document is active,
    // nothing is recorded, and the reveal waits for a later build.
    if ((active != s.shown.lock() || g.active != s.at) && (w > 0 || !active)) {
        s.shown = active;
        s.at = g.active;
        if (g.active >= 0) {
            const float a = float(g.active) * kTabSlot;
            // Moves the least that shows the whole slot. With tab 8 of 9, w = 698 and scroll 0, a
            // is 736, so the scroll becomes max(0, 736 + 92 − 698) = 130. The outer min comes
            // last, so in a strip narrower than a slot the tab's left edge wins.
            s.scroll = std::min(std::max(s.scroll, a + kTabSlot - w), a);
        }
    }
    if (drag) drag->dragScroll(c, g, w, max);
    // Clamped last, after the reveal and the drag. max is negative when the tabs fit, and
    // std::clamp needs an upper bound not below the lower one, hence the inner max.
    s.scroll = std::clamp(s.scroll, 0.f, std::max(max, 0.f));
    return max;
}

// A side fades when more than half a pixel is hidden there. The early return also keeps a zero
// width out of the division below.
TabMask tabEdgeMask(float s, float m, float w) {
    TabMask mask;
    if (w <= 0 || (s <= 0.5f && s >= m - 0.5f)) return mask;
    // The fade is 16 pixels as a fraction of the width, at most a fifth: 16 / 500 = 0.032, while a
    // width of 40 would give 0.4 and is cut to 0.2. The cap keeps the two fades from crossing.
    const float f = std::min(16 / w, 0.2f);
    auto add = [&](float at, float alpha) { mask.stops[mask.count++] = {at, alpha}; };
    if (s > 0.5f) {
        add(0, 0);
        add(f, 1);
    } else {
        add(0, 1);
    }
    if (s < m - 0.5f) {
        add(1 - f, 1);
        add(1, 0);
    } else {
        add(1, 1);
    }
    return mask;
}

// "src/ui/a.cpp" gives "src/ui" and "a.cpp" gives nothing. A slash in first place is kept, so that
// "/a.cpp" gives "/" and not an empty label.
std::string tabDirLabel(App& a, const Doc& d, const BarsSlots& env) {
    if (d.path.empty()) return {};
    const std::string rel = env.rel ? env.rel(a, d.path) : project::tildePath(d.path);
    const std::size_t slash = rel.find_last_of('/');
    if (slash == std::string::npos) return {};
    std::string dir = rel.substr(0, slash == 0 ? 1 : slash);
    return dir == "." ? std::string() : dir;
}

ui::El tabIcon(ui::Context& c, Doc& d, ui::Color color, const BarsSlots& env) {
    if (env.tabIcon) return env.tabIcon(c, d, color);
    return ui::box().size(14, 14).shrink(0);
}

ui::El tabTitle(ui::Context& c, Doc& d, std::string_view label, ui::Color color) {
    const float s = smallTextSize(c);
    const std::string name = d.name(Messages(c.locale()));
    ui::El title = ui::text(c.arena().copy(name)).fontSize(s).color(color).maxLines(1);
    // The name may shrink below its natural width, so a long one is cut rather than pushing the
    // close button out of the tab.
    title.minWidth(0).shrink(1);
    if (label.empty()) return title.grow();
    // With a basis of 0 the folder claims no width of its own and gets just what the name leaves
    // over.
    ui::El dir = ui::text(c.arena().copy(label))
                     .fontSize(s)
                     .color(ui::withAlpha(color, 0.6f))
                     .maxLines(1)
                     .basis(0)
                     .grow()
                     .minWidth(0);
    return ui::row().grow().minWidth(0).gap(6).align(ui::Align::Center).child(title).child(dir);
}

ui::El tabBar(ui::Context& c, WindowView& view, const BarsSlots& env, Group& group, int index) {
    App& a = view.app();
    // The index must still name this very group; otherwise an empty element is returned and no
    // strip is looked up.
    if (index < 0 || index >= int(a.groups.size()) || a.groups[size_t(index)].get() != &group)
        return {};
    const std::shared_ptr<Group> g = a.groups[size_t(index)];
    TabStrips& strips = view.core().tabs;
    TabStrip& strip = strips.of(a, *g);
    if (env.drag) env.drag->makeWay(a, *g);
    const theme::Chrome chrome = theme::shell(view);
    const ui::Key barKey = ui::Key("tab bar") / elementKey(key(*g));
    // The row is measured rather than the bar, because the bar may have padding that the tabs
    // cannot use.
    const ui::Key rowKey = barKey / "row";
    const ui::Key stripKey = barKey / "strip";
    const ui::Key menuKey = barKey / "tab menu";
    widgets::popupMenu(c, menuKey);

    // A resize lays the tabs out at once rather than animating them there.
    const ui::Rect bounds = c.boundsOf(rowKey);
    if (bounds.w != strip.bar.w) c.instantFrame();
    strip.bar = bounds;

    const bool overflow = tabsOverflow(strip.bar.w, g->docs.size());
    const float available = strip.bar.w - kNewTabRoom;
    // On overflow the width is computed, not measured, as the strip's last layout may date from
    // before the buttons appeared: 800 − 28 − 74 = 698.
    const float w = overflow ? std::max(available - kOverflowRoom, 0.f) : c.boundsOf(stripKey).w;
    const float max = scrollTabs(c, *g, strip, w, env.drag.get());
    const bool scrolls = overflow && max > 0;

    ui::El tabs = ui::row().key(stripKey).shrink(1).minWidth(0);
    if (scrolls) {
        tabs.clipHorizontal();
        tabs.observe([wg = std::weak_ptr<Group>(g), all = &strips, max,
                      inv = c.invalidator()](const ui::Event& e) {
            const auto* wheel = std::get_if<ui::Wheel>(&e);
            const auto g = wg.lock();
            TabStrip* s = g ? all->find(*g) : nullptr;
            if (!wheel || !s) return;
            const ui::Point d = wheel->delta;
            // The larger axis wins, so an ordinary vertical wheel scrolls the tabs sideways; on a
            // tie the horizontal one is taken.
            const float delta = std::abs(d.y) > std::abs(d.x) ? d.y : d.x;
            s->scroll = std::clamp(s->scroll + delta, 0.f, max);
            inv.rebuild();
        });
        tabs = maskTabEdges(tabs, strip.scroll, max, w);
    }
    // The loop runs over a copy of the list, so it does not depend on g->docs staying unchanged
    // while the tabs and the drag code run. The buffer lives in the strip for reuse.
    strip.docsBuf.assign(g->docs.begin(), g->docs.end());
    const std::map<const Doc*, std::string>* dirs = strip.tabDirs(*g);
    for (std::size_t i = 0; i < strip.docsBuf.size(); ++i) {
        const std::shared_ptr<Doc>& d = strip.docsBuf[i];
        std::string_view label;
        if (dirs)
            if (auto it = dirs->find(d.get()); it != dirs->end()) label = it->second;
        tabs.child(tab(c, a, env, chrome, g, strip, d,
                       {int(i), label, int(i) == g->active, index == a.focus, menuKey}));
    }
    // Releases the copied pointers. Left in place, they would keep closed documents alive until
    // the next build.
    strip.docsBuf.clear();

    // Overflow is decided from the row's width, so a resize has to bring about a new build, not
    // just a new layout.
    ui::El row = ui::row().key(rowKey).grow().minWidth(0).keepFocus().rebuildOnResize();
    row.child(tabs);
    if (scrolls) row.child(overflowControls(c, a, env, chrome, g, strips, barKey, w, max));
    row.child(newTabButton(c, a, chrome, g, barKey));
    const Messages msg(c.locale());
    // Takes the space left beside the tabs and carries the bar's accessible label. Only a double
    // click adds a document, and the handler checks that the group is still there.
    row.child(ui::box()
                  .key(barKey / "filler")
                  .grow()
                  .minWidth(0)
                  .label(c.arena().copy(msg.TabBar()))
                  .onClick([wa = a.weak_from_this(), wg = std::weak_ptr<Group>(g)](int clicks) {
                      if (clicks == 2) addUntitled(wa, wg);
                  }));

    const float s = smallTextSize(c);
    // The height grows with the text from a font size of 12 on: 12 gives 34, the minimum, and 16
    // gives 38.
    ui::El bar = ui::row()
                     .key(barKey)
                     .fillWidth()
                     .height(std::max(34.f, 22 + s))
                     .shrink(0)
                     .background(chrome.bg)
                     .role(ui::Role::TabList)
                     .child(row);
    if (comfortable(a)) bar.padding(0, 0, 0, 8);
    return bar;
}

}  // namespace tolva::app::window
