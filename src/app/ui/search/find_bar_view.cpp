#include "app/ui/search/find_bar_view.h"

#include <array>
#include <chrono>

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

ui::El findRow(ui::Context& c, const BarLook& l, ui::Key key, editor::FindBar& bar) {
    ui::El toggles = ui::row().gap(2).shrink(0);
    for (const Option& o : kOptions)
        toggles.child(
            barToggle(c, l, key / o.glyph, o.glyph, frameText(c, o.label()), (bar.*o.flag)()));
    const std::string_view find = frameText(c, Find());
    ui::El query = tabField(c, key / "query",
                            bar.QueryInput(barInput(c, l, key / "query", bar.Query(), find)));
    ui::El status = ui::text(frameText(c, bar.Status()))
                        .fontSize(l.size.s)
                        .color(l.ch.muted)
                        .maxLines(1)
                        .width(84)
                        .minWidth(48)
                        .shrink(1)
                        .role(ui::Role::Status);
    platform::ui::widgets::ButtonOptions co;
    const std::string_view close = frameText(c, SettingsClose());
    co.label = close;
    co.tooltip = close;
    co.keepFocus = true;
    const ui::Key closeKey = key / "close";
    ui::El closeButton =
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
    return ui::row()
        .fillWidth()
        .gap(6)
        .align(ui::Align::Center)
        .child(toggles)
        .child(query)
        .child(status)
        .child(barButton(c, l, key / "next", find, barAction<&editor::FindBar::Next>(c, bar)))
        .child(barButton(c, l, key / "previous", frameText(c, FindPrevious()),
                         barAction<&editor::FindBar::Previous>(c, bar)))
        .child(barButton(c, l, key / "all", frameText(c, FindAll()),
                         barAction<&editor::FindBar::SelectAll>(c, bar)))
        .child(closeButton);
}

ui::El replaceRow(ui::Context& c, const BarLook& l, ui::Key key, editor::FindBar& bar) {
    const std::string_view replace = frameText(c, Replace());
    ui::El input = tabField(
        c, key / "replacement",
        bar.ReplacementInput(barInput(c, l, key / "replacement", bar.Replacement(), replace)));
    auto gap = [](float w) { return ui::box().width(w).shrink(0); };
    return ui::row()
        .key(key / "replace row")
        .fillWidth()
        .gap(6)
        .align(ui::Align::Center)
        .transition(ui::Transition()
                        .lasting(200)
                        .entering(ui::Motion::fade().collapsedHeight())
                        .leaving(ui::Motion::fade().collapsedHeight()))
        // Four toggles of 28 and their three gaps of 2: the field lines up
        // under the query.
        .child(gap(118))
        .child(input)
        .child(ui::box().width(84).minWidth(48).shrink(1))
        .child(barButton(c, l, key / "replace one", replace,
                         barAction<&editor::FindBar::Replace>(c, bar)))
        .child(barButton(c, l, key / "replace all", frameText(c, ReplaceAll()),
                         barAction<&editor::FindBar::ReplaceAll>(c, bar)))
        .child(ui::box().width(84).minWidth(48).shrink(1))
        .child(gap(24));
}

}  // namespace

void findBar(ui::Context& c, ui::El el, editor::FindBar& bar, Doc& d, Search& s,
             const theme::Scheme& scheme) {
    if (isActiveBar(s, bar, d)) s.exchange(bar.ed.find, bar.ed.o.readOnly, &c);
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
    // Tab moves between the fields, never into the text below the bar.
    const std::array<ui::Key, 2> fields = {key / "query", key / "replacement"};
    tabBetween(c, el, std::span(fields).first(bar.Replacing() ? 2 : 1));
    el.child(findRow(c, l, key, bar));
    if (bar.Replacing()) el.child(replaceRow(c, l, key, bar));
}

}  // namespace tolva::app::search
