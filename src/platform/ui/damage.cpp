#include "platform/ui/damage.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace tolva::platform::ui {
namespace {

// Whether two operations draw the same, their pooled texts, points and
// stops compared by content (their pool offsets shift when anything before
// them changes).
bool sameOp(const DisplayList& la, const DrawOp& a, const DisplayList& lb, const DrawOp& b) {
    if (a.index() != b.index()) return false;
    if (auto* x = std::get_if<DrawText>(&a)) {
        const auto& y = std::get<DrawText>(b);
        return x->origin == y.origin && x->layout == y.layout && x->size == y.size &&
               x->weight == y.weight && x->italic == y.italic && x->color == y.color &&
               x->visible == y.visible && la.textOf(*x) == lb.textOf(y) &&
               la.familyOf(*x) == lb.familyOf(y) && std::ranges::equal(la.runsOf(*x), lb.runsOf(y));
    }
    if (auto* x = std::get_if<DrawPath>(&a)) {
        const auto& y = std::get<DrawPath>(b);
        return x->width == y.width && x->closed == y.closed && x->color == y.color &&
               std::ranges::equal(la.pointsOf(*x), lb.pointsOf(y));
    }
    if (auto* x = std::get_if<DrawTriangle>(&a)) {
        const auto& y = std::get<DrawTriangle>(b);
        return std::ranges::equal(x->points, y.points) && x->angle == y.angle &&
               std::ranges::equal(la.stopsOf(*x), lb.stopsOf(y));
    }
    if (auto* x = std::get_if<PushLayer>(&a)) {
        const auto& y = std::get<PushLayer>(b);
        return x->opacity == y.opacity && x->maskRect == y.maskRect &&
               std::ranges::equal(la.stopsOf(*x), lb.stopsOf(y));
    }
    return a == b;
}

Rect grown(Rect r, float by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

Rect boundsOf(std::span<const Point> ps, float by) {
    if (ps.empty()) return {};
    float l = ps[0].x, t = ps[0].y, r = l, b = t;
    for (Point p : ps) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    return grown({l, t, r - l, b - t}, by);
}

// Where an operation may leave ink; none for clips and layers.
std::optional<Rect> inkOf(const DisplayList& l, const DrawOp& op) {
    if (auto* r = std::get_if<DrawRect>(&op)) return r->rect;
    if (auto* r = std::get_if<DrawBorder>(&op)) return r->rect;
    if (auto* r = std::get_if<DrawImage>(&op)) return r->rect;
    if (auto* s = std::get_if<DrawShadow>(&op))
        return grown(s->rect.translated(s->offset), s->spread + 2 * s->blur + 1);
    if (auto* t = std::get_if<DrawText>(&op)) {
        if (!t->layout || t->layout->lines().empty()) return Rect{};
        // Glyph ink reaches past the layout's box (accents, italics): a
        // margin of the font size covers it.
        float s = l.scale(), first = t->layout->lines()[0].baseline();
        Rect box{t->origin.x, t->origin.y - first * s, t->layout->width() * s,
                 t->layout->height() * s};
        return grown(box, std::max(t->size, 1.f) * s);
    }
    if (auto* p = std::get_if<DrawPath>(&op)) return boundsOf(l.pointsOf(*p), p->width + 1);
    if (auto* t = std::get_if<DrawTriangle>(&op)) return boundsOf(t->points, 1);
    return std::nullopt;
}

Rect unite(Rect a, Rect b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    float l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

}  // namespace

std::optional<Rect> damageBetween(const DisplayList& shown, const DisplayList& next) {
    if (shown.scale() != next.scale()) return std::nullopt;
    std::span<const DrawOp> a = shown.ops(), b = next.ops();
    std::size_t start = 0, n = std::min(a.size(), b.size());
    while (start < n && sameOp(shown, a[start], next, b[start]))
        ++start;
    std::size_t end = 0;
    while (end < n - start && sameOp(shown, a[a.size() - 1 - end], next, b[b.size() - 1 - end]))
        ++end;
    Rect damage;
    auto add = [&](const DisplayList& l, std::span<const DrawOp> ops) {
        for (const DrawOp& op : ops) {
            std::optional<Rect> ink = inkOf(l, op);
            if (!ink) return false;
            damage = unite(damage, *ink);
        }
        return true;
    };
    if (!add(shown, a.subspan(start, a.size() - start - end)) ||
        !add(next, b.subspan(start, b.size() - start - end)))
        return std::nullopt;
    return damage;
}

}  // namespace tolva::platform::ui
