/*
 * Paints text lines row by row. `paintLines` walks the shown lines, `paintLine` fetches a line's
 * layout, computes its colours once and skips rows out of view, and `paintRowLayers` stacks the
 * layers of a row from backgrounds up to carets. Ranges arrive as byte offsets of the whole text,
 * are made relative to the line, and are turned into display offsets by `toDisp` before any x
 * position is computed. `PaintFrame::rects` is scratch space shared by the range painters here, so
 * each clears it before use and none may rely on it after calling another.
 */
#include <algorithm>
#include <string_view>

#include "base/utf8.h"
#include "editor/edit/grapheme.h"
#include "editor/edit/words.h"
#include "editor/editor.h"
#include "editor/view/decorations/replacements.h"
#include "editor/view/measure/line_layout.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/measure/rows.h"
#include "editor/view/paint/diff_paint.h"
#include "editor/view/paint/guides.h"
#include "editor/view/paint/paint.h"
#include "platform/ui/display_list.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

// The width of the block that shows a selected line break, in characters.
constexpr float kBreakBlock = 0.6F;

ui::Radii radii(float r) {
    return {r, r, r, r};
}

// A byte offset of the text clamped into line l and moved back to the start
// of its character.
int64_t inLine(const LineLayout& l, int64_t offset) {
    auto i = std::clamp<int64_t>(offset - l.start, 0, int64_t(l.text.size()));
    // UTF-8 continuation bytes have the form 10xxxxxx. For a line starting at 100 with the text
    // "aé", offset 102 gives index 2, the second byte of "é", and steps back to 1. The end of the
    // line is left as it is, since no byte stands there.
    while (i > 0 && i < int64_t(l.text.size()) && (uint8_t(l.text[size_t(i)]) & 0xC0) == 0x80)
        i--;
    return i;
}

// Positions outside the line count as no word character, so the edges of a line act as word
// boundaries.
bool wordRuneAt(std::string_view s, int64_t i) {
    return i >= 0 && i < int64_t(s.size()) && isWordRune(utf8::decode(s.substr(size_t(i))).rune);
}

bool wordRuneBefore(std::string_view s, int64_t i) {
    return i > 0 && isWordRune(utf8::decodeLast(s.substr(0, size_t(i))).rune);
}

// Everything the layer painters need for one row. `x0` is the text origin with the sideways scroll
// already applied, while `full` is the strip from the gutter to the box's right edge and does not
// scroll.
struct RowCtx {
    Editor& e;
    ui::Painter& p;
    PaintFrame& f;
    LineLayout& l;
    RowLayout& row;
    float x0, top, rowH;
    ui::Rect full;

    // Fills the byte range [from, to) of the line (offsets in the text).
    void fill(int64_t from, int64_t to, float radius, Color c, bool afterEnd = false) {
        // The range may begin or end on other lines; clamping both ends leaves this line's share,
        // and an empty result is dropped by `fillRange`.
        const int64_t a = l.toDisp(inLine(l, from), false);
        const int64_t b = l.toDisp(inLine(l, to), afterEnd);
        fillRange(e, p, f, l, row, a, b, x0, top, radius, c);
    }
};

// Where a selection's head is drawn: the first row ending after it, the last
// row, or the row ending at it when the selection runs forward.
size_t caretRow(const LineLayout& l, int64_t d, bool forward) {
    if (l.rows.empty()) return 0;
    size_t k = l.rows.size() - 1;
    for (size_t i = 0; i < l.rows.size(); i++)
        if (l.rows[i].to > d) {
            k = i;
            break;
        }
    // An offset at a wrap belongs to two rows. With rows [0, 40) and [40, 70) and d = 40, the loop
    // picks the second row; a forward selection goes back to the first, so its head stays beside
    // the text it covers.
    if (forward && k > 0 && l.rows[k - 1].to == d) k--;
    return k;
}

