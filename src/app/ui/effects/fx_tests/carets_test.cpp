/*
 * Paints a real editor through the shared test window and checks what each caret style leaves
 * behind: the draw ops in the display list, the remembered CaretFx state and whether another frame
 * was asked for. Several cases settle first, so that effects from the opening paints are gone,
 * then change the carets or the scroll and paint again to see what that one change caused. Another
 * compares the caret search with a plain scan over random selections.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <random>

#include "app/ui/effects/fx_tests/effects_testing.h"
#include "base/random_testing.h"

namespace tolva::app::effects {
namespace {

using testing::FxWindow;
using testing::kCaret;
using namespace std::chrono_literals;

std::string lines(int n, int width = 10) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::string(width, 'a') + "\n";
    return s;
}

TEST(CaretStyles, EachNameGivesItsShapeAndEffectAndAnUnknownOneActsAsBar) {
    using editor::CursorShape;
    const struct {
        const char* name;
        CursorShape shape;
        CaretEffect draw;
    } cases[] = {
        {"bar", CursorShape::bar, CaretEffect::none},
        {"block", CursorShape::block, CaretEffect::none},
        {"underline", CursorShape::underline, CaretEffect::none},
        {"glow", CursorShape::none, CaretEffect::glow},
        {"spark", CursorShape::none, CaretEffect::spark},
        {"smooth", CursorShape::none, CaretEffect::smooth},
        {"", CursorShape::bar, CaretEffect::none},
        {"Bar", CursorShape::bar, CaretEffect::none},
        {"sprak", CursorShape::bar, CaretEffect::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cursorStyle(c.name).shape, c.shape) << c.name;
        EXPECT_EQ(cursorStyle(c.name).draw, c.draw) << c.name;
    }
}

TEST(CaretEffects, GlowDrawsAHaloThenTheCaretAndAsksForNoFrame) {
    FxWindow w("hello");
    w.style = "glow";
    w.frame();
    std::vector<ui::DrawShadow> shadows;
    for (const ui::DrawOp& op : w.h.displayList().ops())
        if (const auto* s = std::get_if<ui::DrawShadow>(&op)) shadows.push_back(*s);
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_EQ(shadows[0].blur, 10);
    EXPECT_EQ(shadows[0].spread, 2);
    EXPECT_EQ(shadows[0].color, scaleAlpha(kCaret, 0.55f));
    // 255 * 0.55 is 140.25, which ends as 140.
    EXPECT_EQ(shadows[0].color.a, 140);
    EXPECT_EQ(w.caretFills().size(), 1u);
    EXPECT_FALSE(w.caretsWant);
}

TEST(CaretEffects, LostFocusShowsNoCaretAndRegainedFocusStartsAfresh) {
    for (const char* style : {"glow", "spark", "smooth"}) {
        SCOPED_TRACE(style);
        FxWindow w("hello world");
        w.style = style;
        w.frame();
        EXPECT_EQ(w.caretFills().size(), 1u);
        w.blur();
        EXPECT_TRUE(w.caretFills().empty());
        // An empty last marks the state as new, so the next focused paint has no earlier carets to
        // compare with and starts neither sparks nor a glide.
        EXPECT_FALSE(w.caret.last);
        w.carets({6});
        w.focus();
        EXPECT_TRUE(w.caret.sparks.empty());
        EXPECT_FALSE(w.caret.moved) << "no glide on the first frame";
        EXPECT_EQ(w.caretFills().size(), 1u);
    }
}

TEST(CaretEffects, ScrollingEmitsNoSparksAndStartsNoGlide) {
    for (const char* style : {"spark", "smooth"}) {
        SCOPED_TRACE(style);
        FxWindow w(lines(300));
        w.style = style;
        w.carets({55});
        w.frame();
        w.settle();
        const float before = w.rects().at(0).y;
        const auto moved = w.caret.moved;
        // Only the scroll changes, not the selection. The caret's rectangle moves on screen while
        // its content coordinates stay the same, so the effects must not take it for a movement.
        w.st.SetScrollY(30);
        w.frame();
        ASSERT_EQ(w.rects().size(), 1u);
        EXPECT_NE(w.rects()[0].y, before);
        EXPECT_TRUE(w.caret.sparks.empty());
        EXPECT_EQ(w.caret.moved, moved) << "no glide starts";
        EXPECT_FALSE(w.caretsWant);
    }
}

TEST(CaretEffects, AddingACaretMakesSmoothJumpAndSparkEmitForEveryCaret) {
    FxWindow w(lines(10));
    w.style = "spark";
    w.carets({3});
    w.frame();
    w.settle();
    w.carets({3, 14});
    w.frame();
    // Five sparks for each of the two carets, though the one at offset 3 did not move.
    EXPECT_EQ(w.caret.sparks.size(), 10u);

    FxWindow s(lines(10));
    s.style = "smooth";
    s.carets({3});
    s.frame();
    s.carets({3, 14});
    s.frame();
    EXPECT_FALSE(s.caret.moved);
    EXPECT_FALSE(s.caretsWant);
    const auto fills = s.caretFills();
    const auto rects = s.rects();
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[1].y, rects[1].y) << "the new caret is drawn where it is";
}

TEST(CaretEffects, ACaretUnderTheGutterIsNotDrawn) {
    FxWindow w(std::string(400, 'x'));
    w.style = "glow";
    w.carets({0, 400});
    w.frame();
    w.frame();
    // Guards the setup: unless the view has scrolled sideways, the caret at offset 0 would not be
    // hidden and the counts below would prove nothing.
    ASSERT_GT(w.st.ScrollX(), 0) << "the editor scrolled to the primary caret";
    EXPECT_EQ(w.rects().size(), 1u);
    EXPECT_EQ(w.caretFills().size(), 1u);
}

TEST(CaretEffects, OnlyTheCaretsOnTheShownLinesAreDrawn) {
    FxWindow w(lines(400));
    w.style = "glow";
    std::vector<int64_t> heads{11 * 1, 11 * 2};
    for (int i = 0; i < 18; ++i)
        heads.push_back(11 * (300 + i));
    w.carets(heads);
    w.st.SetScrollY(0);
    w.frame();
    // Set again because a paint after a selection change can scroll to the caret, as the gutter
    // case shows.
    w.st.SetScrollY(0);
    w.frame();
    EXPECT_EQ(w.rects().size(), 2u);
    EXPECT_EQ(w.caretFills().size(), 2u);
}

TEST(CaretEffects, TheSearchFindsWhatAScanOfEverySelectionFinds) {
    for (uint64_t seed : tolva::testing::seeds(41, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 gen(static_cast<uint32_t>(seed));
        FxWindow w(lines(500, 20));
        const int64_t len = w.st.Document->Len();
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE(round);
            const int n = std::uniform_int_distribution<int>(1, 60)(gen);
            std::vector<editor::Selection> sels;
            for (int i = 0; i < n; ++i) {
                const int64_t a = std::uniform_int_distribution<int64_t>(0, len)(gen);
                // The head lies within 40 characters of the anchor on either side, so a selection
                // may run backwards or cross line ends. Clamping keeps it inside the text.
                const int64_t b = std::clamp<int64_t>(
                    a + std::uniform_int_distribution<int64_t>(-40, 40)(gen), 0, len);
                sels.push_back({a, b});
            }
            w.st.SetSelections(sels);
            w.frame();
            // Scrolled only after a frame has taken in the new selections, then painted again, so
            // that the box and the scroll are those of the latest paint when both searches run.
            w.st.SetScrollY(std::uniform_real_distribution<double>(0, 5000)(gen));
            w.frame();
            std::vector<ui::Rect> found, scanned;
            caretRects(w.st, w.box, found);
            caretRectsByScan(w.st, w.box, scanned);
            // Stops on a size mismatch because the loop indexes both lists; the order must agree
            // too.
            ASSERT_EQ(found.size(), scanned.size());
            for (std::size_t i = 0; i < found.size(); ++i) {
                EXPECT_EQ(found[i].x, scanned[i].x);
                EXPECT_EQ(found[i].y, scanned[i].y);
            }
        }
    }
}

TEST(CaretEffects, SparksFollowTheirFormulas) {
    FxWindow w("hello world");
    w.style = "spark";
    w.script = {0.25, 0.5, 0.75, 0.0};
    w.carets({0});
    w.frame();
    w.settle();
    // Rewinds the script so that the first new spark takes 0.25 as its first draw, whatever the
    // opening paints used up.
    w.drawn = 0;
    w.carets({6});
    w.step(10ms);
    ASSERT_EQ(w.caret.sparks.size(), 5u);
    const ui::Rect r = w.caret.seen.at(0);
    // 1.4 * -0.25 - pi / 2 is about -1.92 radians. As y grows downwards, the spark leaves upwards
    // and slightly to the left.
    const float theta = 1.4f * (0.25f - 0.5f) - std::numbers::pi_v<float> / 2;
    const Spark s = w.caret.sparks[0];
    EXPECT_FLOAT_EQ(s.x, r.x + 1);
    EXPECT_FLOAT_EQ(s.y, r.y + 0.75f * r.h);
    EXPECT_FLOAT_EQ(s.vx, std::cos(theta) * 50);
    EXPECT_FLOAT_EQ(s.vy, std::sin(theta) * 50);
    EXPECT_FLOAT_EQ(s.life, 0.4f);
    EXPECT_TRUE(w.caretsWant);
    w.step(20ms);
    const Spark t = w.caret.sparks[0];
    EXPECT_NEAR(t.age, 0.02f, 1e-6);
    EXPECT_NEAR(t.x, s.x + s.vx * 0.02f, 1e-4);
    // The move uses the speed from before the fall: falling first would add 20 * 0.02 * 0.02 =
    // 0.008 pixels, well outside the tolerance. Rampage particles do it the other way round.
    EXPECT_NEAR(t.y, s.y + s.vy * 0.02f, 1e-4);
    EXPECT_NEAR(t.vy, s.vy + 20 * 0.02f, 1e-4);
    // Drawn as discs of diameter 2t + 1.5 at alpha scaled by t.
    const float life = 1 - t.age / t.life;
    const float d = 2 * life + 1.5f;
    const ui::Point origin = caretOrigin(w.st, w.box);
    // The painter snaps rectangles to whole device pixels.
    const float left = origin.x + t.x - d / 2, top = origin.y + t.y - d / 2;
    const ui::Rect snapped{std::round(left), std::round(top),
                           std::round(left + d) - std::round(left),
                           std::round(top + d) - std::round(top)};
    bool drawn = false;
    for (const ui::DrawOp& op : w.h.displayList().ops())
        if (const auto* f = std::get_if<ui::DrawRect>(&op))
            drawn |= f->rect.x == snapped.x && f->rect.y == snapped.y && f->rect.w == snapped.w &&
                     f->color == scaleAlpha(kCaret, life) && f->radii.topLeft > 0;
    EXPECT_TRUE(drawn);
    for (int i = 0; i < 40; ++i)
        w.step(50ms);
    EXPECT_TRUE(w.caret.sparks.empty());
    EXPECT_FALSE(w.caretsWant) << "no frames once the sparks have died";
}

TEST(CaretEffects, SmoothGlidesIn120MillisecondsAndAnInterruptedGlideContinues) {
    FxWindow w("hello world and more");
    w.style = "smooth";
    w.carets({0});
    w.frame();
    w.settle();
    const ui::Rect start = w.caret.at.at(0);
    w.carets({10});
    w.frame();
    const ui::Rect target = w.caret.seen.at(0);
    ASSERT_NE(start.x, target.x);
    // The steps add up to 0, 60 and 120 ms into the glide. Halfway gives 1 - (1 - 0.5)^3 = 0.875,
    // a cubic ease-out, and at 120 ms the caret has arrived and needs no more frames.
    const struct {
        std::chrono::milliseconds step;
        float eased;
        bool more;
    } steps[] = {{0ms, 0, true}, {60ms, 0.875f, true}, {60ms, 1, false}};
    for (const auto& s : steps) {
        w.step(s.step);
        EXPECT_NEAR(w.caret.at[0].x, start.x + (target.x - start.x) * s.eased, 1e-3);
        EXPECT_EQ(w.caretsWant, s.more);
    }
    // A move mid-glide starts from where the caret was drawn.
    w.carets({0});
    w.frame();
    w.step(60ms);
    const ui::Rect mid = w.caret.at.at(0);
    ASSERT_GT(mid.x, start.x);
    ASSERT_LT(mid.x, target.x);
    w.carets({5});
    w.frame();
    // The new glide starts at the drawn position and not at the old target, or the caret would
    // visibly jump.
    EXPECT_EQ(w.caret.from.at(0).x, mid.x);
    EXPECT_NEAR(w.caret.at[0].x, mid.x, 1e-3);
}

TEST(CaretEffects, AnIdleEditorAsksForNoFrameUnderEveryStyle) {
    for (const char* style : {"bar", "block", "underline", "glow", "spark", "smooth"}) {
        SCOPED_TRACE(style);
        FxWindow w("hello world");
        w.style = style;
        w.carets({3});
        w.step(10ms);
        w.carets({8});
        w.step(10ms);
        // 1.5 seconds without a change, longer than the 0.4 second spark and the 120 ms glide
        // checked above.
        for (int i = 0; i < 30; ++i)
            w.step(50ms);
        EXPECT_FALSE(w.caretsWant);
    }
}

}  // namespace
}  // namespace tolva::app::effects
