/*
 * Answers caret and hit-test questions with plain arithmetic: a character is one cell wide and a
 * line is one row. Each query first brings the line count in Heights up to date with the text it
 * was given, then uses Heights for the vertical part and counts UTF-8 characters for the
 * horizontal part. Hidden lines have no caret and are stepped over by vertical moves.
 */
#include "editor/view/measure/view_services.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/utf8.h"

namespace tolva::editor {

std::vector<DisplayRow> ViewServices::rows(const rope::Text& text, int64_t line) const {
    return {{text.LineStart(line), text.LineEnd(line)}};
}

const Heights& FixedLayout::linesOf(const rope::Text& text) const {
    // The heights are mutable so that const queries can follow a text whose line count has
    // changed.
    heights_.setLineCount(text.LineCount());
    return heights_;
}

int64_t FixedLayout::offsetInLine(const rope::Text& text, int64_t line, float x) const {
    const std::string s = text.Line(line);
    // Rounds to the nearest cell edge: at 8 px a cell, x = 13 gives 1.625 and so column 2. A
    // negative x becomes column 0.
    const double wanted = std::max(0.0, std::round(static_cast<double>(x) / charWidth_));
    size_t at = 0;
    // Advances by whole characters so the offset never splits one, and stops at the line's end
    // when x lies beyond it.
    for (double col = 0; col < wanted && at < s.size(); col++) {
        at += static_cast<size_t>(utf8::decode(std::string_view(s).substr(at)).size);
    }
    return text.LineStart(line) + static_cast<int64_t>(at);
}

int64_t FixedLayout::offsetAt(const rope::Text& text, float x, double y) const {
    const Heights& h = linesOf(text);
    const int64_t line = h.lineAt(y);
    if (h.isHidden(line)) return text.LineEnd(line);
    return offsetInLine(text, line, x);
}

CaretBox FixedLayout::caretRect(const rope::Text& text, int64_t offset) const {
    const Heights& h = linesOf(text);
    offset = std::clamp<int64_t>(offset, 0, text.Len());
    const int64_t line = text.LineOf(offset);
    const LineGeometry g = h.geometry(line);
    if (g.hidden) return {};
    const int64_t runes = utf8::count(text.Slice(text.LineStart(line), offset)).runes;
    return {true, static_cast<float>(runes) * charWidth_, g.textTop, 2, h.rowHeight(line)};
}

VerticalTarget FixedLayout::verticalMove(const rope::Text& text, int64_t offset, int64_t rows,
                                         float goal) const {
    const Heights& h = linesOf(text);
    // A caret on a hidden line has no box, so the goal then becomes 0.
    if (goal < 0) goal = caretRect(text, offset).x;
    int64_t line = text.LineOf(std::clamp<int64_t>(offset, 0, text.Len()));
    const int64_t last = text.LineCount() - 1;
    // One row per line: each step goes to the next visible line, and the walk
    // ends at either end of the text however many rows are asked for.
    for (; rows < 0; rows++) {
        int64_t above = line - 1;
        // Jumps over a whole hidden span at a time; the loop repeats in case the line before it is
        // hidden too.
        while (above >= 0 && h.isHidden(above))
            above = h.hiddenSpan(above).from - 1;
        if (above < 0) return {text.LineStart(line), goal};
        line = above;
    }
    for (; rows > 0; rows--) {
        int64_t below = line + 1;
        while (below <= last && h.isHidden(below))
            below = h.hiddenSpan(below).to + 1;
        if (below > last) return {text.Len(), goal};
        line = below;
    }
    // The goal is returned unchanged, so crossing a short line does not lose the column for later
    // moves.
    return {offsetInLine(text, line, goal), goal};
}

}  // namespace tolva::editor
