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

Rect unite(Rect a, Rect b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    float l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

// Whether two boxes overlap or lie so close that one box is as cheap.
bool near(Rect a, Rect b) {
    constexpr float kGap = 8;
    return a.x - kGap < b.right() && b.x - kGap < a.right() && a.y - kGap < b.bottom() &&
           b.y - kGap < a.bottom();
}

// The area a box around both adds to the two.
float waste(Rect a, Rect b) {
    Rect u = unite(a, b);
    return u.w * u.h - a.w * a.h - b.w * b.h;
}

// Adds a box of ink to boxes none of which is near another, keeping them
// so: near ones join it, and past kDamageRects the pair that wastes least.
void addInk(std::vector<Rect>& rects, Rect ink) {
    for (;;) {
        auto it = std::ranges::find_if(rects, [&](Rect r) { return near(r, ink); });
        if (it != rects.end()) {
            ink = unite(ink, *it);
            rects.erase(it);
            continue;
        }
        if (rects.size() < kDamageRects) {
            rects.push_back(ink);
            return;
        }
        rects.push_back(ink);
        std::size_t bestA = 0, bestB = 1;
        for (std::size_t x = 0; x < rects.size(); ++x)
            for (std::size_t y = x + 1; y < rects.size(); ++y)
                if (waste(rects[x], rects[y]) < waste(rects[bestA], rects[bestB]))
                    bestA = x, bestB = y;
        ink = unite(rects[bestA], rects[bestB]);
        rects.erase(rects.begin() + std::ptrdiff_t(bestB));
        rects.erase(rects.begin() + std::ptrdiff_t(bestA));
    }
}

bool structural(const DrawOp& op) {
    return std::holds_alternative<PushClip>(op) || std::holds_alternative<PopClip>(op) ||
           std::holds_alternative<PushLayer>(op) || std::holds_alternative<PopLayer>(op);
}

// The first clip or layer operation at or after `from`; the end when none.
std::size_t nextStructural(std::span<const DrawOp> ops, std::size_t from) {
    while (from < ops.size() && !structural(ops[from]))
        ++from;
    return from;
}

// Keeps the clip in force (the meet of those pushed) as the walk passes a
// clip operation.
void follow(const DrawOp& op, std::vector<Rect>& clips) {
    if (auto* c = std::get_if<PushClip>(&op)) {
        constexpr float kFar = 1e9f;
        Rect r = c->horizontalOnly ? Rect{c->rect.x, -kFar, c->rect.w, 2 * kFar} : c->rect;
        clips.push_back(clips.empty() ? r : r.intersect(clips.back()));
    } else if (std::holds_alternative<PopClip>(op) && !clips.empty()) {
        clips.pop_back();
    }
}

// Adds to `damage` the ink of the drawing operations (no clips or layers)
// that differ between two runs: those between their common start and common
// end, on both sides.
void addChange(const DisplayList& la, std::span<const DrawOp> a, const DisplayList& lb,
               std::span<const DrawOp> b, const Rect* clip, std::vector<Rect>& damage) {
    std::size_t start = 0, n = std::min(a.size(), b.size());
    while (start < n && sameOp(la, a[start], lb, b[start]))
        ++start;
    std::size_t end = 0;
    while (end < n - start && sameOp(la, a[a.size() - 1 - end], lb, b[b.size() - 1 - end]))
        ++end;
    auto add = [&](const DisplayList& l, std::span<const DrawOp> ops) {
        for (const DrawOp& op : ops)
            if (Rect ink = inkOf(l, op).value_or(Rect{}); !ink.empty()) {
                // Ink outside the clips in force never shows.
                if (clip) ink = ink.intersect(*clip);
                if (!ink.empty()) addInk(damage, ink);
            }
    };
    add(la, a.subspan(start, a.size() - start - end));
    add(lb, b.subspan(start, b.size() - start - end));
}

}  // namespace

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

std::optional<std::vector<Rect>> damageRectsBetween(const DisplayList& shown,
                                                    const DisplayList& next) {
    if (shown.scale() != next.scale()) return std::nullopt;
    // Clips and layers draw nothing themselves: where both lists have the
    // same ones, a change between them (a typed character in one pane, the
    // caret's column in the status bar) stays where its ink is.
    std::span<const DrawOp> a = shown.ops(), b = next.ops();
    std::vector<Rect> damage, clips;
    std::size_t i = 0, j = 0;
    for (;;) {
        std::size_t ei = nextStructural(a, i), ej = nextStructural(b, j);
        addChange(shown, a.subspan(i, ei - i), next, b.subspan(j, ej - j),
                  clips.empty() ? nullptr : &clips.back(), damage);
        if (ei == a.size() || ej == b.size()) {
            if (ei != a.size() || ej != b.size()) return std::nullopt;
            return damage;
        }
        if (!sameOp(shown, a[ei], next, b[ej])) return std::nullopt;
        follow(b[ej], clips);
        i = ei + 1;
        j = ej + 1;
    }
}

std::optional<Rect> damageBetween(const DisplayList& shown, const DisplayList& next) {
    auto rects = damageRectsBetween(shown, next);
    if (!rects) return std::nullopt;
    return boundsOf(*rects);
}

Rect boundsOf(std::span<const Rect> rects) {
    Rect out;
    for (const Rect& r : rects)
        out = unite(out, r);
    return out;
}

}  // namespace tolva::platform::ui
