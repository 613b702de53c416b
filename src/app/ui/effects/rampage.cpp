/*
 * Keeps and paints the particles and trails of the rampage effect. At each paint drawRampage ages
 * what is there, compares the buffer's version, its length and the carets with those stored at the
 * last paint, adds bursts and trails for the differences, stores the new values and then draws.
 * Positions stay in content coordinates and are shifted by the origin only when drawn. It asks for
 * another frame only while something is alive, so the animation stops by itself.
 */
#include "app/ui/effects/rampage.h"

#include <cmath>
#include <numbers>

namespace tolva::app::effects {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

constexpr std::array kFireColors{ui::Color::rgb(0xff5e3a), ui::Color::rgb(0xff9f1c),
                                 ui::Color::rgb(0xffd23f)};

ui::Point centre(const ui::Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

float draw(const Unit& unit) {
    return static_cast<float>(unit());
}

}  // namespace

std::span<const ui::Color, 3> deleteColors() {
    return kFireColors;
}

// r must lie in 0 to 1, or a channel could leave the byte range.
ui::Color mixToward(ui::Color a, ui::Color b, float r) {
    const auto ch = [r](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(
            std::lround(static_cast<float>(x) * (1 - r) + static_cast<float>(y) * r));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// The swapped arguments measure clockwise from straight up, as y grows downwards: a head 10 to the
// right gives atan2(10, 0), which is 90.
float trailAngle(ui::Point tail, ui::Point head) {
    return std::atan2(head.x - tail.x, tail.y - head.y) * 180 / kPi;
}

void burst(RampageFx& fx, std::span<const ui::Rect> carets, bool deleting, BurstColors colors,
           const Unit& unit) {
    const int count = deleting ? 16 : 7;
    for (const ui::Rect& r : carets) {
        const ui::Point c = centre(r);
        for (int i = 0; i < count; ++i) {
            Particle b;
            b.x = c.x;
            b.y = c.y;
            // A deletion throws particles all around. Otherwise the angle runs from -pi to 0,
            // which is the upper half because y grows downwards.
            const float theta =
                deleting ? 2 * kPi * draw(unit) : (draw(unit) - 0.5f) * kPi - kPi / 2;
            const float speed = (deleting ? 220.f : 70.f) * (draw(unit) + 0.5f);
            b.life = (deleting ? 0.6f : 0.45f) * (0.6f + 0.8f * draw(unit));
            b.size = (deleting ? 3.5f : 2.5f) * (0.6f + 0.8f * draw(unit));
            if (deleting) {
                // A draw of 0.5 gives 1.5 and so index 1. The clamp keeps a draw of 1 from
                // indexing past the three colours.
                const auto k = static_cast<std::size_t>(std::clamp(draw(unit) * 3, 0.f, 2.f));
                b.c = deleteColors()[k];
            } else {
                b.c = mixToward(colors.caret, colors.accent, draw(unit));
            }
            b.vx = std::cos(theta) * speed;
            b.vy = std::sin(theta) * speed;
            fx.bits.push_back(b);
        }
    }
    // Oldest first in the list: the cap drops from the front.
    if (fx.bits.size() > kMaxParticles)
        fx.bits.erase(fx.bits.begin(), fx.bits.begin() + static_cast<std::ptrdiff_t>(
                                                             fx.bits.size() - kMaxParticles));
}

void advance(RampageFx& fx, float dt) {
    std::erase_if(fx.bits, [dt](Particle& b) {
        b.age += dt;
        // Written as a negation so that a NaN age or life removes the particle as well.
        if (!(b.age < b.life)) return true;
        b.vy += 420 * dt;
        b.x += b.vx * dt;
        b.y += b.vy * dt;
        return false;
    });
    std::erase_if(fx.trails, [dt](Trail& t) {
        t.age += dt;
        return t.age >= kTrailLife;
    });
}

void drawBits(const RampageFx& fx, ui::Painter& p, ui::Point origin) {
    for (const Particle& b : fx.bits) {
        const float t = lifeLeft(b.age, b.life);
        const float d = b.size * (0.6f * t + 0.4f);
        p.fill({origin.x + b.x - d / 2, origin.y + b.y - d / 2, d, d}, scaleAlpha(b.c, t),
               corners(d / 2));
    }
}

void drawTrails(const RampageFx& fx, ui::Painter& p, ui::Point origin, ui::Color c) {
    for (const Trail& t : fx.trails) {
        const float prog = t.age / kTrailLife;
        // Squared, so the tail sets off slowly: at half its life it has covered a quarter of the
        // way.
        const float k = prog * prog;
        const ui::Point head = centre(t.to.translated(origin));
        const ui::Point start = centre(t.from.translated(origin));
        const ui::Point tail{start.x + (t.to.x - t.from.x) * k, start.y + (t.to.y - t.from.y) * k};
        const float d = std::hypot(head.x - tail.x, head.y - tail.y);
        // Also keeps the divisions by d below away from zero.
        if (d < 1) continue;
        const ui::Point n{(tail.y - head.y) / d, (head.x - tail.x) / d};
        const float half = 0.3f * t.to.h;
        const ui::Point points[3]{tail,
                                  {head.x + n.x * half, head.y + n.y * half},
                                  {head.x - n.x * half, head.y - n.y * half}};
        const ui::GradientStop stops[2]{{0, scaleAlpha(c, 0)},
                                        {1, scaleAlpha(c, (1 - prog) * 0.8f)}};
        p.triangle(points, trailAngle(tail, head), stops);
    }
}

bool drawRampage(RampageFx& fx, ui::Painter& p, const ui::PaintArgs& args, editor::State& st,
                 std::string_view mode, BurstColors colors, const Unit& unit) {
    // The reset empties last, so the first paint after a return records the buffer and carets
    // without a burst or trail.
    if (mode != "rampage" || !st.Focused() || !st.Document) {
        fx = {};
        return false;
    }
    const ui::Point origin = caretOrigin(st, args.box);
    std::vector<ui::Rect>& carets = fx.scratch;
    caretRects(st, args.box, carets);
    // In content coordinates a scroll leaves the carets where they were, so it is not taken for a
    // jump.
    toContent(carets, origin);
    const std::shared_ptr<editor::Buffer>& buf = st.Document;
    const std::uint64_t version = buf->Version();
    const std::int64_t length = buf->Len();
    // Runs before the burst, so new particles are first drawn at age 0.
    if (fx.last) advance(fx, elapsed(fx.last, p.now()));
    // An expired pointer locks to null, which cannot equal buf, as a null document has returned
    // above.
    if (fx.last && fx.buf.lock() == buf) {
        const bool edited = version != fx.version;
        if (edited) burst(fx, carets, length < fx.length, colors, unit);
        if (carets.size() == fx.carets.size()) {
            for (std::size_t i = 0; i < carets.size(); ++i) {
                const ui::Rect& was = fx.carets[i];
                const ui::Rect& now = carets[i];
                const bool otherLine = now.y != was.y;
                // An edit that moves a caret along its line leaves no trail, however long the
                // text. Without an edit the move must be wider than the caret is high.
                const bool jumped = !edited && std::abs(now.x - was.x) > now.h;
                if (otherLine || jumped) fx.trails.push_back({was, now, 0});
            }
        }
    }
    fx.buf = buf;
    fx.version = version;
    fx.length = length;
    fx.carets.assign(carets.begin(), carets.end());
    // Stored before the early return, since the next paint compares with these values even when
    // nothing is alive now.
    fx.last = p.now();
    if (fx.bits.empty() && fx.trails.empty()) return false;
    p.pushClip(effectClip(st, args.box));
    drawTrails(fx, p, origin, colors.caret);
    drawBits(fx, p, origin);
    p.popClip();
    args.requestFrame();
    return true;
}

}  // namespace tolva::app::effects