void paintDiagnostics(RowCtx& c) {
    const Editor& e = c.e;
    const LineLayout& l = c.l;
    const auto len = int64_t(l.text.size());
    const int64_t lineEnd = l.start + len;
    // Sorted by start: those starting after the line end the walk.
    for (auto it = e.diags.begin(); it != e.diags.end() && it->Start <= lineEnd; ++it) {
        const Diagnostic& d = *it;
        // A diagnostic without length is treated as one byte long, so 50..50 becomes [50, 51) and
        // still has something to underline.
        if (std::max(d.End, d.Start + 1) < l.start) continue;
        const int64_t from = std::clamp<int64_t>(d.Start - l.start, 0, len);
        int64_t to = std::min(len, std::max(d.End, d.Start + 1) - l.start);
        to = std::max(to, from);
        c.f.rects.clear();
        rangeRects(c.e.view, c.l, c.row, l.toDisp(from, false), l.toDisp(to, false), c.f.rects);
        // An empty line has no text to measure, so the squiggle gets the width of one character at
        // the row's indent.
        if (len == 0) c.f.rects.push_back({c.row.indent, 0, e.view.charWidth, c.rowH});
        const Color col = e.view.theme.SeverityColor(int(d.Severity));
        for (const ui::Rect& r : c.f.rects)
            squiggle(c.p, c.x0 + r.x, c.top + c.rowH - 2.5F, r.w, col);
    }
}

void paintFoldMarker(RowCtx& c) {
    Editor& e = c.e;
    const float cw = e.view.charWidth;
    // The marker follows the row's text by 4 pixels. With characters 8 wide it is 32 wide, and
    // dots 10 wide start 11 pixels inside it.
    const ui::Rect marker{c.x0 + c.row.indent + c.row.width + 4, c.top + 3, 3 * cw + 8, c.rowH - 6};
    c.p.fill(marker, e.view.theme.Occurrence, radii(4));
    const platform::text::LayoutRef& dots = e.view.shaped.getSpans("\u22EF", {}, e.view.style);
    if (!dots) return;
    const float x = marker.x + (marker.w - dots->width()) / 2;
    const float baseline =
        c.top + (e.view.lineHeight - (e.view.ascent + e.view.descent)) / 2 + e.view.ascent;
    const ViewState& v = e.view;
    c.p.text({x, baseline}, dots,
             ui::Font{v.style.family, v.style.size, v.style.weight, v.style.italic},
             v.theme.LineNumber);
}

void paintCarets(RowCtx& c, size_t k) {
    Editor& e = c.e;
    const LineLayout& l = c.l;
    const int64_t lineEnd = l.start + int64_t(l.text.size());
    for (const Sel& s : e.sels) {
        // Both ends are inclusive, so a head just before the line break is drawn on this line.
        // `caretRow` then settles on a single row, which keeps a caret at a wrap from being drawn
        // twice.
        if (s.head < l.start || s.head > lineEnd) continue;
        const int64_t d = l.toDisp(s.head - l.start, true);
        if (caretRow(l, d, s.anchor < s.head) != k) continue;
        const float x = xOf(e.view, c.l, c.row, d);
        float cx = c.x0 + x;
        float w = 2;
        if (e.options.cursorShape == CursorShape::block ||
            e.options.cursorShape == CursorShape::underline) {
            w = caretWidth(e, c.l, c.row, s.head, x);
        } else {
            // The bar is 2 pixels wide and centred on the boundary between characters: at x = 100
            // it covers 99 to 101.
            cx -= 1;
        }
        paintCaret(e, c.p, {cx, c.top, w, c.rowH});
    }
}

