/*
 * Builds the hover card as an overlay above the anchor of the hovered text. A HoverCard reads the
 * editor's hover state and view settings for whichever builder fills the box, the host's or the
 * built-in one. A build that has content also records whether the pointer is over the card and
 * whether the focus is inside it, and the Escape handler uses the latter to decide if the text
 * gets the focus back.
 */
#include "editor/view/overlays/hover_card.h"

#include <algorithm>
#include <string_view>

#include "editor/editor.h"
#include "editor/view/overlays/bar_units.h"
#include "editor/view/overlays/shield.h"
#include "platform/ui/widgets/scroll_view.h"

namespace tolva::editor {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

const std::vector<Diagnostic>& HoverCard::Diagnostics() const {
    return ed.hover.diags;
}

const std::string& HoverCard::Text() const {
    return ed.hover.text;
}

void HoverCard::Content(ui::El into) {
    // Calling an empty std::function would throw, and a card with only text or diagnostics has no
    // builder.
    if (ed.hover.build) ed.hover.build(c, into);
}

std::pair<int64_t, int64_t> HoverCard::Range() const {
    return {ed.hover.start, ed.hover.end};
}

const platform::text::TextStyle& HoverCard::Font() const {
    return ed.view.font;
}

const editor::Theme& HoverCard::Theme() const {
    return ed.view.theme;
}

namespace {

ui::El diagnosticRow(ui::Context& c, const HoverCard& card, const Diagnostic& d) {
    const ui::Theme& t = c.theme();
    const BarUnits u = barUnits(t);
    // Put together in a local string, as in "unused value (lint)", so the element is given an
    // arena copy that outlives this call.
    std::string message = d.Message;
    if (!d.Source.empty()) message += " (" + d.Source + ")";
    // The colour bar has a width but no height of its own; Stretch makes it as tall as the message
    // beside it, which may wrap over several lines.
    return ui::row()
        .gap(u.s * 1.5f)
        .align(ui::Align::Stretch)
        .child(ui::box().width(3).shrink(0).radius(1.5f).background(
            card.Theme().SeverityColor(static_cast<int>(d.Severity))))
        .child(ui::text(c.arena().copy(message))
                   .fontSize(u.F - 1)
                   .color(t.text)
                   .maxLines(0)
                   .minWidth(0)
                   .shrink(1));
}

}  // namespace

void DefaultHover(ui::Context& c, ui::El el, HoverCard& card) {
    const ui::Theme& t = c.theme();
    const BarUnits u = barUnits(t);
    el.background(t.surface)
        .border(1, t.border)
        .radius(u.R)
        .shadow(barShadow(4, 16, 51))
        .padding(u.s * 2)
        .maxWidth(u.s * 150)
        .marginBottom(u.s)
        .selectable();
    ui::El body = ui::column().gap(u.s * 1.5f);
    for (const Diagnostic& d : card.Diagnostics())
        body.child(diagnosticRow(c, card, d));
    if (const std::string& text = card.Text(); !text.empty()) {
        const platform::text::TextStyle& f = card.Font();
        const ui::Font font{.family = c.arena().copy(f.family), .size = f.size};
        // One element per line, so a long text wraps line by line.
        ui::El lines = ui::column();
        std::string_view rest = text;
        // The loop ends after the piece with no break behind it, so "a\n" gives two elements, the
        // second one empty.
        for (;;) {
            const size_t nl = rest.find('\n');
            lines.child(ui::text(c.arena().copy(rest.substr(0, nl)))
                            .font(font)
                            .color(card.Theme().Text)
                            .maxLines(0));
            if (nl == std::string_view::npos) break;
            rest.remove_prefix(nl + 1);
        }
        body.child(lines);
    }
    // With u.s at 4 and a window 600 high the body may be 276 high; in a window only 100 high it
    // may still be 32.
    el.child(widgets::scrollView(c, scopedKey(el, "body"), body,
                                 {.maxHeight = std::max(u.s * 8, c.size().h / 2 - u.s * 6)}));
    // Added to the card itself and not to the body, so the host's content stays in place while the
    // body scrolls.
    card.Content(el);
}

void buildHover(Editor& e, ui::Context& c, ui::El anchor) {
    const HoverState& h = e.hover;
    if (!h.build && h.text.empty() && h.diags.empty()) return;
    const ui::Key key = scopedKey(anchor, "code hover");
    // The Escape handler runs after this build, when the HoverCard below is gone, so it holds the
    // editor itself, which must outlive the box.
    Editor* ed = &e;
    ui::El box = ui::overlay()
                     .key(key)
                     .anchorTo(anchor, ui::Anchor::TopLeft, ui::Anchor::BottomLeft)
                     .role(ui::Role::Tooltip)
                     .onInput(shield)
                     .onEscape([ed] {
                         // Read before close, which clears focused.
                         if (ed->hover.focused) ed->refocus = true;
                         ed->hover.close();
                     });
    // Both are looked up by the box's key and stored before the card is filled, so a host builder
    // sees the values of this build.
    e.hover.over = c.pointer(key).hovered;
    e.hover.focused = c.focusWithin(key);
    HoverCard card(c, e);
    if (e.options.renderHover)
        e.options.renderHover(c, box, card);
    else
        DefaultHover(c, box, card);
}

}  // namespace tolva::editor
