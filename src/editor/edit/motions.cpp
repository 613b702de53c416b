/*
 * Computes where carets go and applies it to all selections. The horizontal targets are plain
 * offset functions which move runs through stepTo, with overFolds carrying results out of hidden
 * lines; moveRows asks the editor for vertical targets instead. Both work on a copy of the
 * selections, store it once, then end the undo group.
 */
#include "editor/edit/motions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/edit/brackets.h"
#include "editor/edit/spans.h"
#include "editor/editor.h"
#include "editor/view/blocks/blocks.h"
#include "editor/view/decorations/replacements.h"

namespace tolva::editor {

namespace {

// An empty line counts as blank too, as does one holding only a carriage return.
bool blank(const rope::Text& text, int64_t line) {
    const std::string s = text.Line(line);
    return std::ranges::all_of(s, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// The row of the line that holds the offset: the first ending beyond it, else
// the last.
size_t rowOf(const std::vector<DisplayRow>& rows, int64_t offset) {
    // An offset at a row's end belongs to the next row: with rows ending at 10 and 18, offset 10
    // is in the second.
    for (size_t i = 0; i < rows.size(); i++)
        if (rows[i].end > offset) return i;
    return rows.empty() ? 0 : rows.size() - 1;
}

}  // namespace

// The result is a divisor in pageRows, so it must never be zero.
double lineHeightOf(const Editor& e) {
    if (e.view.lineHeight > 0) return e.view.lineHeight;
    const float lh = e.view.layout->lineHeights().lh;
    return lh > 0 ? lh : 1;
}

void endGroup(Editor& e) {
    if (e.view.buf) e.view.buf->endGroup();
    e.complete.close();
}

bool move(Editor& e, bool extend, HeadTarget target) {
    std::vector<Sel> next = e.sels;
    for (Sel& s : next) {
        auto m = [&](int64_t anchor, int64_t head, int64_t id, float goal) {
            return target(Sel{anchor, head, goal, id});
        };
        auto hidden = [&](int64_t origin, int64_t t) { return overFolds(e, origin, t); };
        const int64_t head = stepTo(e, s.anchor, s.head, s.id, m, s.goal, hidden);
        s.head = head;
        if (!extend) s.anchor = head;
        // A horizontal motion drops the goal x that moveRows carries from one vertical step to the
        // next.
        s.goal = -1;
    }
    e.setSels(std::move(next), Reveal::keep);
    endGroup(e);
    return true;
}

int64_t pageRows(const Editor& e) {
    // A viewport 600 high with lines of 20 holds 30 lines and pages by 28.
    const auto lines = int64_t(std::trunc(double(e.frame.viewH) / lineHeightOf(e)));
    return std::max<int64_t>(1, lines - 2);
}

bool moveRows(Editor& e, bool extend, int64_t rows) {
    std::vector<Sel> next = e.sels;
    for (Sel& s : next) {
        int64_t from = s.head;
        if (!extend && !s.empty()) from = rows < 0 ? s.start() : s.end();
        const VerticalTarget t = e.verticalMove(from, rows, s.goal);
        s.head = std::clamp<int64_t>(t.offset, 0, e.view.text.Len());
        if (!extend) s.anchor = s.head;
        s.goal = t.goal;
    }
    e.setSels(std::move(next), Reveal::keep);
    endGroup(e);
    return true;
}

int64_t smartHome(const Editor& e, int64_t offset) {
    const rope::Text& text = e.view.text;
    const int64_t line = text.LineOf(offset);
    const auto rows = e.view.layout->rows(text, line);
    const size_t row = rowOf(rows, offset);
    // A caret already at a continuation row's start falls through to the indentation toggle, so
    // repeating the motion leaves the row.
    if (row > 0 && rows[row].start != offset) return rows[row].start;
    const int64_t start = text.LineStart(line);
    const std::string s = text.Line(line);
    const auto indent = int64_t(
        s.find_first_not_of(" \t") == std::string::npos ? s.size() : s.find_first_not_of(" \t"));
    return offset == start + indent ? start : start + indent;
}

int64_t rowEnd(const Editor& e, int64_t offset) {
    const rope::Text& text = e.view.text;
    const int64_t line = text.LineOf(offset);
    const auto rows = e.view.layout->rows(text, line);
    const size_t row = rowOf(rows, offset);
    if (rows.empty() || row + 1 >= rows.size()) return text.LineEnd(line);
    const int64_t end = rows[row].end;
    // The row's end offset already counts as the next row, so the caret stops before the wrapping
    // space: a row ending at 20 gives 19.
    if (offset < end && end > text.LineStart(line) && text.Slice(end - 1, end) == " ")
        return end - 1;
    return end;
}

int64_t paragraph(const Editor& e, int64_t offset, int direction) {
    const rope::Text& text = e.view.text;
    const int64_t last = text.LineOf(text.Len());
    int64_t line = text.LineOf(offset);
    // Starting inside a blank run, the rest of that run is passed over, since a stop needs a
    // non-blank line just before it.
    bool prevBlank = blank(text, line);
    for (;;) {
        line += direction;
        if (line > last) return text.Len();
        if (line < 0) return 0;
        const bool isBlank = blank(text, line);
        if (isBlank && !prevBlank) return text.LineStart(line);
        if (line == 0) return 0;
        prevBlank = isBlank;
    }
}

int64_t overFolds(Editor& e, int64_t origin, int64_t target) {
    const rope::Text& text = e.view.text;
    std::vector<LineSpan> spans = e.hiddenSpans();
    const auto& replaced = replacedLines(e.view);
    spans.insert(spans.end(), replaced.begin(), replaced.end());
    spans = mergeSpans(std::move(spans));
    const int64_t line = text.LineOf(target);
    // The search relies on mergeSpans for order; it finds the first span ending at or after the
    // line.
    auto it =
        std::ranges::partition_point(spans, [line](const LineSpan& s) { return s.to < line; });
    if (it == spans.end() || it->from > line) return target;
    const bool forward = origin < target;
    // A block standing in for replaced lines is a stop of its own: its
    // replacement's start, left forward by its end.
    if (const Replacement* r = standIn(e, line))
        return forward && origin >= r->Start ? r->End : r->Start;
    const LineSpan span = *it;
    const Replacement* passedOver = forward ? standInWithin(e, line + 1, span.to, true)
                                            : standInWithin(e, span.from, line - 1, false);
    if (passedOver) return passedOver->Start;
    const int64_t lastLine = text.LineOf(text.Len());
    if (!forward && origin > target && span.from == 0) {
        if (text.LineOf(origin) > span.to && span.to < lastLine)
            return overReplacements(e, origin, text.LineStart(span.to + 1));
        return origin;
    }
    if (forward && span.to < lastLine) return text.LineStart(span.to + 1);
    if (span.from == 0) return origin;
    return text.LineEnd(span.from - 1);
}

int64_t toBracket(Editor& e, int64_t head) {
    const auto pair = enclosingBrackets(e, head);
    if (!pair) return head;
    const Range open = pair->Open, close = pair->Close;
    // With "(" at 5 to 6 and ")" at 10 to 11, head 5 goes to 11, 7 to 10, 10 to 6 and 11 to 5. The
    // tests build on each other, so their order matters.
    if (head < open.End) return close.End;
    if (head < close.Start) return close.Start;
    if (head == close.Start) return open.End;
    if (head <= close.End) return open.Start;
    return close.End;
}

}  // namespace tolva::editor