// The calls run from back to front, so moving one changes what covers what: highlights lie under
// the text, and squiggles, the fold marker and carets lie over it. Layers that belong to a line
// once, such as its sign, are tied to the first row, and those at its end to the last.
void paintRowLayers(RowCtx& c, size_t k, const LineLook& look, bool active, int64_t line) {
    Editor& e = c.e;
    const Theme& t = e.view.theme;
    LineLayout& l = c.l;
    PaintFrame& f = c.f;
    ui::Painter& p = c.p;
    const auto len = int64_t(l.text.size());
    const int64_t lineEnd = l.start + len;
    const bool lastRow = k + 1 == l.rows.size();

    if (look.bg.set()) p.fill(c.full, look.bg);
    for (const LineBackground& bg : e.options.backgrounds)
        if (bg.First <= line && line <= bg.Last && bg.Color.set()) p.fill(c.full, bg.Color);
    if (active) p.fill(c.full, t.ActiveLine);
    for (const TextBackground& bg : f.textBackgrounds)
        if (bg.End > l.start && bg.Start < lineEnd) c.fill(bg.Start, bg.End, 0, bg.Color);
    if (const SideDecor* side = e.options.decor.get(); side && side->words) {
        const Color words = look.bar.set() ? scaleAlpha(look.bar, 0.22F) : t.Occurrence;
        for (const auto& [a, b] : side->words(line))
            c.fill(l.start + a, l.start + b, 3, words);
    }
    for (const FindMatch& m : f.matches) {
        if (m.end < l.start || m.start > lineEnd) continue;
        const bool current = f.currentMatch && *f.currentMatch == m;
        c.fill(m.start, m.end, 2, current ? t.CurrentMatch : t.Match);
    }
    if (!f.word.empty()) {
        const std::string_view text = l.text;
        // When the selected text starts with a word character, occurrences that touch another one
        // are skipped: "cat" is marked once in "concat cat cats". Text starting with punctuation
        // is marked wherever it appears. The search resumes after the whole occurrence, so hits do
        // not overlap, and the word being non-empty guarantees progress.
        const bool standalone = wordRuneAt(f.word, 0);
        for (size_t at = text.find(f.word); at != std::string_view::npos;
             at = text.find(f.word, at + f.word.size())) {
            const auto a = int64_t(at), b = a + int64_t(f.word.size());
            if (standalone && (wordRuneBefore(text, a) || wordRuneAt(text, b))) continue;
            c.fill(l.start + a, l.start + b, 2, t.Occurrence);
        }
    }
    const Color sel = e.focused ? t.Selection : t.InactiveSelection;
    for (const Sel& s : e.sels) {
        if (s.empty() || s.end() < l.start || s.start() > lineEnd) continue;
        c.fill(s.start(), s.end(), 0, sel, true);
        // A selection reaching past the line's end includes its line break, which has no glyph; a
        // small block after the last row stands for it, 6 pixels wide for characters of 10.
        if (s.end() > lineEnd && lastRow)
            p.fill(
                {c.x0 + c.row.indent + c.row.width, c.top, kBreakBlock * e.view.charWidth, c.rowH},
                sel);
    }
    if (f.hasBrackets) {
        for (const Range& r : {f.openBracket, f.closeBracket}) {
            if (r.Start < l.start || r.Start > lineEnd) continue;
            f.rects.clear();
            rangeRects(e.view, l, c.row, l.toDisp(inLine(l, r.Start), false),
                       l.toDisp(inLine(l, r.End), false), f.rects);
            for (const ui::Rect& b : f.rects)
                p.fillBorder({c.x0 + b.x, c.top + 1, b.w, c.rowH - 2}, 1, radii(2), Color{},
                             t.MatchingBracket);
        }
    }
    if (k == 0 && e.options.indentGuides)
        paintGuides(e, p, f, line, int64_t(l.rows.size()), c.x0, c.top);
    // The sign column does not scroll sideways with the text.
    if (k == 0 && e.options.signs && e.options.decor && !look.sign.empty())
        paintSign(e, p, look.sign, e.frame.textX + f.box.x - 1.5F * e.view.charWidth, c.top,
                  look.number);
    // A link is marked if it is non-empty and lies wholly within this line; an empty pair means
    // that none is under the pointer.
    const bool link = e.pointer.link.first < e.pointer.link.second &&
                      e.pointer.link.first >= l.start && e.pointer.link.second <= lineEnd;
    RunColors* runs = &f.runs;
    if (link) {
        const Color lc = t.Tokens[size_t(TokenKind::Link)].Color.set()
                             ? t.Tokens[size_t(TokenKind::Link)].Color
                             : t.Text;
        const int64_t a = l.toDisp(e.pointer.link.first - l.start, false);
        const int64_t b = l.toDisp(e.pointer.link.second - l.start, false);
        ruleRange(e, p, f, l, c.row, a, b, c.x0, c.top, lc);
        // `f.runs` was computed once for the line and serves its other rows too, so the link
        // colour goes onto a copy.
        f.linkRuns.ends = f.runs.ends;
        f.linkRuns.colors = f.runs.colors;
        f.linkRuns.overlay(a, b, lc);
        runs = &f.linkRuns;
    }
    paintRow(e.view, p, l, c.row, *runs, c.x0, c.top);
    paintWhitespace(e, p, l, c.row, c.x0, c.top);
    paintMarked(e, p, f, l, c.row, c.x0, c.top);
    paintDiagnostics(c);
    // A folded region counts if it reaches beyond its first line. On a wrapped line the marker
    // follows the last row.
    if (lastRow && std::ranges::any_of(e.folds, [line](const FoldedRegion& r) {
            return r.start == line && r.end > r.start;
        }))
        paintFoldMarker(c);
    if (f.caretOn) paintCarets(c, k);
}

}  // namespace

