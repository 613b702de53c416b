/*
 * Checks the rampage effect at two levels. The first cases edit or move carets in a focused editor
 * and count the particles and trails that the next paint leaves; the last two call burst, advance
 * and drawTrails directly, with known input, to check the formulas and the shapes drawn.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "app/ui/effects/fx_tests/effects_testing.h"

namespace tolva::app::effects {
namespace {

using testing::FxWindow;
using testing::kAccent;
using testing::kCaret;
using namespace std::chrono_literals;

// A focused editor in rampage mode that has painted once.
struct Rampage : FxWindow {
    // The base constructor painted in normal mode, which leaves the state reset. The frame here is
    // the first rampage paint: it records the buffer and carets without a burst, giving later
    // edits something to compare with. Style bar keeps the default spark effect away from the
    // shared random script.
    explicit Rampage(const std::string& text, std::vector<int64_t> heads = {0}) : FxWindow(text) {
        mode = "rampage";
        style = "bar";
        carets(heads);
        frame();
        step(10ms);
    }
    void expectFinite() const {
        for (const Particle& b : ramp.bits) {
            EXPECT_TRUE(testing::finite(b.x) && testing::finite(b.y));
            EXPECT_TRUE(testing::finite(b.vx) && testing::finite(b.vy));
        }
    }
};

TEST(Rampage, AnEditBurstsPerCaretAndADeletionHarder) {
    // An insertion gives 7 particles per caret and a deletion 16, so three carets give 21 and 48.
    // The net length decides: replacing four characters by one counts as a deletion, replacing one
    // by six does not.
    const struct {
        const char* what;
        std::vector<int64_t> anchors;
        std::vector<int64_t> heads;
        const char* typed;  // empty: Backspace
        std::size_t bits;
    } cases[] = {
        {"one keystroke, three carets", {2, 8, 14}, {2, 8, 14}, "x", 21},
        {"one deletion, three carets", {2, 8, 14}, {2, 8, 14}, "", 48},
        {"a selection replaced by shorter text", {0}, {4}, "x", 16},
        {"a paste longer than the selection", {0}, {1}, "pasted", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rampage w("abcde\nabcde\nabcde\n");
        std::vector<editor::Selection> sels;
        for (std::size_t i = 0; i < c.heads.size(); ++i)
            sels.push_back({c.anchors[i], c.heads[i]});
        w.st.SetSelections(sels);
        // Records the new selection before the edit, so that the next paint sees the edit alone.
        w.step(10ms);
        if (*c.typed)
            w.st.Insert(c.typed);
        else
            w.st.Run(editor::Command::backspace);
        w.step(10ms);
        EXPECT_EQ(w.ramp.bits.size(), c.bits);
        EXPECT_TRUE(w.rampageWants);
        w.expectFinite();
    }
}

TEST(Rampage, EnterBurstsAndDrawsATrailWhileAnArrowStepDrawsNothingAndEndATrail) {
    // Enter puts the caret on another line, which leaves a trail even for an edit. Right moves it
    // less than a caret height along the line, End far more.
    const struct {
        const char* what;
        ui::KeyCode key;
        std::size_t bits;
        std::size_t trails;
    } cases[] = {
        {"Enter", ui::keys::Enter, 7, 1},
        {"one step right", ui::keys::Right, 0, 0},
        {"End on a long line", ui::keys::End, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rampage w(std::string(60, 'x') + "\n");
        w.h.key(c.key);
        w.step(10ms);
        EXPECT_EQ(w.ramp.bits.size(), c.bits);
        EXPECT_EQ(w.ramp.trails.size(), c.trails);
    }
}

TEST(Rampage, AHeldDeletionKeepsAtMost600AndEverythingEndsWithNoFrames) {
    const std::string line = std::string(40, 'x') + "\n";
    // Offsets 40, 81 and 122 are the ends of the three lines. 30 deletions out of 40 characters
    // never reach a line start, so each caret stays on its line.
    Rampage w(line + line + line, {40, 81, 122});
    for (int i = 0; i < 30; ++i) {
        w.st.Run(editor::Command::backspace);
        w.step(10ms);
        EXPECT_LE(w.ramp.bits.size(), kMaxParticles);
        w.expectFinite();
    }
    // Each round adds 3 * 16 = 48, so the 13th passes the cap with 624. With the script at 0.5
    // each particle lives 0.6 seconds, longer than the 0.3 seconds of the loop, so the list ends
    // exactly full.
    EXPECT_EQ(w.ramp.bits.size(), kMaxParticles);
    for (int i = 0; i < 30; ++i)
        w.step(50ms);
    EXPECT_TRUE(w.ramp.bits.empty());
    EXPECT_TRUE(w.ramp.trails.empty());
    EXPECT_FALSE(w.rampageWants);
}

TEST(Rampage, NormalModeOrLostFocusClearsEverythingAtOnce) {
    for (bool blur : {false, true}) {
        SCOPED_TRACE(blur ? "focus lost" : "normal mode");
        Rampage w("abc\nabc\n", {1});
        w.st.Insert("y");
        w.step(10ms);
        ASSERT_FALSE(w.ramp.bits.empty());
        if (blur)
            w.blur();
        else
            w.mode = "normal";
        w.step(10ms);
        EXPECT_TRUE(w.ramp.bits.empty());
        EXPECT_FALSE(w.ramp.last);
        EXPECT_FALSE(w.rampageWants);
    }
}

TEST(Rampage, ACaretAddedOrRemovedOrAnotherBufferDrawsNoTrailAndNoBurst) {
    Rampage w("abc\nabc\nabc\n", {1});
    w.carets({1, 9});
    w.step(10ms);
    EXPECT_TRUE(w.ramp.trails.empty());
    w.carets({5});
    w.step(10ms);
    EXPECT_TRUE(w.ramp.trails.empty());
    w.st.Document = std::make_shared<editor::Buffer>("other text\nsecond line");
    // The caret count is one again, as in the last paint, so it is the buffer's identity that
    // keeps the two from being compared.
    w.carets({14});
    w.step(10ms);
    EXPECT_TRUE(w.ramp.trails.empty());
    EXPECT_TRUE(w.ramp.bits.empty());
}

TEST(Rampage, BurstFormulasColoursAndAngles) {
    RampageFx fx;
    // Five values for the five draws of a particle: angle, speed, life, size and colour, in that
    // order. Each particle therefore gets the same ones, and one more draw in burst would shift
    // them all.
    std::vector<double> script{0.25, 0.5, 0.75, 0.0, 0.5};
    std::size_t i = 0;
    const Unit unit = [&] { return script[i++ % script.size()]; };
    const ui::Rect caret{10, 20, 2, 16};
    burst(fx, std::span(&caret, 1), false, {kCaret, kAccent}, unit);
    ASSERT_EQ(fx.bits.size(), 7u);
    const Particle& b = fx.bits[0];
    // This is -3/4 pi, up and to the left, at a speed of 70 * (0.5 + 0.5) = 70.
    const float theta = (0.25f - 0.5f) * std::numbers::pi_v<float> - std::numbers::pi_v<float> / 2;
    EXPECT_FLOAT_EQ(b.x, 11);
    EXPECT_FLOAT_EQ(b.y, 28);
    EXPECT_FLOAT_EQ(b.vx, std::cos(theta) * 70);
    EXPECT_FLOAT_EQ(b.vy, std::sin(theta) * 70);
    EXPECT_FLOAT_EQ(b.life, 0.45f * (0.6f + 0.8f * 0.75f));
    EXPECT_FLOAT_EQ(b.size, 2.5f * 0.6f);
    EXPECT_EQ(b.c, mixToward(kCaret, kAccent, 0.5f));

    // Colour mixing rounds each channel.
    EXPECT_EQ(mixToward(ui::Color{0, 10, 255, 255}, ui::Color{255, 11, 0, 255}, 0.5f),
              (ui::Color{128, 11, 128, 255}));
    EXPECT_EQ(deleteColors()[0], ui::Color::rgb(0xff5e3a));
    EXPECT_EQ(deleteColors()[2], ui::Color::rgb(0xffd23f));

    // The gradient's angle: 0 pointing up, 90 right, 180 down.
    const struct {
        ui::Point tail, head;
        float angle;
    } angles[] = {{{0, 10}, {0, 0}, 0},
                  {{0, 0}, {10, 0}, 90},
                  {{0, 0}, {0, 10}, 180},
                  {{10, 0}, {0, 0}, -90}};
    for (const auto& a : angles)
        EXPECT_NEAR(trailAngle(a.tail, a.head), a.angle, 1e-4);

    // Advance: the fall comes before the move; a zero dt or life is harmless.
    fx.bits.resize(1);
    Particle p = fx.bits[0];
    advance(fx, 0.01f);
    // The fall adds 420 * 0.01 = 4.2 to the speed, and the move already uses the new speed.
    EXPECT_NEAR(fx.bits[0].vy, p.vy + 4.2f, 1e-4);
    EXPECT_NEAR(fx.bits[0].y, p.y + (p.vy + 4.2f) * 0.01f, 1e-4);
    advance(fx, 0);
    EXPECT_TRUE(testing::finite(fx.bits[0].x) && testing::finite(fx.bits[0].y));
    fx.bits[0].life = 0;
    fx.trails.push_back({{0, 0, 2, 16}, {0, 40, 2, 16}, 0});
    advance(fx, 0);
    EXPECT_TRUE(fx.bits.empty()) << "a particle of no life dies at once";
    advance(fx, 0.22f);
    EXPECT_TRUE(fx.trails.empty());
}

TEST(Rampage, ATrailIsATriangleWithAGradientAlongIt) {
    RampageFx fx;
    fx.trails.push_back({{0, 0, 2, 10}, {0, 40, 2, 10}, 0});
    ui::DisplayList list;
    ui::Painter p(list, 1, {});
    p.restart(1, {}, {0, 0, 800, 600});
    drawTrails(fx, p, {100, 100}, kCaret);
    ASSERT_EQ(list.ops().size(), 1u);
    const auto* t = std::get_if<ui::DrawTriangle>(&list.ops()[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->angle, 180) << "the caret went down";
    EXPECT_FLOAT_EQ(t->points[0].x, 101);
    EXPECT_FLOAT_EQ(t->points[0].y, 105);
    // The head is at (101, 145), 40 below the tail. Half the width is 0.3 * 10 = 3, so the corners
    // lie at x 98 and 104.
    EXPECT_FLOAT_EQ(std::abs(t->points[1].x - t->points[2].x), 6) << "0.6 h wide at the head";
    const auto stops = list.stopsOf(*t);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].color.a, 0);
    EXPECT_EQ(stops[1].color, scaleAlpha(kCaret, 0.8f));
    // At the end of its life the tail has reached the head: nothing drawn.
    fx.trails[0].age = 0.2199f;
    list.clear();
    p.restart(1, {}, {0, 0, 800, 600});
    drawTrails(fx, p, {100, 100}, kCaret);
    EXPECT_TRUE(list.ops().empty());
}

}  // namespace
}  // namespace tolva::app::effects
