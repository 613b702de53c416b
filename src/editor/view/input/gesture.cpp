/*
 * Turns pointer dragging into selections and keeps scrolling while the pointer is held outside the
 * box. dragTo takes a content point to the gesture's own drag function, to columnSelect or to
 * extendGesture; the latter two store merged selections. autoscroll does one frame's step: it
 * moves the offset and calls dragTo again, so the selection follows the text under a still
 * pointer. ScrollLink keeps one vertical offset for several editors.
 */
#include "editor/view/input/gesture.h"

#include <algorithm>
#include <cmath>

#include "editor/edit/words.h"
#include "editor/editor.h"
#include "editor/view/input/scroll_bar.h"

namespace tolva::editor {

namespace {

// The fastest autoscroll comes from this far outside the box.
constexpr double kAutoscrollReach = 300;
// The share of that distance scrolled per frame.
constexpr double kAutoscrollRate = 0.25;

// The sign carries the direction: 40 outside gives 10 per frame, -40 gives -10, and from 300 on it
// stays at 75.
double autoscrollStep(double distance) {
    return std::copysign(std::min(std::abs(distance), kAutoscrollReach), distance) *
           kAutoscrollRate;
}

// The start of the line after the offset's, or the text's end on the last.
int64_t nextLineStart(const rope::Text& text, int64_t offset) {
    const int64_t line = text.LineOf(offset);
    return line + 1 < text.LineCount() ? text.LineStart(line + 1) : text.Len();
}

// The next visible line from `line` towards `step`; past the ends when none.
int64_t visibleStep(const Heights& h, int64_t line, int step) {
    line += step;
    while (line >= 0 && line < h.n && h.isHidden(line))
        line = step > 0 ? h.hiddenSpan(line).to + 1 : h.hiddenSpan(line).from - 1;
    return line;
}

void store(Editor& e, std::vector<Sel> next) {
    mergeSels(next);
    e.sels = std::move(next);
    e.blink.start = e.frameNow;
}

}  // namespace

void ScrollLink::set(double to) {
    double most = 0;
    for (Editor* e : members)
        most = std::max(most, e->scrollMax());
    // The limit is the longest member's, so a shorter one may be put past its own range. NaN needs
    // its own case because std::clamp would hand it back; without members y becomes 0.
    y = std::isnan(to) ? 0 : std::clamp(to, 0.0, most);
    for (Editor* e : members)
        e->scroll.y = y;
}

void ScrollLink::scroll(double to) {
    const double before = y;
    set(to);
    // Compared after clamping, so pushing on at the limit leaves pending reveals alone.
    if (y == before) return;
    for (Editor* e : members)
        e->reveal.level = Reveal::none;
}

void extendGesture(Editor& e, int64_t pos) {
    const rope::Text& text = e.view.text;
    pos = std::clamp<int64_t>(pos, 0, text.Len());
    const GestureState& g = e.gesture;
    const int64_t lo = g.origin.start(), hi = g.origin.end();
    Sel next{g.origin.anchor, pos, -1, g.origin.id};
    if (g.mode == GestureUnit::words) {
        const auto [ws, we] = wordAt(text, pos, e.wordChars());
        // The anchor changes sides so the origin stays selected. With origin [4, 7), a pointer in
        // the word [0, 3) gives 7 to 0, and one in [10, 13) gives 4 to 13.
        next.anchor = pos < lo ? hi : lo;
        next.head = pos < lo ? ws : std::max(we, hi);
    } else if (g.mode == GestureUnit::lines) {
        next.anchor = pos < lo ? hi : lo;
        next.head =
            pos < lo ? text.LineStart(text.LineOf(pos)) : std::max(nextLineStart(text, pos), hi);
    }
    std::vector<Sel> list;
    // A copy, so each move of the pointer starts from the same selections and earlier merges don't
    // pile up.
    if (g.add) list = g.others;
    list.push_back(next);
    store(e, std::move(list));
}

void columnSelect(Editor& e, float x, double y) {
    const rope::Text& text = e.view.text;
    const Heights& h = e.lineHeights();
    const platform::ui::Point from = e.gesture.colStart;
    const int64_t first = h.lineAt(from.y);
    const int64_t last = h.lineAt(y);
    const int step = last >= first ? 1 : -1;
    // Half a character of tolerance: dragging between 80 and 120 with a width of 8 takes lines
    // that end at 76 or beyond.
    const float left = std::min(from.x, x) - e.view.charWidth / 2;
    std::vector<Sel> made;
    for (int64_t line = first; line >= 0 && line < h.n;) {
        if (!h.isHidden(line)) {
            const double top = h.geometry(line).textTop;
            const int64_t anchor = e.offsetAt(from.x, top);
            const int64_t head = e.offsetAt(x, top);
            const CaretBox end = e.caretRect(text.LineEnd(line));
            if (line == first || (end.present && end.x >= left))
                made.push_back({anchor, head, x, ++e.nextID});
        }
        if (line == last) break;
        const int64_t next = visibleStep(h, line, step);
        // A walk that jumps past the last line over a fold ends there.
        if ((step > 0 && next > last) || (step < 0 && next < last)) break;
        line = next;
    }
    // When no line qualifies, the previous selections stay.
    if (!made.empty()) store(e, std::move(made));
}

void dragTo(Editor& e, float x, double y) {
    if (e.gesture.drag) {
        // A copy: the function may replace the gesture's.
        const auto drag = e.gesture.drag;
        drag(x, y);
    } else if (e.gesture.mode == GestureUnit::column) {
        columnSelect(e, x, y);
    } else {
        extendGesture(e, e.offsetAt(x, y));
    }
}

bool autoscroll(Editor& e) {
    if (!e.gesture.active) return false;
    const platform::ui::Point p = e.pointer.at;
    double dy = 0;
    if (p.y < 0) {
        dy = p.y;
    } else if (p.y > e.frame.viewH) {
        dy = p.y - e.frame.viewH;
    }
    bool movedX = false;
    // Wrapped text and custom drags scroll vertically only.
    if (!e.view.wrap && !e.gesture.drag) {
        const float right = e.frame.box.w - barWidth(e);
        double dx = 0;
        if (p.x < e.frame.textX) {
            dx = p.x - e.frame.textX;
        } else if (p.x > right) {
            dx = p.x - right;
        }
        if (dx != 0)
            movedX = setScrollXShared(e, static_cast<float>(e.scroll.x + autoscrollStep(dx)));
    }
    // At the horizontal limit movedX is false, so no further frame is asked for on that account.
    if (dy == 0 && !movedX) return false;
    if (dy != 0) setScrollShared(e, e.scroll.y + autoscrollStep(dy));
    // Comes after scrolling, since the content point depends on the new offsets.
    dragTo(e, p.x - e.frame.textX + e.scroll.x, p.y + e.scroll.y);
    return true;
}

}  // namespace tolva::editor