void fillRange(Editor& e, ui::Painter& p, PaintFrame& f, LineLayout& l, RowLayout& row,
               int64_t from, int64_t to, float x0, float y, float radius, Color c) {
    if (from >= to) return;
    f.rects.clear();
    rangeRects(e.view, l, row, from, to, f.rects);
    // Pieces that join are merged before filling, so the rounding applies to the combined shape
    // rather than to each piece.
    mergeRects(f.rects);
    const float rowH = l.rowHeight > 0 ? l.rowHeight : e.view.lineHeight;
    for (const ui::Rect& r : f.rects)
        p.fill({x0 + r.x, y, r.w, rowH}, c, radii(radius));
}

void ruleRange(Editor& e, ui::Painter& p, PaintFrame& f, LineLayout& l, RowLayout& row,
               int64_t from, int64_t to, float x0, float y, Color c) {
    if (from >= to) return;
    f.rects.clear();
    rangeRects(e.view, l, row, from, to, f.rects);
    mergeRects(f.rects);
    const float rowH = l.rowHeight > 0 ? l.rowHeight : e.view.lineHeight;
    for (const ui::Rect& r : f.rects)
        p.fill({x0 + r.x, y + rowH - 2, r.w, 1}, c);
}

void paintMarked(Editor& e, ui::Painter& p, PaintFrame& f, LineLayout& l, RowLayout& row, float x0,
                 float y) {
    if (!e.markedActive) return;
    const int64_t lineEnd = l.start + int64_t(l.text.size());
    for (const auto& [a, b] : e.marked) {
        // Strict bounds: composition text that merely touches the line's start or end draws
        // nothing here.
        if (b <= l.start || a >= lineEnd) continue;
        ruleRange(e, p, f, l, row, l.toDisp(inLine(l, a), false), l.toDisp(inLine(l, b), true), x0,
                  y, e.view.theme.Text);
    }
}

// Focus changes the look by shape: a block turns from a translucent fill, which leaves the
// character readable, into an outline, while the underline and the bar are not drawn without
// focus.
void paintCaret(const Editor& e, ui::Painter& p, ui::Rect b) {
    const Color c = e.view.theme.Cursor;
    switch (e.options.cursorShape) {
        case CursorShape::none:
            return;
        case CursorShape::block:
            if (e.focused) {
                p.fill(b, scaleAlpha(c, 0.4F));
            } else {
                p.fillBorder(b, 1, {}, Color{}, c);
            }
            return;
        case CursorShape::underline:
            if (!e.focused) return;
            {
                const float t = std::min(2.0F, b.h);
                p.fill({b.x, b.y + b.h - t, b.w, t}, c);
            }
            return;
        default:
            if (e.focused) p.fill(b, c);
            return;
    }
}

