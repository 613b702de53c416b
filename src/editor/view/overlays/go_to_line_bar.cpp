/*
 * Builds the go-to-line bar and carries out what is typed in it. Each build makes a new
 * GoToLineBar over the editor, so whatever must last between builds lives in the editor's goTo
 * state: the text, the one-time focus request, the previewed line and the scroll to return to. The
 * field's result leads to Go or Close, which change the editor and ask for the focus back. Once
 * the bar is filled, the preview scrolls to the typed line if the bar is still open.
 */
#include "editor/view/overlays/go_to_line_bar.h"

#include <algorithm>
#include <string_view>

#include "editor/editor.h"
#include "editor/view/overlays/bar_units.h"
#include "editor/view/overlays/find_bar.h"
#include "editor/view/overlays/shield.h"

namespace tolva::editor {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

std::string& GoToLineBar::Text() {
    return ed.goTo.text;
}

ui::El GoToLineBar::Input(const widgets::TextInputResult& input) {
    ui::El el = input.el;
    // The request is cleared as it is served, so later builds leave the focus wherever the user
    // has moved it.
    if (ed.goTo.focus) {
        ed.goTo.focus = false;
        el.takeFocus();
    }
    if (input.submitted)
        Go();
    else if (input.escaped)
        Close();
    return el;
}

Pos GoToLineBar::Cursor() const {
    // Clamped first, so that posOf is never given an offset outside the text.
    const int64_t head = std::clamp<int64_t>(ed.primary().head, 0, ed.view.text.Len());
    return posOf(ed.view.text, head);
}

int64_t GoToLineBar::LineCount() const {
    return ed.view.text.LineCount();
}

std::pair<Pos, bool> GoToLineBar::Target() const {
    const LineTarget t = ed.goTo.target(ed.view.text, ed.sels);
    return {Pos{t.line, t.col}, t.ok};
}

void GoToLineBar::Go() {
    const auto [to, ok] = Target();
    // The bar stays open with what was typed, so that it can be corrected.
    if (!ok) return;
    const int64_t at = offsetOf(ed.view.text, to);
    ed.goTo.open = false;
    // Both ends are the same offset, which makes a caret, and raising nextID gives it an id of its
    // own.
    ed.setSels({Sel{at, at, -1, ++ed.nextID}}, Reveal::centre);
    // A content-sized editor has its container scroll the caret into view.
    ed.reveal.last = at;
    ed.reveal.boxAt = at;
    ed.refocus = true;
}

void GoToLineBar::Close() {
    ed.goTo.open = false;
    // Through the anchor, so the next build's scroll restore keeps it.
    ed.setScroll(ed.goTo.savedY);
    ed.scroll.x = ed.goTo.savedX;
    // No line has the index -1, so preview takes the next target as new.
    ed.goTo.preview = -1;
    ed.refocus = true;
}

void DefaultGoToLine(ui::Context& c, ui::El el, GoToLineBar& bar) {
    const ui::Theme& t = c.theme();
    const BarUnits u = barUnits(t);
    const Texts& texts = bar.ed.texts;
    el.padding(u.s * 1.5f, u.s * 2)
        .background(t.surface)
        .border(1, t.border)
        .radius(u.R)
        .shadow(barShadow(2, 8, 46));
    ui::El row = ui::row().gap(u.s * 2).align(ui::Align::Center);
    el.child(row);

    const int64_t lines = bar.LineCount();
    widgets::TextInputOptions o;
    o.label = c.arena().copy(texts.GoToLine());
    o.placeholder = c.arena().copy(texts.LineRange(lines));
    o.width = u.s * 60;
    o.escape = true;
    widgets::TextInputResult in = widgets::textInput(c, scopedKey(el, "input"), bar.Text(), o);
    in.el.padding(u.s, u.s * 2).background(t.background).border(1, t.border).radius(u.R - 2);
    row.child(bar.Input(in));

    const Pos at = bar.Cursor();
    row.child(ui::text(c.arena().copy(texts.CurrentLine(at.Line + 1, lines, at.Col + 1)))
                  .fontSize(u.F - 2)
                  .color(t.mutedText)
                  .maxLines(1));
}

namespace {

// Scrolls a newly typed target line to the middle of the view; the caret
// stays where it is.
void preview(Editor& e, const GoToLineBar& bar) {
    const auto [to, ok] = bar.Target();
    // Only the line is compared, so going on from 42 to 42:9 does not scroll again and undo the
    // user's own scrolling.
    if (!ok || to.Line == e.goTo.preview) return;
    e.goTo.preview = to.Line;
    // The line is recorded before this return, so goTo.preview follows the target even where
    // nothing scrolls.
    if (e.options.fitContent) return;
    const CaretBox r = e.caretRect(offsetOf(e.view.text, to));
    if (!r.present) return;
    const double view = e.frame.viewH;
    e.setScroll(r.y - (view - std::min<double>(r.height, view)) / 2);
}

}  // namespace

void buildGoToLine(Editor& e, ui::Context& c, ui::El host) {
    const BarUnits u = barUnits(c.theme());
    ui::El box = ui::box()
                     .key(scopedKey(host, "code go to line bar"))
                     .role(ui::Role::Pane)
                     .label(c.arena().copy(e.texts.GoToLine()))
                     .cursor(ui::Cursor::Arrow)
                     .onInput(shield);
    if (e.options.fitContent) {
        host.child(barInRow(c, scopedKey(host, "code go to line"), ui::Justify::Center, box));
    } else {
        // With left and right at 0 the row spans the host, which lets justify centre the box in
        // it.
        host.child(ui::row()
                       .key(scopedKey(host, "code go to line"))
                       .absolute()
                       .top(u.s)
                       .left(0)
                       .right(0)
                       .justify(ui::Justify::Center)
                       .passThrough()
                       .child(box));
    }
    GoToLineBar bar(c, e);
    if (e.options.renderGoToLine)
        e.options.renderGoToLine(c, box, bar);
    else
        DefaultGoToLine(c, box, bar);
    // Enter or Escape may have closed the bar while it was being filled; a preview now would move
    // the scroll that Go or Close has just settled.
    if (e.goTo.open) preview(e, bar);
}

}  // namespace tolva::editor
