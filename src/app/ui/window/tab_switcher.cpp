/*
 * Builds the overlay that lists the documents of a running tab cycle, and ends the cycle on a
 * mouse press. Each build reads the cycle, the pick and the reveal request from the `App` and
 * makes one row per document from them. Row clicks and presses outside both end in `commitAt`,
 * which changes the pick at most and leaves the rest to `commitCycle`.
 */
#include "app/ui/window/tab_switcher.h"

#include <algorithm>

#include "app/messages.h"
#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/ui/window/element_keys.h"
#include "app/ui/window/tab_bar.h"
#include "app/ui/window/window_view.h"
#include "platform/ui/palette.h"
#include "platform/ui/widgets/scroll_view.h"

namespace tolva::app::window {
namespace {

// Ends the cycle at `at` when it still runs.
void commitAt(const std::weak_ptr<App>& weak, int at) {
    // Handlers hold the window's model weakly and may fire after the cycle has ended by other
    // means, so both are checked again here.
    const auto a = weak.lock();
    if (!a || !a->cycle) return;
    // A negative `at` keeps the current pick. Others are held inside the list as it is now: with
    // five documents, 7 becomes 4.
    if (at >= 0) a->cycleAt = std::clamp(at, 0, int(a->cycle->size()) - 1);
    a->commitCycle();
}

ui::El switcherRow(ui::Context& c, App& a, const BarsSlots& env, const theme::Chrome& chrome,
                   ui::Color picked, const std::shared_ptr<Doc>& d, int at) {
    // Keyed by the document and not by its place, so the hover state read below belongs to the
    // same document when the order changes.
    const ui::Key rowKey = ui::Key("switcher row") / elementKey(key(*d));
    const bool pick = at == a.cycleAt;
    const bool hovered = c.pointer(rowKey).hovered;
    const float fs = c.theme().fontSize;
    const Messages m(c.locale());
    const std::string name = d->name(m);
    ui::El row = ui::row()
                     .key(rowKey)
                     .fillWidth()
                     .padding(6, 10)
                     .gap(8)
                     .radius(4)
                     .align(ui::Align::Center)
                     .role(ui::Role::ListItem)
                     .label(c.arena().copy(name))
                     .states(pick ? ui::states::Selected : ui::states::None)
                     .background(pick      ? picked
                                 : hovered ? chrome.hover
                                           : ui::Color{})
                     .onClick([weak = a.weak_from_this(), at](int) { commitAt(weak, at); });
    if (pick) {
        // One handle under a fixed key serves whichever row is picked, as just one row can match
        // `cycleAt`.
        ui::Handle& reveal = c.state<ui::Handle>(ui::Key("switcher reveal"));
        row.handle(reveal);
        // Done on request only; scrolling at each build would pull the list back from where the
        // user had wheeled it.
        if (a.cycleReveal) reveal.scrollIntoView();
    }
    row.child(tabIcon(c, *d, pick ? chrome.text : chrome.muted, env));
    row.child(ui::text(c.arena().copy(name)).color(chrome.text).maxLines(1).minWidth(0).shrink(1));
    const std::string dir = tabDirLabel(a, *d, env);
    if (dir.empty()) {
        // Takes the room the folder label would fill, so the modified dot stays at the right edge.
        row.child(ui::box().grow());
    } else {
        row.child(ui::text(c.arena().copy(dir))
                      .fontSize(std::max(8.f, fs - 1))
                      .color(chrome.muted)
                      .maxLines(1)
                      .grow()
                      .minWidth(0));
    }
    if (d->dirty())
        row.child(ui::text("\u25cf").fontSize(std::max(8.f, fs - 3)).color(chrome.muted).shrink(0));
    return row;
}

}  // namespace

void tabSwitcherView(ui::Context& c, WindowView& view, const BarsSlots& env) {
    App& a = view.app();
    if (!a.cycle || a.cycle->size() < 2 || !view.scheme) return;
    const theme::Scheme& scheme = *view.scheme;
    const theme::Chrome chrome = theme::chrome(scheme);
    const ui::Color picked = ui::mix(chrome.panel, scheme.accent, 0.28f);
    const ui::Size win = c.size();
    // A window 400 wide gives a panel of 368, one 1200 wide gives 480. The list gets the height
    // less 120, between 120 and 360: a height of 400 gives 280, and 200 gives 120.
    const float width = std::min(480.f, win.w - 32);
    const float listMax = std::min(std::max(win.h - 120, 120.f), 360.f);
    const Messages m(c.locale());

    ui::El rows = ui::column().fillWidth().gap(2);
    // A copy of the list, which keeps the documents alive while the rows are built.
    const std::vector<std::shared_ptr<Doc>> docs = *a.cycle;
    for (std::size_t i = 0; i < docs.size(); ++i)
        rows.child(switcherRow(c, a, env, chrome, picked, docs[i], int(i)));
    // Cleared only after the rows have read it, so one request scrolls in one build.
    a.cycleReveal = false;

    ui::widgets::ScrollViewOptions o;
    o.maxHeight = listMax;
    ui::El panel = ui::column()
                       .key("tab switcher")
                       .width(std::max(width, 0.f))
                       .padding(6)
                       .gap(2)
                       .background(chrome.panel)
                       .radius(8)
                       .border(1, chrome.line)
                       .shadow({{0, 8}, 28, 0, ui::Color{0, 0, 0, 89}})
                       .keepFocus()
                       .role(ui::Role::Dialog)
                       .label(c.arena().copy(m.TabSwitcher()))
                       .child(ui::widgets::scrollView(c, "tab switcher list", rows, o));
    // Placed by the same width as the panel: (1200 - 480) / 2 puts its left edge at 360. The -1
    // commits the pick as it stands.
    ui::overlay()
        .at({(win.w - width) / 2, 48})
        .child(panel)
        .onPressOutside([weak = a.weak_from_this()](ui::Point) { commitAt(weak, -1); });
}

}  // namespace tolva::app::window
