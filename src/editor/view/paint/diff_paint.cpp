/*
 * Draws the removed lines of a unified comparison inside the new editor and maintains the view of
 * the old text they are laid out in. followEditorView brings that view to the editor's font, wrap
 * and buffer text; the wrap functions fill in row counts, and paintDeleted paints its lines at the
 * tops the band supplies. Row height, gutter, scroll and number style come from the editor, while
 * layouts and highlighting come from the old view. The last functions forward to the editor's own
 * run, input and layout.
 */
#include "editor/view/paint/diff_paint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

#include "editor/edit/run.h"
#include "editor/editor.h"
#include "editor/view/input/input.h"
#include "editor/view/measure/line_layout.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/measure/measure_wraps.h"
#include "editor/view/measure/view_config.h"
#include "editor/view/paint/change_bar.h"
#include "editor/view/paint/paint.h"
#include "editor/view/paint/run_colors.h"
#include "platform/ui/display_list.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

constexpr float kStripeGap = 8;
constexpr float kBarWidth = 4;
// The highlighting a band may spend per frame.
constexpr auto kHighlightBudget = std::chrono::milliseconds(4);

ui::Font fontOf(const ViewState& v) {
    return {v.style.family, v.style.size, v.style.weight, v.style.italic};
}

// Centres ascent plus descent in the line height: ascent 12, descent 4 and line height 20 leave 4
// spare, so the baseline sits 12 + 2 = 14 below the row's top.
float baselineOf(const ViewState& v) {
    return v.ascent + (v.lineHeight - (v.ascent + v.descent)) / 2;
}

}  // namespace

void fillerStripes(FunctionRef<void(ui::Point, ui::Point)> line, ui::Rect vis, float ax, float ay) {
    if (vis.w <= 0 || vis.h <= 0) return;
    // Lines x + y = c with c = ax + ay + 8k strictly inside the rectangle's
    // range of x + y.
    const double base = double(ax) + ay, lo = double(vis.x) + vis.y, hi = lo + vis.w + vis.h;
    // Starts at the first line past lo: with base 0 and lo 10, k is floor(1.25) + 1 = 2 and c is
    // 16. Computing c from k each time keeps rounding errors from adding up.
    for (double k = std::floor((lo - base) / kStripeGap) + 1;; k++) {
        const double c = base + k * kStripeGap;
        if (c >= hi) break;
        if (c <= lo) continue;
        const double bottom = vis.y + vis.h, top = vis.y;
        // On the bottom edge, or the left one when the line meets it first.
        double x0 = c - bottom, y0 = bottom;
        if (x0 < vis.x) x0 = vis.x, y0 = c - x0;
        double x1 = c - top, y1 = top;
        if (x1 > vis.x + vis.w) x1 = vis.x + vis.w, y1 = c - x1;
        line({float(x0), float(y0)}, {float(x1), float(y1)});
    }
}

void paintSign(Editor& e, ui::Painter& p, std::string_view sign, float x, float y, ui::Color c) {
    ViewState& v = e.view;
    const platform::text::LayoutRef& shaped = v.shaped.getSpans(sign, {}, v.style);
    if (shaped) p.text({x, y + baselineOf(v)}, shaped, fontOf(v), c);
}

