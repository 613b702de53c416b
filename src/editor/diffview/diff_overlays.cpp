/*
 * Places the interactive parts that lie over a side editor of the diff: annotation boxes, the
 * action row of the active hunk and the button in the gutter. buildBlocks() works out the lines in
 * view, then runs the three builders of a short-lived Overlay in turn. Each finds a y position in
 * document coordinates from the editor's line heights, subtracts the scroll offset and adds an
 * absolutely placed element to the parent. The content comes from the user's render callback where
 * one is set; hunk actions and the gutter button otherwise fall back to a default.
 */
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string>

#include "editor/diffview/diff_decor.h"
#include "editor/diffview/diff_view.h"
#include "platform/ui/window.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

bool shield(const ui::Event&, const ui::Rect&) {
    return false;
}

std::string keyText(const std::variant<std::monostate, int64_t, std::string>& k) {
    if (const auto* n = std::get_if<int64_t>(&k)) return std::to_string(*n);
    if (const auto* s = std::get_if<std::string>(&k)) return *s;
    return {};
}

// Where a side editor's box starts within the widget.
float leftOf(const DiffState& d, const DiffDecor& side) {
    // The two sides share the width less 1 for the gap between them. With width 1001 and equal
    // grow values the old side takes 500 and the new one starts at 501. The test on `sum` also
    // avoids a division by zero.
    const float sum = d.split.grow[0] + d.split.grow[1];
    if (side.old || d.unified() || sum <= 0) return 0;
    return (d.split.width - 1) * d.split.grow[0] / sum + 1;
}

// Holds references for the length of one build, so no callback that runs later may capture `this`.
struct Overlay {
    DiffState& d;
    const DiffDecor& side;
    ui::Context& ctx;
    Editor& e;
    ui::El parent;
    ui::Key scope;
    float left;
    // Both ends are inclusive, and `end` is the bottom of the view in document coordinates.
    int64_t first, last;
    double end;

    // The new line an old line shows beside in the unified layout; -1 for a
    // removed line.
    int64_t newLineOf(int64_t old) const {
        int64_t delta = 0;
        for (const diff::Hunk& h : d.model->hunks) {
            if (old < h.A0) break;
            if (old < h.A1) return -1;
            delta = h.B1 - h.A1;
        }
        return old + delta;
    }

    // The band of removed lines in view that holds an old line, with its top.
    std::optional<double> removedTop(int64_t old) const {
        // Walks the lines in view and adds up block heights until it meets the removed band
        // holding `old`. A band outside these lines gives no value.
        const Heights& h = e.lineHeights();
        for (int64_t line = first; line <= last; line++) {
            const LineGeometry g = h.geometry(line);
            const LineBlocks bl = h.blocksOf(line);
            double y = g.top;
            // Bands above a line are stacked from its top, those below it from the bottom of its
            // text, so `y` is set again between the passes.
            for (int pass = 0; pass < 2; pass++) {
                for (const LineBlock& b : pass == 0 ? bl.above : bl.below) {
                    if (b.kind == uint8_t(DiffBlock::removed) && b.from <= old && old < b.to &&
                        size_t(b.hunk) < d.deletedTops.size()) {
                        const auto& tops = d.deletedTops[size_t(b.hunk)];
                        const size_t k = size_t(old - b.from);
                        if (k >= tops.size()) return std::nullopt;
                        return y + tops[k] + rowsOfLine(*d.oldView, old) * e.view.lineHeight;
                    }
                    y += b.height;
                }
                y = g.textBottom;
            }
        }
        return std::nullopt;
    }

    // Below the line's text and the bands below it that come before its
    // annotation band.
    std::optional<double> belowLine(int64_t line) const {
        const Heights& h = e.lineHeights();
        if (line < first || line > last || h.isHidden(line)) return std::nullopt;
        double y = h.geometry(line).textBottom;
        for (const LineBlock& b : h.blocksOf(line).below) {
            // Stopping here makes the annotation start at the top of the band reserved for it;
            // bands that come earlier push it down.
            if (b.kind == uint8_t(DiffBlock::annotation)) break;
            y += b.height;
        }
        return y;
    }

    void annotations() {
        if (!d.RenderAnnotation || d.Annotations.empty()) return;
        // Height already used per place, so annotations on one line stack. The first part of the
        // key keeps removed old lines (1) apart from shown lines (0), which may have the same
        // number.
        std::map<std::pair<int, int64_t>, float> used;
        for (const DiffAnnotation& a : d.Annotations) {
            std::optional<double> y;
            std::pair<int, int64_t> key{0, a.Line};
            const bool mine = a.Side == side.side();
            if (d.unified() && a.Side == DiffSide::oldSide && !side.old) {
                if (const int64_t line = newLineOf(a.Line); line >= 0) {
                    y = belowLine(line);
                    // An unchanged old line shares its place with the new line, so annotations of
                    // both sides stack there instead of overlapping.
                    key.second = line;
                } else if (d.oldView) {
                    y = removedTop(a.Line);
                    key = {1, a.Line};
                }
            } else if (mine) {
                y = belowLine(a.Line);
            }
            if (!y) continue;
            float& offset = used[key];
            // The offset is part of the name, so annotations without a key on the same line still
            // get different names.
            const std::string name =
                fmt::format("annotation {} {} {} {}", int(a.Side), a.Line, keyText(a.Key), offset);
            ui::El box = ui::box()
                             .key(scope / name)
                             .absolute()
                             .left(left + e.frame.gutterW)
                             .top(float(*y + offset - e.scroll.y))
                             .width(e.frame.laidW - e.frame.gutterW)
                             .height(a.Height)
                             .onInput(shield);
            // `offset` refers into the map and grows after it was used for the name and the top.
            // With heights 30 and 20 the boxes start at 0 and 30. Space is taken even if the
            // callback returns no content.
            offset += a.Height;
            if (ui::El content = d.RenderAnnotation(ctx, a)) box.child(content);
            parent.child(box);
        }
    }

