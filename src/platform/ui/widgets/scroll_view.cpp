#include "platform/ui/widgets/scroll_view.h"

#include "platform/ui/widgets/scrollbar.h"
#include "platform/ui/widgets/scrollbar_geometry.h"

namespace tolva::platform::ui::widgets {
namespace {

struct BarState {
    bool scrollable = false;  // as last painted
    bool dragging = false;
    float grab = 0;  // pointer distance from the thumb's start
};

ScrollbarBar barOf(const Node* scroll, const Rect& box, const Theme& t, bool horizontal) {
    ScrollbarBar bar;
    bar.box = box;
    bar.horizontal = horizontal;
    bar.style = t.scrollbar;
    if (scroll->entry) {
        const Entry& e = *scroll->entry;
        bar.view = horizontal ? e.viewport.w : e.viewport.h;
        bar.content = horizontal ? e.content.w : e.content.h;
        bar.offset = horizontal ? e.scroll.x : e.scroll.y;
    }
    return bar;
}

void setOffset(Node* scroll, bool horizontal, float offset) {
    if (!scroll->entry) return;
    Entry& e = *scroll->entry;
    float& at = horizontal ? e.scroll.x : e.scroll.y;
    float max = horizontal ? e.content.w - e.viewport.w : e.content.h - e.viewport.h;
    at = std::clamp(offset, 0.f, std::max(0.f, max));
}

}  // namespace

El scrollView(Context& c, Key key, El content, const ScrollViewOptions& o) {
    const Theme& t = c.theme();
    bool horizontal = o.axis == Axis::Horizontal;
    El sc = scroll(o.axis).key(key).role(Role::ScrollView).child(content);
    if (isSet(o.maxHeight)) sc.maxHeight(o.maxHeight);
    if (o.grow) sc.grow().minHeight(0);
    Node* scrollNode = sc.node();

    Key barKey(key.hash() ^ 0x5C0B1ABA5ull);
    BarState* st = &c.state<BarState>(barKey);
    PointerInfo pointer = c.pointer(barKey);
    bool hovered = pointer.hovered, active = st->dragging;
    El bar =
        painter([st, scrollNode, t, horizontal, hovered, active](Painter& p, const PaintArgs& a) {
            ScrollbarBar b = barOf(scrollNode, a.box, t, horizontal);
            b.hovered = hovered;
            b.active = active;
            st->scrollable = scrollable(b);
            paintScrollbar(p, b);
        });
    bar.key(barKey).absolute();
    float width = t.scrollbar.trackWidth > 0 ? t.scrollbar.trackWidth : kTrackWidth;
    if (horizontal)
        bar.left(0).right(0).bottom(0).height(width);
    else
        bar.top(0).right(0).bottom(0).width(width);
    if (st->scrollable || st->dragging) {
        bar.onInput([st, scrollNode, t, horizontal](const Event& e, const Rect& box) {
            ScrollbarBar b = barOf(scrollNode, box, t, horizontal);
            Rect track = trackRect(b), thumb = thumbRect(b);
            float trackStart = horizontal ? track.x : track.y;
            float trackLen = horizontal ? track.w : track.h;
            auto along = [&](Point p) { return horizontal ? p.x : p.y; };
            auto follow = [&](Point p) {
                float start = along(p) - trackStart - st->grab;
                setOffset(scrollNode, horizontal,
                          offsetForThumb(trackLen, b.view, b.content, start, b.style.minThumb));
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
                return was;
            }
            if (auto* w = std::get_if<Wheel>(&e)) {
                setOffset(scrollNode, horizontal,
                          b.offset + (horizontal ? w->delta.x : w->delta.y));
                return true;
            }
            return false;
        });
    } else {
        bar.passThrough();
    }
    El wrap = box().child(sc).child(bar);
    if (o.grow) wrap.grow().minHeight(0);
    return wrap;
}

}  // namespace tolva::platform::ui::widgets