bool paintDeleted(Editor& e, ViewState& old, ui::Painter& p, const DeletedBand& band) {
    auto* lines = lineViewOf(old);
    if (!lines || band.tops.empty() || band.to <= band.from) return true;
    const ui::Rect vis = p.visible(), r = band.rect;
    const std::span<const double> tops = band.tops;
    const int64_t count = band.to - band.from;
    // The first painted line: the one before the first top below the visible top.
    const auto above = std::upper_bound(tops.begin(), tops.begin() + count, double(vis.y - r.y));
    // With tops 0, 20, 40 and the visible top 25 into the band, upper_bound lands on 40 and one
    // back is the line at 20, which may still reach into view. The max handles a band starting
    // below the visible top, where nothing precedes.
    int64_t first = band.from + std::max<int64_t>(above - tops.begin() - 1, 0);
    int64_t last = first;
    while (last < band.to && tops[size_t(last - band.from)] <= double(vis.y + vis.h - r.y))
        last++;
    last = std::min(last, band.to);
    // Both ends are cut to the old text's line count, in case the band names lines past its end.
    first = std::min(first, old.text.LineCount());
    last = std::min(last, old.text.LineCount());

    bool finished = true;
    if (Highlighter* hl = followHighlighter(old)) finished = hl->Highlight(last, kHighlightBudget);
    // Cleared ahead of the loop, so the return value reflects this pass and not an earlier one.
    old.approx = false;

    const float gutter = e.frame.gutterW, lh = e.view.lineHeight;
    const ui::Font numFont = fontOf(e.view);
    RunColors runs;
    std::vector<ui::Rect> rects;
    // Text follows the horizontal scroll, while the backgrounds and gutter below are placed from
    // r.x and stay put.
    const float x0 = e.frame.textX + r.x - e.scroll.x;
    p.pushClip({r.x, r.y, r.w, r.h});
    for (int64_t m = first; m < last; m++) {
        LineLayout& l = lines->line(m);
        const float top = r.y + float(tops[size_t(m - band.from)]);
        const float height = float(std::max<size_t>(l.rows.size(), 1)) * lh;
        if (top + height < vis.y) continue;
        const LineLook look = band.look ? band.look(m) : LineLook{};
        if (look.bg.set()) p.fill({r.x + gutter, top, r.w - gutter, height}, look.bg);
        if (look.gutter.set()) p.fill({r.x, top, gutter, height}, look.gutter);
        if (band.numbers) {
            const int64_t n = band.number ? band.number(m) : m + 1;
            // Enough for an int64_t, which needs at most 20 characters with its sign; to_chars
            // writes no terminator, hence the explicit end.
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
            const auto& shaped =
                e.view.shaped.getSpans(std::string_view(digits, end), {}, e.view.style);
            if (shaped && n >= 0)
                p.text({r.x + gutter - 4 - 0.5F * e.view.charWidth - shaped->width(),
                        top + baselineOf(e.view)},
                       shaped, numFont, look.number.set() ? look.number : e.theme.LineNumber);
        }
        if (band.indicators == 0) paintBar(e, p, {r.x, top, kBarWidth, height}, band.deleted, true);

        // Keeps text scrolled to the left out of the gutter; popped once the line's rows are done.
        p.pushClip({r.x + gutter, r.y, r.w - gutter, r.h});
        colorsOf(old, l, runs);
        if (band.indicators == 1)
            paintSign(e, p, "-", e.frame.textX + r.x - 1.5F * e.view.charWidth, top, band.deleted);
        const auto words = band.words ? band.words(m) : std::vector<std::pair<int64_t, int64_t>>{};
        for (size_t k = 0; k < l.rows.size(); k++) {
            const float rowTop = top + float(k) * lh;
            if (rowTop >= vis.y + vis.h || rowTop + lh <= vis.y) continue;
            RowLayout& row = l.rows[k];
            if (!words.empty()) {
                rects.clear();
                for (const auto& [a, b] : words)
                    rangeRects(old, l, row, l.toDisp(a, false), l.toDisp(b, true), rects);
                mergeRects(rects);
                for (const ui::Rect& w : rects)
                    p.fill({x0 + row.indent + w.x, rowTop, w.w, lh}, band.deletedWords,
                           {3, 3, 3, 3});
            }
            paintRow(old, p, l, row, runs, x0 + row.indent, rowTop);
        }
        p.popClip();
    }
    p.popClip();
    return finished && !old.approx;
}

void followEditorView(ViewState& old, Editor& e, const std::shared_ptr<Buffer>& buffer) {
    if (e.view.sys != old.sys || !lineViewOf(old)) setTextSystem(old, e.view.sys);
    if (old.theme != e.view.theme || old.faces != e.view.faces) {
        old.theme = e.view.theme;
        if (old.faces != e.view.faces) {
            old.faces = e.view.faces;
            old.styled = e.view.styled;
            dropLineCaches(old);
        }
    }
    setStyle(old, e.view.font, e.view.tabSize, e.options.lineHeight, std::max(e.view.scale, 1.0F));
    if (old.buf != buffer) setBuffer(old, buffer);
    setWrap(old, e.view.wrap, e.view.wrapWidth);
    // Text and version are read in one call so that they belong together. When the version or
    // length differs, line caches and wrap counts made from the earlier text are dropped.
    const auto [text, version] = buffer->textAndVersion();
    if (version != old.version || old.text.Len() != text.Len()) {
        old.text = text;
        old.version = version;
        dropLineCaches(old);
        resetWraps(old);
    }
    Heights& h = old.layout->lineHeights();
    h.setLineCount(old.text.LineCount());
}

int64_t rowsOfLine(const ViewState& v, int64_t line) {
    return 1 + v.layout->lineHeights().wraps.extra(line);
}

void wrapLineNow(ViewState& v, int64_t line) {
    WrapRows& w = v.layout->lineHeights().wraps;
    // Only a line in range, with wrapping on and no count yet, is estimated; a measured count is
    // kept.
    if (!v.wrap || !w.on() || line < 0 || line >= w.lines() || w.measured(line)) return;
    w.set(line, estimateRows(v, line));
}

bool measureWrapsNow(ViewState& v, int64_t anchor, double seconds) {
    // Without wrapping there is nothing to measure, so the view counts as complete.
    if (!v.wrap) return true;
    return measureWraps(
        v, anchor,
        std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)),
        Clock::system());
}

uint64_t wrapVersion(const ViewState& v) {
    return v.layout->lineHeights().wraps.version();
}

bool runCommand(Editor& e, Command c) {
    return run(e, c);
}

bool editorInput(Editor& e, const ui::Event& ev) {
    return input(e, ev);
}

void layoutEditor(Editor& e, float width, float height, float scale) {
    layout(e, width, height, scale);
}

bool wheelOnly(Editor& e, const ui::Event& ev) {
    // The type test comes first, so an event other than a wheel is refused without reaching
    // input().
    return std::holds_alternative<ui::Wheel>(ev) && input(e, ev);
}

}  // namespace tolva::editor
