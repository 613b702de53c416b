/*
 * Paints the band of numbers, marks, change bars and fold chevrons at the left of the lines in
 * view. paintGutter clamps the frame's line range to the text, takes its x positions from
 * gutterColumns, then visits the shown lines once and paints each line's parts over its
 * background. foldColumn and changeGutter decide both the room gutterColumns reserves and what
 * paintGutter draws, which keeps the two in step. Marks and folded starts are gathered and sorted
 * before the walk, and the walk must come in ascending line order because the mark cursor moves
 * forward only.
 */
#include "editor/view/paint/gutter.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "editor/edit/folding.h"
#include "editor/editor.h"
#include "editor/view/paint/change_bar.h"
#include "platform/ui/display_list.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

// Room kept right of the numbers and left of the chevron.
constexpr float kEdge = 4;
// The change column's distance from the gutter's right edge, and the extra
// room the numbers leave for it.
constexpr float kChangeInset = 7;
constexpr float kChangeRoom = 6;
// The bar starts 7 left of the gutter's edge, or of the fold column when there is one, so a width
// of 3 leaves 4 free beside it.
constexpr float kChangeWidth = 3;
constexpr float kGutterBarWidth = 4;
// Less than kGutterBarWidth: on a line with both, the comparison bar is painted later and covers
// the mark's first pixel.
constexpr float kMarkX = 3;
constexpr float kChevronStroke = 1.5F;

bool foldColumn(const Editor& e) {
    return e.options.folding && !e.options.decor;
}

bool changeGutter(const Editor& e) {
    return e.options.diffBase && !e.options.decor;
}

// The number a line shows, or -1 for none.
int64_t numberOf(const Editor& e, int64_t line, int64_t caretLine) {
    if (e.options.lineNumbers == LineNumbers::relative && line != caretLine)
        return line > caretLine ? line - caretLine : caretLine - line;
    return e.options.decor ? e.options.decor->number(line) : line + 1;
}

void paintChevron(ui::Painter& p, float cx, float cy, float lh, bool folded, ui::Color c) {
    // A row height of 20 gives s = 3.2 and t = 1.6: the folded chevron is 6.4 tall with its tip at
    // the right, the open one 6.4 wide with its tip at the bottom.
    const float s = 0.16F * lh, t = 0.5F * s;
    if (folded) {
        const ui::Point pts[3] = {{cx - t, cy - s}, {cx + t, cy}, {cx - t, cy + s}};
        p.stroke(pts, kChevronStroke, c);
    } else {
        const ui::Point pts[3] = {{cx - s, cy - t}, {cx, cy + t}, {cx + s, cy - t}};
        p.stroke(pts, kChevronStroke, c);
    }
}

}  // namespace

GutterColumns gutterColumns(const Editor& e, float x) {
    const float right = x + e.frame.gutterW;
    const float fold = foldColumn(e) ? 0.8F * e.view.lineHeight : 0;
    GutterColumns c;
    // With a gutter of 60 at x = 0, a line height of 20 and both columns on, fold is 16: numbers
    // end at 34 less half a character, the change column starts at 37 and the chevron is centred
    // on 48.
    c.numbersRight =
        right - kEdge - 0.5F * e.view.charWidth - fold - (changeGutter(e) ? kChangeRoom : 0);
    c.change = right - kChangeInset - fold;
    c.chevron = right - kEdge - 0.4F * e.view.lineHeight;
    return c;
}

