/*
 * Animates elements between looks. For an element with a transition, retarget aims the tweens in
 * its MotionState at the node's new values, starting from what is on screen, and lookAt samples
 * them at a given time and reports through running whether more frames are needed. When an element
 * leaves, startExit copies its operations out of the last display list into a ghost, and paintExit
 * replays that ghost until the time is up. The stored duration and transition link these steps, so
 * retarget has to come first.
 */
#include "platform/ui/motion.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <type_traits>
#include <vector>

namespace tolva::platform::ui::detail {
namespace {

// A zero or negative duration counts as finished, which also keeps the division below from
// dividing by zero. With 200 ms, a moment 50 ms after the start gives 0.25.
float progress(Time start, Time now, Time duration) {
    if (duration.count() <= 0 || now >= start + duration) return 1;
    if (now <= start) return 0;
    return float(double((now - start).count()) / double(duration.count()));
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
Color lerp(Color a, Color b, float t) {
    return mixColors(a, b, t);
}
Rect lerp(const Rect& a, const Rect& b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.w, b.w, t), lerp(a.h, b.h, t)};
}

// Returns the exact target at the end, free of rounding. The flag is set to true and not cleared
// here, so several tweens can share one.
template <class T>
T valueAt(const Tween<T>& tw, Time now, Time duration, bool* running = nullptr) {
    if (tw.from == tw.to) return tw.to;
    float p = progress(tw.start, now, duration);
    if (p >= 1) return tw.to;
    if (running) *running = true;
    return lerp(tw.from, tw.to, easeOut(p));
}

Point scaled(Point p, float k) {
    return {p.x * k, p.y * k};
}

// `k`: how far the element stands from its laid-out look towards the
// motion's values (1: all the way).
void applyMotion(const Motion& mo, float k, AnimatedLook& a) {
    // At k = 0 the factor is 1 and nothing changes. With a motion opacity of 0 and k = 0.25 the
    // element keeps 75 % of its own opacity.
    a.opacity *= lerp(1, mo.opacity, k);
    Point d = scaled(mo.offset, k);
    a.rect = a.rect.translated(d);
    // The content follows the box by the same distance; collapsing below changes the size but not
    // the shift.
    a.shift = a.shift + d;
    if (mo.collapseWidth) a.rect.w *= 1 - k;
    if (mo.collapseHeight) a.rect.h *= 1 - k;
}

// Operations that refer to a list's pools need their own branch below.
static_assert(std::variant_size_v<DrawOp> == 11, "copyOp must know every kind of operation");

// Copies one drawing operation between lists, moved by `d` device pixels.
void copyOp(const DisplayList& from, const DrawOp& op, DisplayList& to, Point d) {
    std::visit(
        [&](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            // Text refers to character, family and run pools by start index, which has meaning in
            // one list alone. The new starts are taken from the target list before the remaining
            // fields are copied over.
            if constexpr (std::is_same_v<T, DrawText>) {
                DrawText& t = to.addText(from.textOf(o), from.familyOf(o), from.runsOf(o));
                DrawText c = o;
                c.textStart = t.textStart;
                c.familyStart = t.familyStart;
                c.runStart = t.runStart;
                c.runCount = t.runCount;
                c.origin = c.origin + d;
                c.visible = {o.visible.from + d.x, o.visible.to + d.x};
                t = c;
            } else if constexpr (std::is_same_v<T, DrawPath>) {
                // Kept between calls so that its capacity is reused; it must be cleared before
                // each path.
                thread_local std::vector<Point> points;
                points.clear();
                for (Point p : from.pointsOf(o))
                    points.push_back(p + d);
                DrawPath& p = to.addPath(points);
                // The assignment below overwrites this index with the one for the source list, so
                // it is saved first and put back after.
                std::uint32_t start = p.pointStart;
                p = o;
                p.pointStart = start;
            } else if constexpr (std::is_same_v<T, PushLayer>) {
                to.addLayer(o.opacity, o.maskRect.translated(d), from.stopsOf(o));
            } else if constexpr (std::is_same_v<T, DrawTriangle>) {
                const Point moved[3] = {o.points[0] + d, o.points[1] + d, o.points[2] + d};
                to.addTriangle(moved, o.angle, from.stopsOf(o));
            } else {
                T c = o;
                // Operations are moved by the field names rect and origin. One with neither is
                // copied as it is, so a new kind that keeps its position under another name needs
                // its own branch.
                if constexpr (requires { c.rect; }) c.rect = c.rect.translated(d);
                if constexpr (requires { c.origin; }) c.origin = c.origin + d;
                to.add(c);
            }
        },
        op);
}

}  // namespace

