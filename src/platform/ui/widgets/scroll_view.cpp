/*
 * Joins scrolling content with a scroll bar laid over its edge. scrollBar does not know what it
 * scrolls: it asks read for the position and hands new offsets to write. scrollView backs the two
 * with the scroll node's entry, listView with the virtual list's position under its key. Painting
 * notes in BarState whether there is something to scroll, and the next build uses that to decide
 * if the bar takes input.
 */
#include "platform/ui/widgets/scroll_view.h"

#include "platform/ui/widgets/scrollbar.h"
#include "platform/ui/widgets/scrollbar_geometry.h"

namespace tolva::platform::ui::widgets {
namespace {

// Kept by the context under the bar's key, so a drag survives the rebuilds that happen while it
// runs.
struct BarState {
    bool scrollable = false;  // as last painted
    bool dragging = false;
    float grab = 0;  // pointer distance from the thumb's start
};

// Leaves hovered and active false; the painter sets them afterwards, and input handling needs only
// the geometry.
ScrollbarBar barOf(const BarPosition& at, const Rect& box, const Theme& t, bool horizontal) {
    ScrollbarBar bar;
    bar.box = box;
    bar.horizontal = horizontal;
    bar.style = t.scrollbar;
    bar.view = at.view;
    bar.content = at.content;
    bar.offset = at.offset;
    return bar;
}

}  // namespace

El scrollBar(Context& c, Key barKey, bool horizontal, ReadBar read, WriteBar write) {
    const Theme& t = c.theme();
    BarState* st = &c.state<BarState>(barKey);
    PointerInfo pointer = c.pointer(barKey);
    bool hovered = pointer.hovered, active = st->dragging;
    // The position is read when painting rather than when building, so the thumb shows the offset
    // as it is by then. The hovered and active flags are those of the build.
    El bar = painter([st, read, t, horizontal, hovered, active](Painter& p, const PaintArgs& a) {
        ScrollbarBar b = barOf(read(), a.box, t, horizontal);
        b.hovered = hovered;
        b.active = active;
        // A bar that appears or goes takes input from the next build on.
        bool now = scrollable(b);
        if (now != st->scrollable) a.rebuild();
        st->scrollable = now;
        paintScrollbar(p, b);
    });
    bar.key(barKey).absolute();
    // The same fallback as in trackRect, so the element is as wide as the track painted in it.
    float width = t.scrollbar.trackWidth > 0 ? t.scrollbar.trackWidth : kTrackWidth;
    if (horizontal)
        bar.left(0).right(0).bottom(0).height(width);
    else
        bar.top(0).right(0).bottom(0).width(width);
    // Until a paint has found something to scroll, the bar lets input through to the content under
    // it. A running drag keeps the handler even if the content shrinks to fit, since the release
    // is what clears dragging.
    if (!st->scrollable && !st->dragging) return bar.passThrough();
    return bar.onInput([st, read, write, t, horizontal](const Event& e, const Rect& box) {
        // Read afresh for each event, as the offset and lengths may have changed since the last
        // one.
        ScrollbarBar b = barOf(read(), box, t, horizontal);
        Rect track = trackRect(b), thumb = thumbRect(b);
        float trackStart = horizontal ? track.x : track.y;
        float trackLen = horizontal ? track.w : track.h;
        auto along = [&](Point p) { return horizontal ? p.x : p.y; };
        auto follow = [&](Point p) {
            // Taking off grab keeps the same point of the thumb under the pointer. Positions
            // beyond the track's ends are clamped by offsetForThumb.
            float start = along(p) - trackStart - st->grab;
            write(offsetForThumb(trackLen, b.view, b.content, start, b.style.minThumb));
        };
        if (auto* d = std::get_if<PointerDown>(&e)) {
            if (d->button != buttons::Primary || !scrollable(b)) return false;
            float thumbStart = horizontal ? thumb.x : thumb.y;
            float thumbLen = horizontal ? thumb.w : thumb.h;
            float p = along(d->pos);
            st->dragging = true;
            if (p >= thumbStart && p < thumbStart + thumbLen) {
                st->grab = p - thumbStart;
            } else {
                // Half the thumb's length as grab centres the thumb on the pointer, now and for
                // the moves that follow.
                st->grab = thumbLen / 2;
                follow(d->pos);
            }
            return true;
        }
        if (auto* m = std::get_if<PointerMove>(&e)) {
            if (!st->dragging) return false;
            follow(m->pos);
            return true;
        }
        if (std::holds_alternative<PointerUp>(e)) {
            bool was = st->dragging;
            st->dragging = false;
            // A release is consumed only if it ends a drag.
            return was;
        }
        if (auto* w = std::get_if<Wheel>(&e)) {
            // The bar lies over the content, so it passes the wheel on itself. A horizontal bar
            // heeds delta.x only.
            write(b.offset + (horizontal ? w->delta.x : w->delta.y));
            return true;
        }
        return false;
    });
}

El scrollView(Context& c, Key key, El content, const ScrollViewOptions& o) {
    bool horizontal = o.axis == Axis::Horizontal;
    El sc = scroll(o.axis).key(key).role(Role::ScrollView).child(content);
    if (isSet(o.maxHeight)) sc.maxHeight(o.maxHeight);
    // A minimum of 0 lets the scroll get shorter than its content; the wrapper below needs the
    // same.
    if (o.grow) sc.grow().minHeight(0);
    Node* scrollNode = sc.node();
    Arena& arena = c.arena();
    auto read = ReadBar::make(arena, [scrollNode, horizontal] {
        BarPosition at;
        // Without an entry all lengths stay 0, which scrollable takes as nothing to scroll.
        if (const Entry* e = scrollNode->entry) {
            at.view = horizontal ? e->viewport.w : e->viewport.h;
            at.content = horizontal ? e->content.w : e->content.h;
            at.offset = horizontal ? e->scroll.x : e->scroll.y;
        }
        return at;
    });
    auto write = WriteBar::make(arena, [scrollNode, horizontal](float offset) {
        if (!scrollNode->entry) return;
        Entry& e = *scrollNode->entry;
        float& at = horizontal ? e.scroll.x : e.scroll.y;
        float max = horizontal ? e.content.w - e.viewport.w : e.content.h - e.viewport.h;
        // With content 1000 and view 200, an offset of 900 is stored as 800. The inner max keeps
        // the upper bound from falling below 0 when the content is shorter than the view.
        at = std::clamp(offset, 0.f, std::max(0.f, max));
    });
    // Derived from the view's key, so the bar's state is found again on each build without sharing
    // the view's own key.
    El bar = scrollBar(c, Key(key.hash() ^ 0x5C0B1ABA5ull), horizontal, read, write);
    El wrap = box().child(sc).child(bar);
    if (o.grow) wrap.grow().minHeight(0);
    return wrap;
}

El listView(Context& c, Key key, const ListRows& rows) {
    El list = virtualList(key, rows).role(Role::List).grow().minHeight(0);
    Context* ctx = &c;
    Arena& arena = c.arena();
    // Looks the list up by key on each call, and converts its numbers to the floats the bar works
    // in.
    auto read = ReadBar::make(arena, [ctx, key] {
        ListPosition at = listPosition(*ctx, key);
        return BarPosition{at.view, float(at.total), float(at.offset)};
    });
    auto write =
        WriteBar::make(arena, [ctx, key](float offset) { scrollList(*ctx, key, double(offset)); });
    El bar = scrollBar(c, Key(key.hash() ^ 0x5C0B1ABA5ull), false, read, write);
    return column().child(list).child(bar);
}

}  // namespace tolva::platform::ui::widgets
