/*
 * Turns the laid-out tree into painter operations: the main tree, then the overlays in order, then
 * overlays that are leaving. paintNode works out an element's look, opens its layer and clips,
 * draws shadows, fill, content and children, then border and focus ring, closing what it opened
 * along the way. PaintEnv is shared by the whole walk: `shift` carries the movement of ancestors
 * in transition and is put back after each subtree, and `running` gathers whether something still
 * moves.
 */
#include "platform/ui/paint.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/layout.h"
#include "platform/ui/window.h"

namespace tolva::platform::ui::detail {
namespace {

// The comparisons are strict, so rectangles that merely touch do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// How far outside its box an element's own drawing may reach.
Rect inkOf(const Node* n, Rect r) {
    // Keeps the original box, since `r` grows in the loop and each shadow must be measured from
    // the element itself.
    Rect box = r;
    for (std::uint32_t i = 0; i < n->shadowCount; ++i) {
        const Shadow& s = n->shadows[i];
        // A negative spread counts as 0, which can make the bounds too large but not too small.
        // With blur 8 and spread 2, a shadow reaches 10 beyond the box on each side, before its
        // offset.
        float grow = s.blur + std::max(0.f, s.spread);
        Rect sr{box.x + s.offset.x - grow, box.y + s.offset.y - grow, box.w + 2 * grow,
                box.h + 2 * grow};
        float x0 = std::min(r.x, sr.x), y0 = std::min(r.y, sr.y);
        float x1 = std::max(r.right(), sr.right()), y1 = std::max(r.bottom(), sr.bottom());
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    return r;
}

Color textColorOf(const Node* n, const Theme& theme) {
    return n->text && n->text->color.set() ? n->text->color : theme.text;
}

// The element's look this frame: as laid out, or as its transition has it.
AnimatedLook lookOf(Node* n, MotionState* m, PaintEnv& env) {
    AnimatedLook a;
    if (m) {
        a = lookAt(*m, n, n->rect, textColorOf(n, env.theme), env.now, env.running);
    } else {
        a.rect = n->rect;
        a.opacity = n->opacity;
        a.background = n->background;
        for (int i = 0; i < 4; ++i)
            a.border[i] = n->borderColor[i];
        a.text = textColorOf(n, env.theme);
    }
    // Applied after both branches, so an element without a transition still moves with an ancestor
    // that has one.
    a.rect = a.rect.translated(env.shift);
    return a;
}

bool hasExits(const Node* n, const PaintEnv& env) {
    for (const MotionState* g : env.exits)
        if (g->ghostParent == n->id && !g->ghostOverlay) return true;
    return false;
}

// The |= calls paintExit for each match and never clears `running`, so one finished exit cannot
// hide another that still moves.
void paintExits(const Node* n, Painter& p, PaintEnv& env) {
    for (MotionState* g : env.exits)
        if (g->ghostParent == n->id && !g->ghostOverlay)
            env.running |= paintExit(*g, p.list(), env.now, env.scale);
}

void paintNode(Node* n, Painter& p, PaintEnv& env);

// Overlays are skipped in both passes because paintTree draws them from its own list; otherwise
// they would be painted twice, and inside their host's clips.
void paintChildren(Node* n, Painter& p, PaintEnv& env) {
    // In-flow children first, then absolute ones above them.
    for (Node* c = n->first; c; c = c->next)
        if (!c->absolute && c->kind != Kind::Overlay) paintNode(c, p, env);
    for (Node* c = n->first; c; c = c->next)
        if (c->absolute && c->kind != Kind::Overlay) paintNode(c, p, env);
}

// The pointer selection's part of the element's text, its lines at `at`.
void paintSelected(const Node* n, const text::Layout& l, Point at, Painter& p, PaintEnv& env) {
    for (const SelectedText& sel : env.selected) {
        if (sel.node != n) continue;
        for (const text::Rect& r :
             l.selectionRects(l.charOfByte(int(sel.from)), l.charOfByte(int(sel.to))))
            p.fill({at.x + r.x, at.y + r.y, r.width, r.height}, env.theme.selection);
    }
}

void paintText(Node* n, const AnimatedLook& look, const MotionState* m, Painter& p, PaintEnv& env) {
    const TextInfo& t = *n->text;
    const Rect& r = look.rect;
    Font f = effectiveFont(n, env.theme);
    Point at{r.x + n->padding.left + n->borderWidth.left,
             r.y + n->padding.top + n->borderWidth.top};
    // Painted first so that the glyphs lie over the selection colour.
    if (t.layout) paintSelected(n, *t.layout, at, p, env);
    auto draw = [&](const text::LayoutRef& l, Color c) {
        // Guards the access to the first line below, whose baseline gives the text its vertical
        // position.
        if (!l || l->lines().empty()) return;
        p.text({at.x, at.y + l->lines()[0].baseline()}, l, f, c);
    };
    // A changed text cross-fades from the one shown before.
    if (m && m->previous && look.fadeIn < 1) {
        // At fadeIn 0.25 the old text is drawn at 0.75 and the new at 0.25. If the new text is
        // empty, the old one just fades out.
        draw(m->previous, withAlpha(m->previousColor, 1 - look.fadeIn));
        if (!t.text.empty()) draw(t.layout, withAlpha(look.text, look.fadeIn));
        return;
    }
    if (!t.text.empty()) draw(t.layout, look.text);
}

void paintNode(Node* n, Painter& p, PaintEnv& env) {
    if (!n->laidOut) return;
    MotionState* m = n->transition && n->entry ? n->entry->motion.get() : nullptr;
    AnimatedLook look = lookOf(n, m, env);
    if (look.opacity <= 0) return;
    const Rect& rect = look.rect;
    // Needed by the test below, because a leaving child is no longer under n->first. An unclipped
    // parent with children is walked even when out of view, as they may lie outside its box.
    bool exits = !env.exits.empty() && hasExits(n, env);
    // Clipped or childless elements out of view draw nothing.
    if ((n->clip || (!n->first && !exits)) && !overlaps(inkOf(n, rect), p.visible())) return;
    // Taken before the layer is pushed, so the range stored at the end holds matching pushes and
    // pops.
    std::size_t firstOp = p.list().ops().size();
    bool layer = look.opacity < 1 || n->maskCount > 0;
    if (layer) p.pushLayer(look.opacity, rect, std::span<const MaskStop>(n->mask, n->maskCount));

    for (std::uint32_t i = 0; i < n->shadowCount; ++i)
        p.shadow(rect, n->radius, n->shadows[i]);
    p.fill(rect, look.background, n->radius);

    // A box drawn smaller than laid out (growing or collapsing) cuts its content.
    bool cut = look.clip;
    if (cut) p.pushClip(rect, n->radius);
    Point outer = env.shift;
    // The element's own rectangle is already placed; this moves what is painted inside it.
    env.shift = env.shift + look.shift;
    switch (n->kind) {
        case Kind::Text:
            paintText(n, look, m, p, env);
            break;
        case Kind::Image:
            p.image(rect, n->image, n->radius);
            break;
        default:
            break;
    }

    if (n->first || n->paint || exits) {
        // A cut has already clipped to the same rectangle, so a second clip is not pushed.
        bool clip = n->clip && !cut;
        if (clip) p.pushClip(rect, n->radius, n->clipX);
        if (n->paint) {
            PaintArgs args{rect, rect.intersect(p.visible()), env.now, env.scale, &env.window};
            if (n->painted && n->painted->layout)
                paintSelected(n, *n->painted->layout, rect.origin() + n->painted->origin, p, env);
            // The callback may leave clips or layers open. Unwinding to these depths keeps the
            // pops further down matched to this function's own pushes.
            std::size_t clips = p.clipDepth(), layers = p.layerDepth();
            n->paint(p, args);
            p.unwind(clips, layers);
        }
        paintChildren(n, p, env);
        if (exits) paintExits(n, p, env);
        if (clip) p.popClip();
    }
    // The gap between a split's panes shows where to drag.
    if (n->kind == Kind::Split && n->split) {
        // The divider is in layout coordinates. If the split was laid out at x 100 and is drawn at
        // 130, the divider moves by 30 too.
        Rect d = n->split->divider.translated(look.rect.origin() - n->rect.origin());
        if (d.w > 0 && d.h > 0) p.fill(d, env.theme.border);
    }
    env.shift = outer;
    // Popped before the border, so border and focus ring are not cut off and lie over the
    // children.
    if (cut) p.popClip();

    const Insets& b = n->borderWidth;
    if (b.top > 0 || b.right > 0 || b.bottom > 0 || b.left > 0)
        p.border(rect, b, look.border, n->radius);

    if (n->id == env.focused && n->behavior && n->behavior->focusable &&
        !n->behavior->noFocusRing) {
        float w = env.theme.focusRingWidth;
        const Color ring[4] = {env.theme.focusRing, env.theme.focusRing, env.theme.focusRing,
                               env.theme.focusRing};
        // With width 2 and offset 1, the ring's box grows by 3 on each side and the corner radii
        // by 3 as well, which keeps the curves parallel to the element's.
        float o = w + env.theme.focusRingOffset;
        Radii r = n->radius;
        p.border({rect.x - o, rect.y - o, rect.w + 2 * o, rect.h + 2 * o}, {w, w, w, w}, ring,
                 {r.topLeft + o, r.topRight + o, r.bottomRight + o, r.bottomLeft + o});
    }
    if (layer) p.popLayer();
    // Reached just when the element was painted; the early returns leave the earlier record as it
    // was.
    if (m) {
        m->opsBegin = firstOp;
        m->opsEnd = p.list().ops().size();
        m->painted = true;
        m->paintedRect = rect;
    }
}

}  // namespace

void paintTree(Node* root, std::span<Node* const> overlays, Painter& p, PaintEnv& env) {
    if (root) paintNode(root, p, env);
    for (Node* o : overlays)
        paintNode(o, p, env);
    // Leaving overlays have no parent to be drawn in, so they come last, above the live ones.
    for (MotionState* g : env.exits)
        if (g->ghostOverlay) env.running |= paintExit(*g, p.list(), env.now, env.scale);
}

}  // namespace tolva::platform::ui::detail