// Cubic: halfway through, 1 - 0.5³ = 0.875 of the way is already covered. Input outside 0 to 1 is
// clamped.
float easeOut(float t) {
    t = std::clamp(t, 0.f, 1.f);
    float u = 1 - t;
    return 1 - u * u * u;
}

Color mixColors(Color a, Color b, float t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    // Channels are weighted by their alpha and divided by the mixed alpha afterwards. From fully
    // transparent black to opaque red at t = 0.5, red is 127.5 / 0.5 = 255 with alpha 128, so the
    // red does not darken.
    float aa = float(a.a) / 255, ba = float(b.a) / 255;
    float alpha = lerp(aa, ba, t);
    // Both ends are transparent here, and the division in channel would be by zero.
    if (alpha <= 0) return {};
    auto channel = [&](std::uint8_t x, std::uint8_t y) {
        float v = lerp(float(x) * aa, float(y) * ba, t) / alpha;
        return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b),
            std::uint8_t(std::clamp(std::lround(alpha * 255), 0L, 255L))};
}

Point contentOrigin(const Node* parent) {
    // Without a parent, positions are relative to the window's own origin.
    if (!parent) return {};
    Point o = parent->rect.origin();
    if (parent->kind == Kind::Scroll) o = o - parent->scroll;
    return o;
}

void retarget(MotionState& m, const Node* n, const Theme& theme, Time now, bool instant, bool fresh,
              bool mayEnter) {
    // The node must have a transition; it is dereferenced unchecked.
    const Transition& wanted = *n->transition;
    // Copied because paintExit needs the exit motion without having a node to ask.
    m.transition = wanted;
    // Values on screen now are reckoned with the duration they started with.
    Time duration = std::chrono::milliseconds(
        wanted.durationMs > 0 ? wanted.durationMs : std::max(theme.transitionMs, 0));
    // A first call has no earlier value to start from, so it jumps to the target.
    bool snap = instant || !m.started;
    // Read before the text tween is re-aimed below; the outgoing text keeps this colour.
    Color textBefore = valueAt(m.text, now, m.duration);
    auto aim = [&](auto& tw, const auto& target, bool animate) {
        if (snap || !animate) {
            tw.from = tw.to = target;
            tw.start = now;
        } else if (!(tw.to == target)) {
            // An unchanged target skips this branch, or repeated calls would restart the tween and
            // it could not finish. When opacity going 0 to 1 is turned back halfway, it starts
            // from 0.875 rather than jumping to 1.
            tw.from = valueAt(tw, now, m.duration);
            tw.to = target;
            tw.start = now;
        }
    };

    aim(m.background, n->background, wanted.look);
    for (int i = 0; i < 4; ++i)
        aim(m.border[i], n->borderColor[i], wanted.look);
    Color textColor = n->text && n->text->color.set() ? n->text->color : theme.text;
    aim(m.text, textColor, wanted.look);
    aim(m.opacity, n->opacity, wanted.look);

    Point origin = contentOrigin(n->parent);
    std::uint64_t parentId = n->parent ? n->parent->id : 0;
    // Takes off the translation and the parent's origin, so a scrolled parent leaves this box
    // unchanged. lookAt adds both back.
    Rect rel = n->rect.translated(Point{} - n->translate - origin);
    if (!snap && wanted.layout && m.parentId != parentId) {
        // A new parent: carry on from where it stands on screen.
        Rect cur = valueAt(m.box, now, m.duration).translated(m.parentOrigin - origin);
        m.box = {cur, rel, now};
    } else {
        aim(m.box, rel, wanted.layout);
    }
    m.parentId = parentId;
    m.parentOrigin = origin;
    m.ghostOverlay = n->kind == Kind::Overlay;

    if (instant)
        m.entering = false;
    else if (fresh && mayEnter && wanted.enter.any()) {
        m.entering = true;
        m.enterStart = now;
    }

    if (n->kind == Kind::Text && n->text) {
        const text::LayoutRef& cur = n->text->layout;
        // Compares the characters, so the same text laid out anew, say at another width, starts no
        // cross-fade.
        bool changed = m.shown && cur && m.shown->text() != cur->text();
        if (snap || !wanted.content) {
            m.previous.reset();
        } else if (changed) {
            m.previous = m.shown;
            m.previousColor = textBefore;
            m.contentStart = now;
        }
        m.shown = cur;
    }
    // Assigned last, because the sampling above relies on the old duration.
    m.duration = duration;
    m.started = true;
}

