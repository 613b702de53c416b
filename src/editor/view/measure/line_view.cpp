/*
 * Places carets, finds the offset under a point and moves carets between rows, using lines laid
 * out on demand. The other methods get a layout through line(), which takes it from the view's
 * cache or a styled line's sub-view and records its row count. An offset becomes a display offset
 * in its line, then a row and an x; hits go the other way. Queries that take the text first set
 * the line count, so that `heights_` covers it. They are const but still fill the mutable cache
 * and heights.
 */
#include "editor/view/measure/line_view.h"

#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "editor/view/measure/line_layout.h"
#include "editor/view/measure/rows.h"

namespace tolva::editor {

LineLayout& LineView::line(int64_t i) const {
    LineLayout* l = nullptr;
    if (const AppLineStyle* s = lineStyle(*v_, i)) {
        ViewState& sub = styledView(*v_, s->style.Font, s->style.LineHeight);
        // The sub-view is given no line styles of its own, so this call ends in its cache.
        l = &lineViewOf(sub)->line(i);
        // The flag moves from the sub-view to the main view, and is cleared there so that it is
        // not reported again later.
        v_->approx = v_->approx || sub.approx;
        sub.approx = false;
        // widestLine asks the main view only, so a styled line's width has to be entered here.
        v_->measured.set(l->n, l->width);
    } else {
        l = &cache_.line(*v_, i);
    }
    if (v_->wrap) heights_.wraps.set(l->n, static_cast<int64_t>(l->rows.size()));
    return *l;
}

// With rows ending at 6 and 11, offset 5 is on row 0, 6 is on row 1, and 11 ends no row early
// enough and falls to the last.
size_t LineView::rowOf(const LineLayout& l, int64_t d) {
    for (size_t k = 0; k < l.rows.size(); k++)
        if (l.rows[k].to > d) return k;
    return l.rows.empty() ? 0 : l.rows.size() - 1;
}

int64_t LineView::offsetInRow(int64_t i, size_t row, float x) const {
    LineLayout& l = line(i);
    if (l.rows.empty()) return l.start;
    RowLayout& r = l.rows[std::min(row, l.rows.size() - 1)];
    // `l.owner` is passed rather than `v_`, because a styled line is measured in its sub-view's
    // font.
    return l.start + l.fromDisp(dispAt(*l.owner, l, r, x));
}

int64_t LineView::offsetAt(const rope::Text& text, float x, double y) const {
    heights_.setLineCount(text.LineCount());
    const int64_t i = heights_.lineAt(y);
    const LineGeometry g = heights_.geometry(i);
    if (g.hidden) return text.LineEnd(i);
    const double rowHeight = heights_.rowHeight(i);
    // With 20 px rows, 45 px below the text top gives row 2. A point above gives row 0, and one
    // too far down is held to the last row by offsetInRow.
    const double k = rowHeight > 0 ? std::floor((y - g.textTop) / rowHeight) : 0;
    return offsetInRow(i, static_cast<size_t>(std::max(0.0, k)), x);
}

CaretBox LineView::caretRect(const rope::Text& text, int64_t offset) const {
    heights_.setLineCount(text.LineCount());
    offset = std::clamp<int64_t>(offset, 0, text.Len());
    const int64_t i = text.LineOf(offset);
    LineLayout& l = line(i);
    // Read after line(i), since recording the row count can change the line's geometry.
    const LineGeometry g = heights_.geometry(i);
    if (g.hidden || l.rows.empty()) return {};
    const int64_t d = l.toDisp(offset - l.start, false);
    const size_t k = rowOf(l, d);
    const float h = heights_.rowHeight(i);
    return {true, xOf(*l.owner, l, l.rows[k], d),
            g.textTop + static_cast<double>(h) * static_cast<double>(k), 2, h};
}

VerticalTarget LineView::verticalMove(const rope::Text& text, int64_t offset, int64_t rows,
                                      float goal) const {
    heights_.setLineCount(text.LineCount());
    offset = std::clamp<int64_t>(offset, 0, text.Len());
    // A goal below 0 means none is set yet. The goal is returned with the offset, so that repeated
    // moves keep their column across short rows.
    if (goal < 0) goal = caretRect(text, offset).x;
    int64_t i = text.LineOf(offset);
    const int64_t last = text.LineCount() - 1;
    size_t k = 0;
    {
        const LineLayout& l = line(i);
        k = rowOf(l, l.toDisp(offset - l.start, false));
    }
    for (; rows < 0; rows++) {
        if (k > 0) {
            k--;
            continue;
        }
        // A hidden span is jumped as a whole and costs no row of the move.
        int64_t above = i - 1;
        while (above >= 0 && heights_.isHidden(above))
            above = heights_.hiddenSpan(above).from - 1;
        // Past the first shown row the caret goes to that line's start; past the last one, below,
        // to the end of the text.
        if (above < 0) return {text.LineStart(i), goal};
        i = above;
        k = line(i).rows.size() - 1;
    }
    for (; rows > 0; rows--) {
        if (k + 1 < line(i).rows.size()) {
            k++;
            continue;
        }
        int64_t below = i + 1;
        while (below <= last && heights_.isHidden(below))
            below = heights_.hiddenSpan(below).to + 1;
        if (below > last) return {text.Len(), goal};
        i = below;
        k = 0;
    }
    return {offsetInRow(i, k, goal), goal};
}

std::vector<DisplayRow> LineView::rows(const rope::Text& text, int64_t i) const {
    heights_.setLineCount(text.LineCount());
    const LineLayout& l = line(i);
    std::vector<DisplayRow> out;
    out.reserve(l.rows.size());
    for (const RowLayout& r : l.rows)
        out.push_back({l.start + l.fromDisp(r.from), l.start + l.fromDisp(r.to)});
    // The last row ends where the line's text does, whatever the display offset maps back to.
    if (!out.empty()) out.back().end = l.start + static_cast<int64_t>(l.text.size());
    return out;
}

bool LineView::overTrailingInlay(const rope::Text& text, float x, double y) const {
    heights_.setLineCount(text.LineCount());
    const int64_t i = heights_.lineAt(y);
    const LineGeometry g = heights_.geometry(i);
    if (g.hidden) return false;
    LineLayout& l = line(i);
    if (l.segs.empty() || l.rows.empty() || l.segs.back().kind != SegKind::inlay) return false;
    const DispSeg& s = l.segs.back();
    // `s.inlay` is an index into the inlays of just this line, so the same range must be asked
    // for.
    const auto inlays = inlaysIn(*v_, l.start, l.start + static_cast<int64_t>(l.text.size()));
    if (s.inlay < 0 || static_cast<size_t>(s.inlay) >= inlays.size() ||
        inlays[static_cast<size_t>(s.inlay)].kind != InlayKind::hostTrailing)
        return false;
    RowLayout& row = l.rows.back();
    const double h = heights_.rowHeight(i);
    const double top = g.textTop + h * static_cast<double>(l.rows.size() - 1);
    const float left = xOf(*l.owner, l, row, s.disp);
    const float right = xOf(*l.owner, l, row, static_cast<int64_t>(l.disp.size()));
    return x >= left && x < right && y >= top && y < top + h;
}

float LineView::widestLine() const {
    return v_->measured.widest();
}

}  // namespace tolva::editor
