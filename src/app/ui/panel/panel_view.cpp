/*
 * Draws the window's open panel as an overlay and turns input into calls on the panel's model.
 * Each build registers the keys, binds the text field to the query, lists if needed and only then
 * lays out the rows, because a listing can change the selection or close the panel. Handlers hold
 * the window weakly and look its panel up when they run, so they act on whichever panel is open
 * then.
 */
#include "app/ui/panel/panel_view.h"

#include <algorithm>
#include <memory>

#include "app/messages.h"
#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"
#include "app/ui/panel/panel.h"
#include "platform/ui/widgets/scroll_view.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::app::panel {
namespace {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

// The colours and text sizes of one build. The smaller sizes follow the base but stop at 8: a base
// of 13 gives 12 and 11, a base of 9 gives 8 for both.
struct Look {
    theme::Chrome chrome;
    ui::Color selected;
    float base = 13;
    float small() const { return std::max(base - 1, 8.f); }
    float smaller() const { return std::max(base - 2, 8.f); }
};

Look lookOf(const ui::Context& c, const theme::Scheme& s) {
    const theme::Chrome chrome = theme::chrome(s);
    return {chrome, ui::mix(chrome.panel, s.accent, 0.28f), c.theme().fontSize};
}

// Wraps an action on the window as a handler that does not keep the window alive and does nothing
// once it is gone.
template <class F>
auto onWindow(const std::weak_ptr<App>& weak, F f) {
    return [weak, f] {
        if (const auto a = weak.lock()) f(*a);
    };
}

// Builds one row; `index` must be inside `p.shown`, which has to hold rows. Texts are copied into
// the frame's arena, so the elements do not depend on rows that a later listing replaces.
ui::El rowOf(ui::Context& c, const std::weak_ptr<App>& weak, WindowPanel& w, Panel& p,
             const Look& look, int index) {
    const Item& item = (*p.shown)[std::size_t(index)];
    ui::Arena& arena = c.arena();
    ui::El line = ui::row()
                      .fillWidth()
                      .gap(12)
                      .align(ui::Align::Center)
                      .child(ui::text(arena.copy(item.label))
                                 .color(look.chrome.text)
                                 .fontSize(look.base)
                                 .maxLines(1)
                                 .grow()
                                 .shrink(1)
                                 .minWidth(0));
    if (!item.hint.empty())
        line.child(ui::text(arena.copy(item.hint))
                       .fontSize(look.small())
                       .color(look.chrome.muted)
                       .shrink(0));
    // The key joins this opening's key with the row's position, so rows of two panels never share
    // one, and after a new listing the same key may stand for another item.
    ui::El r = ui::column()
                   .key(ui::Key::within(p.key, index))
                   .fillWidth()
                   .padding(6, 10)
                   .gap(2)
                   .radius(4)
                   .role(ui::Role::ListItem)
                   .label(arena.copy(item.label))
                   .states(index == p.sel ? ui::states::Selected : ui::states::None)
                   .onClick([weak, index](int) {
                       const auto a = weak.lock();
                       if (!a) return;
                       // The click moves the selection first, because `pickPanel` takes no index
                       // and chooses the selected row. While the panel loads, the pick is refused
                       // but the selection stays moved.
                       if (const auto& open = windowPanel(*a).panel) open->sel = index;
                       pickPanel(*a);
                   })
                   .child(line);
    if (!item.detail.empty())
        r.child(ui::text(arena.copy(item.detail))
                    .fontSize(look.smaller())
                    .color(look.chrome.muted)
                    .maxLines(1));
    if (index == p.sel) {
        r.background(look.selected);
        // Only after a listing or a move; scrolling on every build would pull the list back
        // whenever the user scrolled away from the selected row.
        if (p.reveal) {
            r.handle(w.revealHandle);
            w.revealHandle.scrollIntoView();
        }
    }
    return r;
}

ui::El listOf(ui::Context& c, const std::weak_ptr<App>& weak, WindowPanel& w, Panel& p,
              const Look& look) {
    // A listing that returned none and one without rows look the same here.
    if (!p.shown || p.shown->empty())
        return ui::text(c.arena().copy(PanelNoMatches()))
            .fontSize(look.small())
            .color(look.chrome.muted)
            .padding(6, 10);
    ui::El rows = ui::column().fillWidth().role(ui::Role::List);
    for (int i = 0; i < int(p.shown->size()); ++i)
        rows.child(rowOf(c, weak, w, p, look, i));
    // Cleared after the loop, since `rowOf` reads it when it reaches the selected row.
    p.reveal = false;
    widgets::ScrollViewOptions o;
    o.maxHeight = 440;
    return widgets::scrollView(c, ui::Key::within(p.key, "rows"), rows.fillWidth(), o).fillWidth();
}

}  // namespace