AnimatedLook lookAt(MotionState& m, const Node* n, Rect rect, Color text, Time now, bool& running) {
    AnimatedLook a;
    a.rect = rect;
    a.opacity = n->opacity;
    a.background = n->background;
    for (int i = 0; i < 4; ++i)
        a.border[i] = n->borderColor[i];
    a.text = text;
    // Before the first retarget the tweens hold nothing useful, so the node's own values stand.
    if (!m.started) return a;

    a.background = valueAt(m.background, now, m.duration, &running);
    for (int i = 0; i < 4; ++i)
        a.border[i] = valueAt(m.border[i], now, m.duration, &running);
    a.text = valueAt(m.text, now, m.duration, &running);
    a.opacity = valueAt(m.opacity, now, m.duration, &running);

    if (!(m.box.from == m.box.to) && progress(m.box.start, now, m.duration) < 1) {
        Rect box = valueAt(m.box, now, m.duration, &running);
        // Uses the parent's present origin, so the element stays with a parent that scrolls or
        // moves during the animation.
        Rect drawn = box.translated(contentOrigin(n->parent) + n->translate);
        a.shift = drawn.origin() - rect.origin();
        a.rect = drawn;
    }

    if (m.entering) {
        float p = progress(m.enterStart, now, m.duration);
        if (p >= 1) {
            m.entering = false;
        } else {
            running = true;
            // The enter motion runs backwards: fully applied at the start, gone at the end.
            applyMotion(m.transition.enter, 1 - easeOut(p), a);
        }
    }
    // Checked after the enter motion, so a collapse counts too. The tolerance keeps float rounding
    // from causing a clip.
    a.clip = a.rect.w < rect.w - 0.01f || a.rect.h < rect.h - 0.01f;

    if (m.previous) {
        float p = progress(m.contentStart, now, m.duration);
        if (p >= 1) {
            // Lets go of the old layout once the new text has fully faded in.
            m.previous.reset();
        } else {
            running = true;
            a.fadeIn = easeOut(p);
        }
    }
    return a;
}

void startExit(MotionState& m, const DisplayList& last, Time now) {
    m.exiting = true;
    m.exitStart = now;
    m.entering = false;
    m.previous.reset();
    m.ghost.clear();
    // The copied operations are in device pixels, so the ghost takes over the scale they were made
    // for.
    m.ghost.setScale(last.scale());
    auto ops = last.ops();
    // Both ends of the recorded range are limited to the list, so a range beyond it copies
    // nothing.
    std::size_t end = std::min(m.opsEnd, ops.size());
    for (std::size_t i = std::min(m.opsBegin, end); i < end; ++i)
        copyOp(last, ops[i], m.ghost, {});
}

bool paintExit(MotionState& m, DisplayList& out, Time now, float scale) {
    float p = progress(m.exitStart, now, m.duration);
    // Nothing has been added to the list at this point, so ending leaves no open layer or clip. A
    // zero duration ends on the first call.
    if (p >= 1) return false;
    AnimatedLook a;
    a.rect = m.paintedRect;
    applyMotion(m.transition.exit, easeOut(p), a);
    // The look is in window units and the ghost in device pixels: a shift of 5 at scale 2 moves
    // the operations by 10.
    Point d = scaled(a.shift, scale);
    bool clip = m.transition.exit.collapseWidth || m.transition.exit.collapseHeight;
    if (a.opacity < 1) out.addLayer(a.opacity, {}, {});
    if (clip) {
        Rect r{a.rect.x * scale, a.rect.y * scale, a.rect.w * scale, a.rect.h * scale};
        out.add(PushClip{r, {}, false});
    }
    for (const DrawOp& op : m.ghost.ops())
        copyOp(m.ghost, op, out, d);
    // Closed in reverse order of opening. Neither condition changes in between, so pushes and pops
    // match.
    if (clip) out.add(PopClip{});
    if (a.opacity < 1) out.add(PopLayer{});
    return true;
}

}  // namespace tolva::platform::ui::detail
