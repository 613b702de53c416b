#include "app/ui/search/find_bar_view.h"

#include <array>
#include <chrono>
#include <vector>

#include "app/messages.h"
#include "app/model/settings/settings.h"
#include "app/ui/search/bar_controls.h"
#include "app/ui/window/element_keys.h"
#include "editor/editor.h"
#include "platform/ui/widgets/button.h"

namespace tolva::app::search {
namespace {

using std::chrono::milliseconds;

struct Option {
    std::string_view glyph;
    std::string (*label)();
    bool& (editor::FindBar::*flag)();
};

const std::array<Option, 4> kOptions = {{
    {".*", [] { return FindRegex(); }, &editor::FindBar::Regexp},
    {"Aa", [] { return FindCaseSensitive(); }, &editor::FindBar::CaseSensitive},
    {"ab", [] { return FindWholeWord(); }, &editor::FindBar::WholeWord},
    {"[ ]", [] { return FindInSelection(); }, &editor::FindBar::InSelection},
}};

// Runs a bar action later in the frame: the bar model lives only during the
// build, so the action makes one again over the same editor.
template <void (editor::FindBar::*Action)()>
ui::ActionFn barAction(ui::Context& c, editor::FindBar& bar) {
    editor::Editor* e = &bar.ed;
    ui::Context* ctx = &c;
    return ui::ActionFn::make(c.arena(), [e, ctx] { (editor::FindBar(*ctx, *e).*Action)(); });
}

bool isActiveBar(Search& s, editor::FindBar& bar, Doc& d) {
    const auto a = s.app();
    if (!a || a->current().get() != &d) return false;
    if (d.kind != DocKind::comparison) return true;
    const std::unique_ptr<FindTarget> t = s.targetOf(d);
    return t && t->finder().query == bar.Query();
}

constexpr float kGap = 6, kPadding = 8;
constexpr float kToggles = 118;  // four toggles of 28 and three gaps of 2
constexpr float kField = 120, kButton = 48;

// The parts of the rows that fit in the editor's width at their narrowest:
// the query, Find and close (and Replace and Replace All) always; the
// toggles, the status, Find Prev and Find All while there is room, in that
// order.
struct Parts {
    bool toggles = false, status = false, previous = false, all = false;
};

Parts partsFor(float width, const BarLook& l, bool replacing) {
    // Replace All stands where close does when Find Prev is left out.
    float need = 2 * kPadding + kField + kGap + kButton + kGap +
                 (replacing ? std::max(kButton, l.size.h) : l.size.h);
    const auto fits = [&](float w) {
        need += w + kGap;
        return need <= width;
    };
    Parts p;
    p.toggles = fits(kToggles);
    p.status = p.toggles && fits(kButton);
    p.previous = p.status && fits(kButton);
    p.all = p.previous && fits(kButton);
    return p;
}

// The keys of the bar's toggles, fields and buttons shown, in the order they
// stand.
std::vector<ui::Key> controlsOf(ui::Key key, const Parts& parts, bool replacing) {
    std::vector<ui::Key> keys;
    if (parts.toggles)
        for (const Option& o : kOptions)
            keys.push_back(key / o.glyph);
    keys.push_back(key / "query");
    keys.push_back(key / "next");
    if (parts.previous) keys.push_back(key / "previous");
    if (parts.all) keys.push_back(key / "all");
    keys.push_back(key / "close");
    if (!replacing) return keys;
    for (const char* k : {"replacement", "replace one", "replace all"})
        keys.push_back(key / k);
    return keys;
}

// An empty box standing for a part of the other row.
ui::El space(float w) {
    return ui::box().width(w).shrink(0);
}
ui::El buttonSpace() {
    return ui::box().width(84).minWidth(kButton).shrink(1);
}

ui::El statusText(ui::Context& c, const BarLook& l, editor::FindBar& bar) {
    return ui::text(frameText(c, bar.Status()))
        .fontSize(l.size.s)
        .color(l.ch.muted)
        .maxLines(1)
        .width(84)
        .minWidth(kButton)
        .shrink(1)
        .role(ui::Role::Status);
}

ui::El closeButton(ui::Context& c, const BarLook& l, ui::Key key, editor::FindBar& bar) {
    platform::ui::widgets::ButtonOptions co;
    const std::string_view close = frameText(c, SettingsClose());
    co.label = close;
    co.tooltip = close;
    co.keepFocus = true;
    const ui::Key closeKey = key / "close";
    ui::El button =
        platform::ui::widgets::bareButton(
            c, closeKey,
            ui::text("×").fontSize(std::max(8.f, l.size.f + 1)).color(l.ch.muted).passThrough(),
            barAction<&editor::FindBar::Close>(c, bar), co)
            .size(l.size.h, l.size.h)
            .shrink(0)
            .align(ui::Align::Center)
            .justify(ui::Justify::Center)
            .radius(3)
            .background(c.pointer(closeKey).hovered ? l.ch.hover : ui::Color{});
    return tabField(c, closeKey, button);
}

ui::El findRow(ui::Context& c, const BarLook& l, ui::Key key, editor::FindBar& bar,
               const Parts& parts) {
    const std::string_view find = frameText(c, Find());
    ui::El query = bar.QueryInput(barInput(c, l, key / "query", bar.Query(), find));
    ui::El row = ui::row().fillWidth().gap(kGap).align(ui::Align::Center);
    if (parts.toggles) {
        ui::El toggles = ui::row().gap(2).shrink(0);
        for (const Option& o : kOptions)
            toggles.child(
                barToggle(c, l, key / o.glyph, o.glyph, frameText(c, o.label()), (bar.*o.flag)()));
        row.child(toggles);
    }
    row.child(query);
    if (parts.status) row.child(statusText(c, l, bar));
    row.child(barButton(c, l, key / "next", find, barAction<&editor::FindBar::Next>(c, bar)));
    if (parts.previous)
        row.child(barButton(c, l, key / "previous", frameText(c, FindPrevious()),
                            barAction<&editor::FindBar::Previous>(c, bar)));
    if (parts.all)
        row.child(barButton(c, l, key / "all", frameText(c, FindAll()),
                            barAction<&editor::FindBar::SelectAll>(c, bar)));
    return row.child(closeButton(c, l, key, bar));
}

// Under the find row: the field under the query, Replace under Find and
// Replace All under Find Prev; where the find row has no Find Prev, Replace
// All takes the room of close.
ui::El replaceRow(ui::Context& c, const BarLook& l, ui::Key key, editor::FindBar& bar,
                  const Parts& parts) {
    const std::string_view replace = frameText(c, Replace());
    ui::El input =
        bar.ReplacementInput(barInput(c, l, key / "replacement", bar.Replacement(), replace));
    ui::El row = ui::row()
                     .key(key / "replace row")
                     .fillWidth()
                     .gap(kGap)
                     .align(ui::Align::Center)
                     .transition(ui::Transition()
                                     .lasting(200)
                                     .entering(ui::Motion::fade().collapsedHeight())
                                     .leaving(ui::Motion::fade().collapsedHeight()));
    if (parts.toggles) row.child(space(kToggles));
    row.child(input);
    if (parts.status) row.child(buttonSpace());
    row.child(barButton(c, l, key / "replace one", replace,
                        barAction<&editor::FindBar::Replace>(c, bar)))
        .child(barButton(c, l, key / "replace all", frameText(c, ReplaceAll()),
                         barAction<&editor::FindBar::ReplaceAll>(c, bar)));
    if (parts.all) row.child(buttonSpace());
    if (parts.previous) row.child(space(l.size.h));
    return row;
}

}  // namespace

void findBar(ui::Context& c, ui::El el, editor::FindBar& bar, Doc& d, Search& s,
             const theme::Scheme& scheme) {
    if (isActiveBar(s, bar, d)) s.exchange(bar.ed.find, bar.ed.options.readOnly, &c);
    const BarLook l = barLook(c, scheme);
    const ui::Key key = window::elementKey(window::key(d)) / "window find bar";
    const bool resizing = c.now() - s.find.rowsAt < milliseconds(200);
    const ui::Motion slide = ui::Motion::fade().slid(0, 8);
    el.top(ui::kUnset)
        .bottom(0)
        .left(0)
        .right(0)
        .margin(0, 0, 0, 0)
        .gap(6)
        .padding(6, 8)
        .radius(0)
        .shadow({})
        .border(0, ui::Color{})
        .background(l.ch.bg)
        .borderTop(1, l.ch.line)
        .transition(
            ui::Transition().lasting(200).withLayout(resizing).entering(slide).leaving(slide));
    // The bar fits the editor's width: what does not fit is left out.
    const Parts parts = partsFor(editor::findBarWidth(bar.ed), l, bar.Replacing());
    // Tab moves through what the bar shows, never into the text below it.
    tabBetween(c, el, controlsOf(key, parts, bar.Replacing()));
    el.child(findRow(c, l, key, bar, parts));
    if (bar.Replacing()) el.child(replaceRow(c, l, key, bar, parts));
}

}  // namespace tolva::app::search
