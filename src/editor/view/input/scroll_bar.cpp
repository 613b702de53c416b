/*
 * Describes the scroll bars and turns presses, drags and wheel deltas into scroll positions. Both
 * axes share one path: bar builds the lengths from the frame and scroll state, positionOn adds the
 * thumb and the pointer, and dragScrollbar converts the pointer into an offset. scrollbarPress
 * must come first, since it records the axis and grab point that dragging reads. Changes leave
 * through the two shared setters, which also serve linked editors.
 */
#include "editor/view/input/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "editor/view/input/gesture.h"
#include "platform/ui/widgets/scrollbar_geometry.h"

namespace tolva::editor {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

namespace {

float clampX(Editor& e, float x) {
    // The limit is that of the editor passed in, so linked editors with shorter lines stop
    // earlier. NaN becomes 0, as std::clamp would keep it.
    return std::isnan(x) ? 0 : std::clamp(x, 0.0F, scrollXMax(e));
}

// The thumb of the bar and the pointer along it, both from the track's start.
struct BarPosition {
    widgets::ScrollbarBar bar;
    float length = 0;
    widgets::ThumbSpan thumb;
    float p = 0;
};

BarPosition positionOn(Editor& e, bool horizontal) {
    BarPosition at;
    at.bar = bar(e, horizontal);
    const ui::Rect track = widgets::trackRect(at.bar);
    at.length = horizontal ? track.w : track.h;
    at.thumb = widgets::thumbSpan(at.length, at.bar.view, at.bar.content, at.bar.offset,
                                  at.bar.style.minThumb);
    at.p = horizontal ? e.pointer.at.x - track.x : e.pointer.at.y - track.y;
    return at;
}

}  // namespace

float barWidth(const Editor& e) {
    return e.options.fitContent || e.options.hideScrollbars ? 0 : e.barStyle.trackWidth;
}

float contentWidth(Editor& e) {
    return std::max(e.frame.paintedW, e.view.layout->widestLine());
}

float scrollXMax(Editor& e) {
    // Four character widths of slack follow the widest line: content 500, characters of 8 and a
    // text area of 300 give 500 + 32 - 300 = 232.
    return std::max(0.0F, contentWidth(e) + 4 * e.view.charWidth - (e.frame.box.w - e.frame.textX));
}

bool setScrollXShared(Editor& e, float x) {
    // Read before the loop, because this editor may itself be among the members.
    const float before = e.scroll.x;
    if (e.options.sharedScroll) {
        for (Editor* other : e.options.sharedScroll->members)
            other->scroll.x = clampX(*other, x);
    }
    e.scroll.x = clampX(e, x);
    return e.scroll.x != before;
}

void setScrollShared(Editor& e, double y) {
    if (e.options.sharedScroll) {
        e.options.sharedScroll->scroll(y);
    } else {
        e.setScroll(y);
    }
}

std::pair<bool, bool> scrollbars(Editor& e) {
    if (e.options.hideScrollbars) return {false, false};
    const bool vertical = !e.options.noScrollbar && !e.options.fitContent && e.scrollMax() > 0;
    // The slack of scrollXMax is left out here, so a line that just fits does not bring up a bar.
    const bool horizontal =
        !e.view.wrap && contentWidth(e) > e.frame.box.w - e.frame.textX - barWidth(e);
    return {vertical, horizontal};
}

widgets::ScrollbarBar bar(Editor& e, bool horizontal) {
    widgets::ScrollbarBar b;
    b.horizontal = horizontal;
    b.style = e.barStyle;
    b.active = e.scrollbar.active && e.scrollbar.horizontal == horizontal;
    if (horizontal) {
        b.box = {e.frame.textX, 0, e.frame.box.w - e.frame.textX - barWidth(e),
                 e.frame.hbarY + e.barStyle.trackWidth};
        b.view = e.frame.box.w - e.frame.textX;
        // Includes the slack, so that content minus view equals scrollXMax, as long as that is
        // above zero.
        b.content = contentWidth(e) + 4 * e.view.charWidth;
        b.offset = e.scroll.x;
    } else {
        b.box = {0, 0, e.frame.box.w, e.frame.viewH};
        b.view = e.frame.viewH;
        // Built from scrollMax rather than the text height, so the thumb's range covers the space
        // past the end: 400 + 1980 = 2380.
        b.content = static_cast<float>(e.frame.viewH + e.scrollMax());
        b.offset = static_cast<float>(e.scroll.y);
    }
    return b;
}

bool scrollbarPress(Editor& e, bool horizontal) {
    const BarPosition at = positionOn(e, horizontal);
    // Set before dragScrollbar runs, which reads the axis and the grab distance from here.
    e.scrollbar = {true, horizontal, 0};
    if (at.p >= at.thumb.start && at.p < at.thumb.start + at.thumb.length) {
        e.scrollbar.grab = at.p - at.thumb.start;
    } else {
        // With a thumb 30 long, a press at 100 on the bare track grabs at 15 and asks for a thumb
        // start of 85.
        e.scrollbar.grab = at.thumb.length / 2;
        dragScrollbar(e);
    }
    return true;
}

void dragScrollbar(Editor& e) {
    const bool horizontal = e.scrollbar.horizontal;
    // Measured anew on each call, so a change in content or view size during the drag is taken in.
    const BarPosition at = positionOn(e, horizontal);
    const float offset = widgets::offsetForThumb(at.length, at.bar.view, at.bar.content,
                                                 at.p - e.scrollbar.grab, at.bar.style.minThumb);
    if (horizontal) {
        setScrollXShared(e, offset);
    } else {
        setScrollShared(e, offset);
    }
}

bool wheel(Editor& e, const ui::Wheel& w) {
    e.hover.close();
    ui::Point d = w.delta;
    if ((w.mods & ui::mods::Shift) != 0 && d.x == 0) d = {d.y, 0};
    const double y = e.scroll.y;
    const float x = e.scroll.x;
    // An editor fitted to its content ignores vertical deltas, and a wrapped one ignores
    // horizontal deltas below.
    if (d.y != 0 && !e.options.fitContent) setScrollShared(e, e.scroll.y + d.y);
    if (d.x != 0 && !e.view.wrap) setScrollXShared(e, e.scroll.x + d.x);
    const bool moved = e.scroll.y != y || e.scroll.x != x;
    // The text under a dragging pointer changed: the selection follows it.
    if (moved && e.gesture.active)
        dragTo(e, e.pointer.at.x - e.frame.textX + e.scroll.x, e.pointer.at.y + e.scroll.y);
    // False when clamping left both positions as they were, such as at the end of the range.
    return moved;
}

}  // namespace tolva::editor
