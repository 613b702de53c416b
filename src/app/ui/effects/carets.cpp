/*
 * Draws caret effects over an editor. drawCarets runs at each paint: it collects the carets'
 * screen rectangles, clips to the text area, lets one effect draw and then notes the paint's time.
 * What must last between paints (sparks, glides, the rectangles last seen) is in CaretFx. Spark
 * and smooth compare carets in content coordinates, so scrolling alone does not look like a caret
 * move. An effect still moving asks for another frame.
 */
#include "app/ui/effects/carets.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "editor/editor.h"

namespace tolva::app::effects {

namespace {

// The byte range of the shown lines: from the start of the first to the
// start of the line after the last (the text's length + 1 past the end);
// none when the first shown line is past the text.
std::optional<std::pair<int64_t, int64_t>> shownRange(editor::State& st) {
    editor::Buffer& buf = *st.Document;
    const int64_t lines = buf.LineCount();
    auto [first, last] = st.VisibleLines();
    if (first < 0) first = 0;
    if (first > lines - 1) return std::nullopt;
    last = std::clamp<int64_t>(last, first, lines - 1);
    const int64_t start = buf.Offset({first, 0});
    const int64_t end = last + 1 < lines ? buf.Offset({last + 1, 0}) : buf.Len() + 1;
    return std::pair{start, end};
}

// Adds the caret at `head` when it is laid out, its left edge is inside the
// text area and it overlaps the editor vertically.
void addCaret(editor::State& st, ui::Rect box, int64_t head, std::vector<ui::Rect>& out) {
    const auto [r, laidOut] = st.Rect(head);
    if (!laidOut) return;
    const ui::Rect s{box.x + r.x - 1, box.y + r.y, r.w, r.h};
    // The same 1 pixel is taken off both sides, so a caret exactly at the text's left edge still
    // counts.
    const bool inText = s.x >= box.x + st.TextX() - 1 && s.x <= box.x + box.w;
    const bool overlaps = s.y <= box.y + box.h && s.y + s.h >= box.y;
    if (inText && overlaps) out.push_back(s);
}

void collect(editor::State& st, ui::Rect box, std::vector<ui::Rect>& out, bool search) {
    out.clear();
    if (!st.Document || !st.editor) return;
    // Read in place, in text order, so a frame with many carets copies none.
    const std::span<const editor::Sel> sels = st.editor->sels;
    if (sels.empty()) return;
    const auto range = shownRange(st);
    if (!range) return;
    const auto [start, end] = *range;
    auto it = sels.begin();
    // Skips the selections that end above the shown lines by binary search, which relies on the
    // selections being in text order. Lists shorter than 9 are walked from the start.
    if (search && sels.size() >= 9)
        it = std::partition_point(sels.begin(), sels.end(),
                                  [start](const editor::Sel& s) { return s.end() < start; });
    for (; it != sels.end(); ++it) {
        if (search && it->start() >= end) break;
        // A selection can reach into the range while its caret is outside. With bytes 100 to 200
        // shown, a selection from 50 to 150 gets a caret when its head is 150, none when it is 50.
        if (it->head < start || it->head >= end) continue;
        addCaret(st, box, it->head, out);
    }
}

void fillAll(ui::Painter& p, std::span<const ui::Rect> rects, ui::Color c) {
    for (const ui::Rect& r : rects)
        p.fill(r, c, corners(1));
}

bool sameRects(std::span<const ui::Rect> a, std::span<const ui::Rect> b) {
    return std::ranges::equal(a, b, [](const ui::Rect& x, const ui::Rect& y) {
        return x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h;
    });
}

}  // namespace

ui::Color scaleAlpha(ui::Color c, float f) {
    // Clamped before the conversion to a byte, so a large f stops at 255 instead of wrapping.
    // Alpha 200 with f 0.5 gives 100.
    const float a = std::clamp(static_cast<float>(c.a) / 255.f * f, 0.f, 1.f);
    c.a = static_cast<std::uint8_t>(std::lround(255.f * a));
    return c;
}

float lifeLeft(float age, float life) {
    return life > 0 ? 1 - age / life : 0;
}

ui::Radii corners(float r) {
    return {r, r, r, r};
}

void caretRects(editor::State& st, ui::Rect box, std::vector<ui::Rect>& out) {
    collect(st, box, out, true);
}

void caretRectsByScan(editor::State& st, ui::Rect box, std::vector<ui::Rect>& out) {
    collect(st, box, out, false);
}

ui::Point caretOrigin(const editor::State& st, ui::Rect box) {
    return {box.x + st.TextX() - st.ScrollX(), box.y - static_cast<float>(st.ScrollY())};
}

ui::Rect effectClip(const editor::State& st, ui::Rect box) {
    const float left = st.TextX() - 2;
    return {box.x + left, box.y, box.w - left, box.h};
}

float elapsed(std::optional<ui::Time> last, ui::Time now) {
    if (!last) return 0;
    const float dt = std::chrono::duration<float>(now - *last).count();
    // The cap keeps sparks from leaping after a long pause between paints.
    return std::clamp(dt, 0.f, 0.05f);
}

void toContent(std::span<ui::Rect> rects, ui::Point origin) {
    for (ui::Rect& r : rects)
        r = r.translated({-origin.x, -origin.y});
}

void glow(ui::Painter& p, std::span<const ui::Rect> rects, ui::Color c) {
    for (const ui::Rect& r : rects) {
        p.shadow(r, corners(1), ui::Shadow{{}, 10, 2, scaleAlpha(c, 0.55f)});
        p.fill(r, c, corners(1));
    }
}

bool spark(CaretFx& fx, ui::Painter& p, std::span<const ui::Rect> rects, ui::Point origin,
           ui::Color c, const Unit& unit) {
    const float dt = elapsed(fx.last, p.now());
    // Ages and moves each spark while dropping the finished ones. The position uses the old speed,
    // then 20 pixels per second squared pulls the spark down.
    std::erase_if(fx.sparks, [dt](Spark& s) {
        s.age += dt;
        if (!(s.age < s.life)) return true;
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        s.vy += 20 * dt;
        return false;
    });
    // `rects` may be a view of fx.shown, as it is from drawCarets, so the converted copy needs a
    // buffer of its own.
    std::vector<ui::Rect>& content = fx.scratch;
    content.assign(rects.begin(), rects.end());
    toContent(content, origin);
    const bool changed = !sameRects(content, fx.seen);
    fx.seen.assign(content.begin(), content.end());
    // The first paint after a reset just records the carets, so gaining focus throws no sparks.
    // Later, one change anywhere gives each shown caret five.
    if (changed && fx.last) {
        for (const ui::Rect& r : content) {
            for (int i = 0; i < 5; ++i) {
                // Drawn in a fixed order (angle, speed, height, life), so a scripted `unit` gives
                // repeatable sparks.
                const auto r1 = static_cast<float>(unit()), r2 = static_cast<float>(unit());
                const auto r3 = static_cast<float>(unit()), r4 = static_cast<float>(unit());
                // Screen y grows downwards, so minus a quarter turn points up, with 0.7 radians of
                // spread to either side. With r1 and r2 at 0.5 a spark goes straight up at 50
                // pixels per second.
                const float theta = 1.4f * (r1 - 0.5f) - std::numbers::pi_v<float> / 2;
                const float speed = 30 + 40 * r2;
                fx.sparks.push_back({r.x + 1, r.y + r3 * r.h, std::cos(theta) * speed,
                                     std::sin(theta) * speed, 0, 0.4f + 0.4f * r4});
            }
        }
    }
    for (const Spark& s : fx.sparks) {
        const float t = lifeLeft(s.age, s.life);
        // The dot shrinks from 3.5 pixels across to 1.5 as it fades.
        const float d = 2 * t + 1.5f;
        p.fill({origin.x + s.x - d / 2, origin.y + s.y - d / 2, d, d}, scaleAlpha(c, t),
               corners(d / 2));
    }
    fillAll(p, rects, c);
    return !fx.sparks.empty();
}

bool smooth(CaretFx& fx, ui::Painter& p, std::span<const ui::Rect> rects, ui::Point origin,
            ui::Color c) {
    const ui::Time now = p.now();
    std::vector<ui::Rect>& target = fx.scratch;
    target.assign(rects.begin(), rects.end());
    toContent(target, origin);
    if (target.size() == fx.seen.size() && fx.last) {
        if (!sameRects(target, fx.seen)) {
            // Starts from where the carets were last drawn, not from their old target, so a move
            // during a glide does not jump.
            fx.from = fx.at;
            fx.moved = now;
        }
    } else {
        // Carets are paired by index, so with a new count, or on the first paint, they are placed
        // at once without a glide.
        fx.from.assign(target.begin(), target.end());
        fx.moved.reset();
    }
    fx.seen.assign(target.begin(), target.end());
    float progress = 1;
    if (fx.moved)
        progress =
            std::clamp(std::chrono::duration<float>(now - *fx.moved).count() / 0.12f, 0.f, 1.f);
    // Fast at first, then slowing. Halfway through the 0.12 seconds e is 0.875, so a caret going
    // from x 100 to 180 is already at 170.
    const float e = 1 - std::pow(1 - progress, 3.f);
    // A glide that started while the count changed has no start of its own.
    if (fx.from.size() != target.size()) fx.from.assign(target.begin(), target.end());
    fx.at.resize(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        const ui::Rect& to = target[i];
        const ui::Rect& from = fx.from[i];
        fx.at[i] = {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e, to.w, to.h};
        p.fill(fx.at[i].translated(origin), c, corners(1));
    }
    return progress < 1;
}

bool drawCarets(CaretFx& fx, ui::Painter& p, const ui::PaintArgs& args, editor::State& st,
                std::string_view style, ui::Color caret, const Unit& unit) {
    const CaretEffect effect = cursorStyle(style).draw;
    if (effect == CaretEffect::none || !st.Focused()) {
        // Forgets the old carets and time, so regained focus starts as a first paint.
        fx = {};
        return false;
    }
    std::vector<ui::Rect>& rects = fx.shown;
    caretRects(st, args.box, rects);
    const ui::Point origin = caretOrigin(st, args.box);
    p.pushClip(effectClip(st, args.box));
    bool more = false;
    switch (effect) {
        case CaretEffect::glow:
            glow(p, rects, caret);
            break;
        case CaretEffect::spark:
            more = spark(fx, p, rects, origin, caret, unit);
            break;
        case CaretEffect::smooth:
            more = smooth(fx, p, rects, origin, caret);
            break;
        case CaretEffect::none:
            break;
    }
    p.popClip();
    // Set after the effect has drawn, because spark and smooth read it as the time of the previous
    // paint.
    fx.last = p.now();
    if (more) args.requestFrame();
    return more;
}

}  // namespace tolva::app::effects