void paintGutter(Editor& e, ui::Painter& p, const GutterFrame& f, ui::Rect box) {
    const float width = e.frame.gutterW;
    // The negated test also returns for a NaN width, which `width <= 0` would let through.
    if (!(width > 0)) return;
    const rope::Text& text = e.view.text;
    const int64_t first = std::max<int64_t>(f.first, 0);
    const int64_t last = std::min<int64_t>(f.last, text.LineCount() - 1);
    if (first > last) return;

    const ViewState& v = e.view;
    const float left = box.x, lh = v.lineHeight;
    const float a = v.ascent, d = v.descent;
    const float rowBaseline = a + (lh - (a + d)) / 2;
    const GutterColumns col = gutterColumns(e, left);
    const bool decor = e.options.decor != nullptr;
    const bool folding = foldColumn(e), changes = changeGutter(e);
    // The toggle inverts the option: it hides numbers that are configured and shows them when the
    // option is none.
    const bool showNumbers = e.toggledNumbers != (e.options.lineNumbers != LineNumbers::none);
    const int64_t caretLine = text.LineOf(std::clamp<int64_t>(e.primary().head, 0, text.Len()));
    const ui::Font font{v.style.family, v.style.size, v.style.weight, v.style.italic};
    const bool pointerOver = e.pointer.inside && e.pointer.at.x < width;

    // The host's marks and the fold starts in view, by line; marks keep their
    // list order within a line.
    std::vector<GutterMark> marks;
    for (const GutterMark& m : e.options.gutterMarks)
        if (m.Line >= first && m.Line <= last) marks.push_back(m);
    std::stable_sort(marks.begin(), marks.end(),
                     [](const GutterMark& x, const GutterMark& y) { return x.Line < y.Line; });
    auto mark = marks.begin();
    std::vector<int64_t> folded;
    if (folding) {
        for (const FoldedRegion& r : e.folds)
            if (r.start >= first && r.start <= last) folded.push_back(r.start);
        std::sort(folded.begin(), folded.end());
    }

    const Heights& heights = e.lineHeights();
    p.pushClip({left, box.y, width, box.h});
    eachShownLine(heights, first, last, [&](int64_t line) {
        const LineGeometry g = heights.geometry(line);
        const float top = float(g.textTop - e.scroll.y) + box.y;
        const float textH = float(g.textBottom - g.textTop);
        float b = top;
        if (f.styledRow) {
            // Moves b so that b + rowBaseline is the baseline of the taller or shorter first row.
            // Height 40, ascent 30 and descent 8 put it at top + 1 + 30. Marks and the chevron are
            // placed from b as well, so they follow the number.
            if (const std::optional<RowFont> row = f.styledRow(line); row && row->height != lh)
                b = top + (row->height - (row->ascent + row->descent)) / 2 + row->ascent -
                    rowBaseline;
        }
        const LineLook look = decor && f.look ? f.look(line) : LineLook{};
        if (look.gutter.set()) p.fill({left, top, width, textH}, look.gutter);

        if (showNumbers) {
            if (const int64_t n = numberOf(e, line, caretLine); n >= 0) {
                // The longest int64_t has 20 characters with its sign. to_chars writes no
                // terminator, so the text is bounded by `end`.
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
                const platform::text::LayoutRef& shaped =
                    e.view.shaped.getSpans(std::string_view(digits, end), {}, v.style);
                ui::Color c = e.theme.LineNumber;
                if (!decor && std::binary_search(f.caretLines.begin(), f.caretLines.end(), line))
                    c = e.theme.ActiveLineNumber;
                if (look.number.set()) c = look.number;
                if (shaped)
                    p.text({col.numbersRight - shaped->width(), b + rowBaseline}, shaped, font, c);
            }
        }

        // Passes the marks of lines the walk left out, such as those hidden in a fold; otherwise
        // the cursor would stick there and later marks would never be painted.
        while (mark != marks.end() && mark->Line < line)
            ++mark;
        const float dia = 0.45F * lh;
        for (; mark != marks.end() && mark->Line == line; ++mark)
            p.fill({left + kMarkX, b + (lh - dia) / 2, dia, dia}, mark->Color,
                   {dia / 2, dia / 2, dia / 2, dia / 2});

        if (changes) {
            const LineChange status = e.hooks->status(line);
            if (status == LineChange::added || status == LineChange::modified) {
                p.fill({col.change, top, kChangeWidth, textH},
                       status == LineChange::added ? e.theme.Added : e.theme.Modified);
            } else if (status == LineChange::deletedBefore) {
                // The triangle straddles the line's top edge, 3 above and 3 below, because the
                // deleted text lay between this line and the one before.
                const ui::Point pts[3] = {
                    {col.change - 1, top - 3}, {col.change + 5, top}, {col.change - 1, top + 3}};
                p.fillPath(pts, e.theme.Deleted);
            }
        }

        if (look.bar.set())
            paintBar(e, p, {left, top, kGutterBarWidth, textH}, look.bar, look.stripes);

        if (folding) {
            const bool isFolded = std::binary_search(folded.begin(), folded.end(), line);
            // foldable is asked only while the pointer is over the gutter and only for lines not
            // already folded.
            if (isFolded || (pointerOver && foldable(e, line))) {
                paintChevron(
                    p, col.chevron, b + 0.5F * lh, lh, isFolded,
                    line == e.pointer.line ? e.theme.ActiveLineNumber : e.theme.LineNumber);
            }
        }
    });
    p.popClip();
}

}  // namespace tolva::editor
