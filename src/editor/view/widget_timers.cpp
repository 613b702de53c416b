/*
 * Runs the hover delays from frame to frame: each step compares the frame's time with a stored
 * moment and, if it is too early, requests a frame for the moment it is due.
 */
#include <chrono>

#include "editor/view/element_key.h"
#include "editor/view/widget_steps.h"

namespace tolva::editor {

namespace {

constexpr Clock::Duration kDefaultHoverDelay = std::chrono::milliseconds(600);
constexpr Clock::Duration kHideDelay = std::chrono::milliseconds(300);

bool pointerGone(Editor& e, platform::ui::Context& c) {
    // A drag may leave the element and still belong to it, so the pointer does not count as gone
    // until it ends.
    return !c.pointer(elementKey(e)).hovered && !e.gesture.active && !e.scrollbar.active;
}

}  // namespace

void pointerLeave(Editor& e, platform::ui::Context& c) {
    if (!e.pointer.inside || !pointerGone(e, c)) return;
    e.pointer.inside = false;
    e.pointer.line = -1;
    e.hover.pending = false;
    e.hover.restOff = -1;
}

void hoverRequestTimer(Editor& e, platform::ui::Context& c) {
    HoverState& h = e.hover;
    if (!h.pending || !e.pointer.inside || e.gesture.active) return;
    const Clock::Duration delay =
        e.options.hoverDelay > Clock::Duration::zero() ? e.options.hoverDelay : kDefaultHoverDelay;
    // With a rest at 1000 ms, a delay of 600 and a frame at 1200, 400 ms remain and the next frame
    // is requested for 1600.
    const Clock::Duration remaining = delay - (e.frameNow - h.restAt);
    if (remaining > Clock::Duration::zero()) {
        c.requestFrameAt(e.frameNow + remaining);
        return;
    }
    h.pending = false;
    e.requestHover(h.restOff);
    h.byPointer = true;
}

void hoverHideTimer(Editor& e, platform::ui::Context& c) {
    HoverState& h = e.hover;
    if (!h.shown) return;
    const Clock::Duration none{0};
    // A zero hideAt means no hiding is due. It is set once per leave, since renewing it each frame
    // would put the end off forever.
    if (h.over || h.focused)
        h.hideAt = none;
    else if (pointerGone(e, c) && h.byPointer && h.hideAt == none)
        h.hideAt = e.frameNow + kHideDelay;
    if (h.hideAt == none) return;
    if (h.hideAt > e.frameNow) {
        c.requestFrameAt(h.hideAt);
        return;
    }
    if (h.focused) e.refocus = true;
    h.close();
    c.rebuild();
}

}  // namespace tolva::editor
