#include "platform/ui/paint.h"

#include <algorithm>

#include "platform/ui/layout.h"

namespace tolva::platform::ui::detail {
namespace {

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// How far outside its box an element's own drawing may reach.
Rect inkOf(const Node* n) {
    Rect r = n->rect;
    for (std::uint32_t i = 0; i < n->shadowCount; ++i) {
        const Shadow& s = n->shadows[i];
        float grow = s.blur + std::max(0.f, s.spread);
        Rect sr{n->rect.x + s.offset.x - grow, n->rect.y + s.offset.y - grow, n->rect.w + 2 * grow,
                n->rect.h + 2 * grow};
        float x0 = std::min(r.x, sr.x), y0 = std::min(r.y, sr.y);
        float x1 = std::max(r.right(), sr.right()), y1 = std::max(r.bottom(), sr.bottom());
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    return r;
}

void paintNode(Node* n, Painter& p, PaintEnv& env);

void paintChildren(Node* n, Painter& p, PaintEnv& env) {
    // In-flow children first, then absolute ones above them.
    for (Node* c = n->first; c; c = c->next)
        if (!c->absolute && c->kind != Kind::Overlay) paintNode(c, p, env);
    for (Node* c = n->first; c; c = c->next)
        if (c->absolute && c->kind != Kind::Overlay) paintNode(c, p, env);
}

void paintText(Node* n, Painter& p, PaintEnv& env) {
    const TextInfo& t = *n->text;
    if (t.text.empty()) return;
    Font f = effectiveFont(n, env.theme);
    Rect inner{n->rect.x + n->padding.left + n->borderWidth.left,
               n->rect.y + n->padding.top + n->borderWidth.top, 0, 0};
    inner.w = std::max(0.f, n->rect.w - n->padding.horizontal() - n->borderWidth.horizontal());
    Color c = t.color.set() ? t.color : env.theme.text;
    if (!t.layout || t.layout->lines().empty()) return;
    p.text({inner.x, inner.y + t.layout->lines()[0].baseline()}, t.layout, f, c);
}

void paintNode(Node* n, Painter& p, PaintEnv& env) {
    if (!n->laidOut || n->opacity <= 0) return;
    // Clipped or childless elements out of view draw nothing.
    if ((n->clip || !n->first) && !overlaps(inkOf(n), p.visible())) return;
    bool layer = n->opacity < 1 || n->maskCount > 0;
    if (layer) p.pushLayer(n->opacity, n->rect, std::span<const MaskStop>(n->mask, n->maskCount));

    for (std::uint32_t i = 0; i < n->shadowCount; ++i)
        p.shadow(n->rect, n->radius, n->shadows[i]);
    p.fill(n->rect, n->background, n->radius);

    switch (n->kind) {
        case Kind::Text:
            paintText(n, p, env);
            break;
        case Kind::Image:
            p.image(n->rect, n->image, n->radius);
            break;
        default:
            break;
    }

    if (n->first || n->paint) {
        if (n->clip) p.pushClip(n->rect, n->radius, n->clipX);
        if (n->paint) {
            PaintArgs args{n->rect, n->rect.intersect(p.visible()), env.now, env.scale};
            std::size_t clips = p.clipDepth(), layers = p.layerDepth();
            n->paint(p, args);
            p.unwind(clips, layers);
        }
        paintChildren(n, p, env);
        if (n->clip) p.popClip();
    }

    const Insets& b = n->borderWidth;
    if (b.top > 0 || b.right > 0 || b.bottom > 0 || b.left > 0)
        p.border(n->rect, b, n->borderColor, n->radius);

    if (n->id == env.focused && n->behavior && n->behavior->focusable &&
        !n->behavior->noFocusRing) {
        float w = env.theme.focusRingWidth;
        const Color ring[4] = {env.theme.focusRing, env.theme.focusRing, env.theme.focusRing,
                               env.theme.focusRing};
        float o = w + env.theme.focusRingOffset;
        Radii r = n->radius;
        p.border({n->rect.x - o, n->rect.y - o, n->rect.w + 2 * o, n->rect.h + 2 * o}, {w, w, w, w},
                 ring, {r.topLeft + o, r.topRight + o, r.bottomRight + o, r.bottomLeft + o});
    }
    if (layer) p.popLayer();
}

}  // namespace

void paintTree(Node* root, std::span<Node* const> overlays, Painter& p, PaintEnv& env) {
    if (root) paintNode(root, p, env);
    for (Node* o : overlays)
        paintNode(o, p, env);
}

}  // namespace tolva::platform::ui::detail