float caretWidth(Editor& e, LineLayout& l, RowLayout& row, int64_t offset, float x) {
    const int64_t lineEnd = l.start + int64_t(l.text.size());
    int64_t end = graphemeRight(e.view.text, std::clamp<int64_t>(offset, 0, e.view.text.Len()));
    // The step may cross a replacement, which is taken as a whole, but stops at the line's end. At
    // the line's end itself `end` equals `offset`, and the plain character width is used, as it is
    // when the next position lies in another row or not to the right of `x`.
    end = std::min(overReplacements(e, offset, end), lineEnd);
    if (end > offset) {
        const int64_t d = l.toDisp(end - l.start, false);
        if (d >= row.from && d <= row.to) {
            const float w = xOf(e.view, l, row, d) - x;
            if (w > 0) return w;
        }
    }
    return e.view.charWidth;
}

void paintLines(Editor& e, ui::Painter& p, PaintFrame& f) {
    ViewState& v = e.view;
    auto* lines = dynamic_cast<LineView*>(v.layout.get());
    if (!lines) return;
    if (v.text.Len() == 0 && !e.options.placeholder.empty()) {
        // The hint is shaped as a temporary line outside the line cache, and `linkRuns` is
        // borrowed to give it a single colour. The walk below still runs, so the empty line's own
        // layers, its caret among them, come on top.
        LineLayout hint;
        hint.text = e.options.placeholder;
        hint.disp = e.options.placeholder;
        RowLayout row = shapeRow(v, hint, 0, int64_t(hint.disp.size()), 0, false, true);
        f.linkRuns.clear();
        f.linkRuns.overlay(0, int64_t(hint.disp.size()), v.theme.LineNumber);
        paintRow(v, p, hint, row, f.linkRuns, e.frame.textX + f.box.x - e.scroll.x,
                 f.box.y - float(e.scroll.y));
    }
    const Heights& h = e.lineHeights();
    eachShownLine(h, f.first, f.last,
                  [&](int64_t line) { paintLine(e, p, f, line, h.geometry(line)); });
}

void paintLine(Editor& e, ui::Painter& p, PaintFrame& f, int64_t line, const LineGeometry& g) {
    auto* lines = dynamic_cast<LineView*>(e.view.layout.get());
    if (!lines) return;
    LineLayout& l = lines->line(line);
    const float rowH = l.rowHeight > 0 ? l.rowHeight : e.view.lineHeight;
    const SideDecor* side = e.options.decor.get();
    const LineLook look = side && side->lineStyle ? side->lineStyle(line) : LineLook{};
    const int64_t lineEnd = l.start + int64_t(l.text.size());
    // The current-line background gives way when any non-empty selection touches the line, so the
    // two do not mix, and it is not used beside a comparison decor. The lookup depends on
    // `prepare` having sorted `caretLines`.
    const bool active = e.options.activeLine && !side &&
                        std::ranges::binary_search(f.caretLines, line) &&
                        std::ranges::none_of(e.sels, [&](const Sel& s) {
                            return !s.empty() && s.start() <= lineEnd && s.end() >= l.start;
                        });
    colorsOf(e.view, l, f.runs);
    const float x0 = e.frame.textX + f.box.x - e.scroll.x;
    for (size_t k = 0; k < l.rows.size(); k++) {
        // Rows of a line share one height, so row 2 of a line whose text starts at 100 with rows
        // of 20 begins at 140. A row that only touches the visible rectangle's edge is skipped.
        const float top = float(g.textTop - e.scroll.y) + f.box.y + float(k) * rowH;
        if (top >= f.visible.y + f.visible.h || top + rowH <= f.visible.y) continue;
        RowCtx c{e,   p,         f,
                 l,   l.rows[k], x0,
                 top, rowH,      {f.box.x + e.frame.gutterW, top, f.box.w - e.frame.gutterW, rowH}};
        paintRowLayers(c, k, look, active, line);
    }
}

}  // namespace tolva::editor