void panelView(ui::Context& c, App& a) {
    WindowPanel& w = windowPanel(a);
    // Held through the build: an action run from here may replace it.
    const std::shared_ptr<Panel> p = w.panel;
    // Without a scheme there are no colours to draw with, so the panel waits for a frame that has
    // one.
    if (!p || !w.scheme) return;
    const std::weak_ptr<App> weak = a.weak_from_this();
    const Look look = lookOf(c, *w.scheme);

    c.shortcut(ui::mods::None, ui::keys::Up, onWindow(weak, [](App& x) { movePanel(x, -1); }),
               true);
    c.shortcut(ui::mods::None, ui::keys::Down, onWindow(weak, [](App& x) { movePanel(x, 1); }),
               true);
    c.shortcut(ui::mods::None, ui::keys::Escape, onWindow(weak, [](App& x) { cancelPanel(x); }),
               true);
    // Picked from the key event rather than from the build: the pick may close
    // the tab whose editor this frame has already built.
    c.shortcut(ui::mods::None, ui::keys::Enter, onWindow(weak, [](App& x) { pickPanel(x); }), true);

    widgets::TextInputOptions o;
    o.placeholder = c.arena().copy(p->placeholder);
    o.label = c.arena().copy(PanelLabel());
    o.grow = true;
    // The field writes into `p->query` itself; `refresh` below notices the edit by comparing it
    // with `listed`.
    widgets::TextInputResult input =
        widgets::textInput(c, ui::Key::within(p->key, "input"), p->query, o);

    // Leaves 16 px at each side of a narrow window: 500 px gives a width of 468 placed at x = 16,
    // while 1000 px gives 600 at x = 200.
    const float width = std::min(600.f, c.size().w - 32);
    ui::El col = ui::column()
                     .width(width)
                     .padding(8)
                     .gap(6)
                     .background(look.chrome.panel)
                     .radius(8)
                     .border(1, look.chrome.line)
                     .shadow({{0, 8}, 28, 0, ui::withAlpha(ui::Color::rgb(0x000000), 0.35f)})
                     .key(ui::Key::within(p->key, "panel"));
    if (p->isPrompt())
        col.child(ui::text(c.arena().copy(p->prompt))
                      .fontSize(look.small())
                      .color(look.chrome.muted)
                      .padding(0, 2));
    col.child(input.el.focusOnOpen());
    // A prompt is never listed, so `shown` stays none and the Up and Down keys have no effect on
    // it.
    if (!p->isPrompt()) {
        p->refresh();
        // A preview run by the listing may have closed or replaced the panel.
        if (w.panel != p) return;
        col.child(listOf(c, weak, w, *p, look));
    }
    // Reached only while `p` is still the open panel; the return above leaves this frame without
    // an overlay instead of showing rows that no longer apply.
    ui::overlay()
        .at({(c.size().w - width) / 2, 40})
        .noFlip()
        .onPressOutside([weak](ui::Point) {
            if (const auto a = weak.lock()) cancelPanel(*a);
        })
        .child(col);
}

}  // namespace tolva::app::panel