    void hunkActions() {
        if (!d.HunkActions || side.old) return;
        const int64_t k = d.activeHunk();
        if (k < 0 || size_t(k) >= d.model->hunks.size()) return;
        const diff::Hunk h = d.model->hunks[size_t(k)];
        // A pure deletion after the last visible line has B0 equal to last + 1, so that value is
        // still let through.
        if (h.B0 > last + 1 || h.B1 < first) return;
        const Heights& hs = e.lineHeights();
        const int64_t lastLine = std::max<int64_t>(hs.n - 1, 0);
        // B0 can equal the line count when the deletion is at the end of the text, so it is
        // clamped to a line that exists.
        double y = hs.geometry(std::min(h.B0, lastLine)).textTop;
        // In the unified layout the removed lines stand before the new ones, so the row belongs at
        // the top of their band. With no new line at B0, it starts under the text of the last
        // line.
        if (d.unified() && h.A0 < h.A1) {
            if (h.B0 < hs.n) {
                const auto [found, at] = d.blockTop(hs, h.B0, false, [k](const LineBlock& b) {
                    return b.kind == uint8_t(DiffBlock::removed) && b.hunk == k;
                });
                if (found) y = at;
            } else {
                y = hs.geometry(lastLine).textBottom;
            }
        }
        const float lh = e.view.lineHeight;
        // One line height of slack keeps a row that is partly scrolled off the top.
        if (y < e.scroll.y - lh || y > end) return;
        const float track = d.FitContent || d.NoScrollbars ? 0 : e.barStyle.trackWidth;
        ui::El row = ui::row()
                         .key(scope / ("hunk actions " + std::to_string(k)))
                         .absolute()
                         .right(track + 6)
                         .top(float(y - e.scroll.y + 2))
                         .cursor(ui::Cursor::Arrow)
                         .keepFocus()
                         .onInput(shield);
        parent.child(row);
        DiffHunkActions actions{k, {h.A0, h.A1, h.B0, h.B1}, &d};
        if (d.RenderHunkActions)
            d.RenderHunkActions(ctx, row, actions);
        else
            DefaultHunkActions(ctx, row, actions);
    }

    void gutterButton() {
        if (!d.OnGutterButton || side.empty() || !e.pointer.inside) return;
        const int64_t line = e.pointer.line;
        const Heights& hs = e.lineHeights();
        // The zone reaches 40 past the gutter, so the button does not vanish as soon as the
        // pointer leaves the gutter.
        if (line < 0 || line >= hs.n || e.pointer.at.x >= e.frame.gutterW + 40 || hs.isHidden(line))
            return;
        const DiffLineRange range{side.side(), line, line};
        // The click comes after this Overlay is gone, so the handler captures the state's pointer
        // and a copy of the range. It tests the callback again because it may have been cleared
        // since.
        DiffState* dp = &d;
        ui::El box = ui::box()
                         .key(scope / "gutter button")
                         .absolute()
                         .left(left + 2)
                         .top(float(hs.geometry(line).textTop - e.scroll.y + 2))
                         .onInput(shield);
        ui::El button = ui::box()
                            .key(scope / "gutter button" / "button")
                            .size(16, e.view.lineHeight - 4)
                            .cursor(ui::Cursor::Hand)
                            .keepFocus()
                            .onClick([dp, range](int) {
                                if (dp->OnGutterButton) dp->OnGutterButton(range);
                            });
        box.child(button);
        parent.child(box);
        if (d.RenderGutterButton)
            d.RenderGutterButton(ctx, button, range);
        else
            DefaultGutterButton(ctx, button, range);
    }
};

}  // namespace

void buildBlocks(DiffState& d, const DiffDecor& side, ui::Context& ctx, Editor& e, ui::El parent) {
    if (e.frame.laidW <= 0) return;
    double top = e.scroll.y, bottom = e.scroll.y + e.frame.viewH;
    // An editor that fits its content uses the range it has built instead of its own scroll
    // window.
    if (e.options.fitContent) std::tie(top, bottom) = e.shown.builtY;
    const Heights& h = e.lineHeights();
    // Must come before the line lookup: with no lines, `last` would become -1.
    if (h.n == 0) return;
    const int64_t first = h.lineAt(top), last = std::min(h.lineAt(bottom), h.n - 1);
    const ui::Key scope = kDiffViewKey / (side.old ? "old side" : "new side");
    // The values are matched by position, so they have to follow the order of the fields.
    Overlay o{d, side, ctx, e, parent, scope, leftOf(d, side), first, last, bottom};
    o.annotations();
    o.hunkActions();
    o.gutterButton();
}

}  // namespace tolva::editor
