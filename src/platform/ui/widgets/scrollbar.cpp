/*
 * Works out where a scroll bar's track and thumb lie in its box and paints them. Along the track
 * the thumb's place comes from thumbSpan; across it, thumbRect centres the thumb itself. No state
 * is kept: position, look and hover all arrive in the ScrollbarBar.
 */
#include "platform/ui/widgets/scrollbar.h"

#include <algorithm>

#include "platform/ui/widgets/scrollbar_geometry.h"

namespace tolva::platform::ui::widgets {
namespace {

float trackWidth(const ScrollbarStyle& s) {
    return s.trackWidth > 0 ? s.trackWidth : kTrackWidth;
}

}  // namespace

Rect trackRect(const ScrollbarBar& bar) {
    float t = trackWidth(bar.style);
    const Rect& b = bar.box;
    if (bar.horizontal) return {b.x, b.bottom() - t, b.w, t};
    return {b.right() - t, b.y, t, b.h};
}

// A view of 0, as before any layout, counts as nothing to scroll.
bool scrollable(const ScrollbarBar& bar) {
    return bar.content > bar.view && bar.view > 0;
}

Rect thumbRect(const ScrollbarBar& bar) {
    Rect track = trackRect(bar);
    float t = trackWidth(bar.style);
    // A thumb of 6 in a track of 12 gets an inset of 3 on both sides; a flush one fills the width.
    float across = bar.style.flush ? t : std::clamp(bar.style.thumbWidth, 1.f, t);
    float inset = (t - across) / 2;
    float length = bar.horizontal ? track.w : track.h;
    ThumbSpan s = thumbSpan(length, bar.view, bar.content, bar.offset, bar.style.minThumb);
    if (bar.horizontal) return {track.x + s.start, track.y + inset, s.length, across};
    return {track.x + inset, track.y + s.start, across, s.length};
}

void paintScrollbar(Painter& p, const ScrollbarBar& bar, BarParts parts) {
    if (!scrollable(bar)) return;
    if (parts != BarParts::Thumb && bar.style.track.set()) p.fill(trackRect(bar), bar.style.track);
    if (parts == BarParts::Track) return;
    Rect thumb = thumbRect(bar);
    // Capped at half the shorter side, so the corners cannot overlap.
    float r = bar.style.square ? 0 : std::min(bar.style.radius, std::min(thumb.w, thumb.h) / 2);
    const ScrollbarStyle& s = bar.style;
    // Dragging takes precedence over hovering.
    Color c = bar.active ? s.thumbActive : (bar.hovered ? s.thumbHovered : s.thumb);
    p.fill(thumb, c, {r, r, r, r});
}

}  // namespace tolva::platform::ui::widgets
