// Shadows, strokes, polygons, gradients, rounded clips and layers, drawn and
// read back.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/gfx/gl_tests/gl_fixture.h"

namespace tolva::platform::gfx {
namespace {
using namespace gltest;
using ui::Point;

using GlEffectsTest = GlFixture;

void stroke(ui::DisplayList& list, std::initializer_list<Point> points, float width, Color c,
            bool closed = false) {
    ui::DrawPath& p = list.addPath(std::vector<Point>(points));
    p.width = width;
    p.closed = closed;
    p.color = c;
}

TEST_F(GlEffectsTest, ShadowsFadeOutwardFromTheirMovedAndSpreadBox) {
    // Blurred: full inside the moved box, half at its edge, gone a blur away.
    list_.add(ui::DrawShadow{{8, 8, 24, 24}, {}, {0, 20}, 8, 0, kRed});
    // Hard: a plain box grown by the spread.
    list_.add(ui::DrawShadow{{44, 4, 8, 8}, {}, {0, 0}, 0, 2, kGreen});
    draw();
    EXPECT_GE(pixel(20, 39).r, 253);        // centre of the moved box
    EXPECT_NEAR(pixel(20, 28).r, 127, 20);  // its top edge (y 28)
    EXPECT_LT(pixel(20, 20).r, pixel(20, 24).r);
    EXPECT_LT(pixel(20, 24).r, pixel(20, 28).r);
    EXPECT_EQ(pixel(20, 14), kBackground);  // more than a blur above
    EXPECT_EQ(pixel(42, 2), kGreen);
    EXPECT_EQ(pixel(53, 13), kGreen);
    EXPECT_EQ(pixel(41, 8), kBackground);
    EXPECT_EQ(pixel(54, 8), kBackground);
}

TEST_F(GlEffectsTest, AGlowSurroundsItsBoxEvenly) {
    list_.add(ui::DrawShadow{{30, 20, 4, 24}, {1, 1, 1, 1}, {}, 10, 2, Color::rgb(0xffffff, 140)});
    list_.add(ui::DrawRect{{30, 20, 4, 24}, {1, 1, 1, 1}, kRed});
    draw();
    EXPECT_EQ(pixel(31, 30), kRed);
    Color left = pixel(26, 30), right = pixel(37, 30);
    EXPECT_GT(left.g, 20);
    EXPECT_NEAR(left.g, right.g, 2);
    EXPECT_GT(pixel(28, 30).g, left.g);  // brighter near the box
    EXPECT_EQ(pixel(2, 30), kBackground);
}

TEST_F(GlEffectsTest, PolylinesStrokeTheirWidthWithRoundJoins) {
    stroke(list_, {{8, 10}, {48, 10}, {48, 50}}, 2, kRed);
    stroke(list_, {{8, 60}, {8, 60}}, 4, kGreen);  // a dot
    draw();
    EXPECT_EQ(pixel(20, 9), kRed);
    EXPECT_EQ(pixel(20, 10), kRed);
    EXPECT_EQ(pixel(20, 8), kBackground);
    EXPECT_EQ(pixel(20, 11), kBackground);
    EXPECT_EQ(pixel(47, 30), kRed);
    EXPECT_EQ(pixel(48, 30), kRed);
    EXPECT_EQ(pixel(46, 30), kBackground);
    EXPECT_EQ(pixel(48, 10), kRed);  // the joint
    EXPECT_EQ(pixel(8, 60), kGreen);
    EXPECT_EQ(pixel(8, 63), kBackground);
    EXPECT_EQ(renderer_->lastDrawCalls(), 1u);
}

TEST_F(GlEffectsTest, ConcavePolygonsFillOnlyTheirInside) {
    // An L: the notch at the top right stays empty.
    const Point l[] = {{8, 8}, {24, 8}, {24, 40}, {56, 40}, {56, 56}, {8, 56}};
    ui::DrawPath& p = list_.addPath(l);
    p.closed = true;
    p.color = kBlue;
    draw();
    EXPECT_EQ(pixel(16, 16), kBlue);
    EXPECT_EQ(pixel(50, 50), kBlue);
    EXPECT_EQ(pixel(40, 20), kBackground);
    EXPECT_EQ(pixel(8, 8), kBlue);
    EXPECT_EQ(pixel(7, 8), kBackground);
    EXPECT_EQ(pixel(30, 39), kBackground);
    EXPECT_EQ(pixel(30, 40), kBlue);
}

TEST_F(GlEffectsTest, TrianglesTakeTheirGradientAlongTheAngle) {
    resize(128, 64);
    const Point corners[3] = {{0, 0}, {128, 0}, {0, 128}};
    const ui::GradientStop stops[] = {
        {0, kRed}, {0.25f, kGreen}, {0.5f, kBlue}, {0.75f, kWhite}, {1, kRed}};
    list_.addTriangle(corners, 90, stops);  // left to right
    // Upwards, from transparent to opaque, over the right half.
    const Point up[3] = {{96, 63}, {127, 63}, {127, 32}};
    const ui::GradientStop fade[] = {{0, Color::rgb(0xffffff, 0)}, {1, kWhite}};
    list_.addTriangle(up, 0, fade);
    draw();
    // Pixel centres lie half a pixel past the stops.
    EXPECT_TRUE(near(pixel(0, 2), kRed, 8));
    EXPECT_TRUE(near(pixel(32, 2), kGreen, 8));
    EXPECT_TRUE(near(pixel(64, 2), kBlue, 8));
    EXPECT_TRUE(near(pixel(96, 2), kWhite, 8));
    EXPECT_TRUE(near(pixel(112, 2), Color::rgb(0xff7b7b), 8));  // white to red
    Color between = pixel(48, 2);                               // green to blue
    EXPECT_NEAR(between.g, 127, 6);
    EXPECT_NEAR(between.b, 127, 6);
    EXPECT_EQ(between.r, 0);
    EXPECT_GT(pixel(126, 33).r, 230);
    EXPECT_LT(pixel(126, 62).r, 16);
}

TEST_F(GlEffectsTest, RoundedClipsCutCornersAndNestWithRectangles) {
    list_.add(ui::PushClip{{8, 8, 48, 48}, {16, 16, 16, 16}, false});
    list_.add(ui::DrawRect{{0, 0, 64, 64}, {}, kRed});
    list_.add(ui::PushClip{{0, 0, 32, 64}, {}, false});
    list_.add(ui::DrawRect{{0, 0, 64, 64}, {}, kGreen});
    list_.add(ui::PopClip{});
    list_.add(ui::PushClip{{32, 32, 24, 24}, {12, 0, 0, 0}, false});
    list_.add(ui::DrawRect{{0, 0, 64, 64}, {}, kBlue});
    list_.add(ui::PopClip{});
    list_.add(ui::PopClip{});
    list_.add(ui::DrawRect{{60, 0, 4, 4}, {}, kWhite});  // after the clips
    draw();
    EXPECT_EQ(pixel(9, 9), kBackground);  // rounded away
    EXPECT_EQ(pixel(54, 9), kBackground);
    EXPECT_EQ(pixel(40, 9), kRed);
    EXPECT_EQ(pixel(12, 30), kGreen);  // the rectangle inside the rounded clip
    EXPECT_EQ(pixel(7, 30), kBackground);
    EXPECT_EQ(pixel(40, 40), kBlue);
    EXPECT_EQ(pixel(55, 55), kBackground) << "cut by the outer rounded clip";
    EXPECT_EQ(pixel(32, 32), kRed) << "cut by the inner one";
    EXPECT_EQ(pixel(50, 40), kBlue);
    EXPECT_EQ(pixel(62, 2), kWhite);
    Color arc = pixel(12, 12);
    EXPECT_GT(arc.g, 0);
    EXPECT_LT(arc.g, 255);
}

TEST_F(GlEffectsTest, EveryKindOfDrawingHonoursFourNestedRoundedClips) {
    // Each clip rounds another corner of the same box; flat and rounded
    // fills, glyphs and borders each draw with their own shaders.
    auto clipped = [&](auto&& content) {
        list_.clear();
        const ui::Radii corners[] = {{16, 0, 0, 0}, {0, 16, 0, 0}, {0, 0, 16, 0}, {0, 0, 0, 16}};
        for (const ui::Radii& r : corners)
            list_.add(ui::PushClip{{8, 8, 48, 48}, r, false});
        content();
        for (int i = 0; i < 4; ++i)
            list_.add(ui::PopClip{});
        draw();
    };
    auto fill = [&] { list_.add(ui::DrawRect{{0, 0, 64, 64}, {}, kRed}); };
    auto roundedFill = [&] { list_.add(ui::DrawRect{{0, 0, 64, 64}, {2, 2, 2, 2}, kRed}); };
    auto glyphs = [&] {
        for (int row = 1; row <= 8; ++row)
            text(0, float(row * 8), "aaaaaaaaaaaaa", kRed);
    };
    auto border = [&] { list_.add(uniformBorder({8, 8, 48, 48}, 20, kRed)); };
    const std::function<void()> contents[] = {fill, roundedFill, glyphs, border};
    for (std::size_t i = 0; i < std::size(contents); ++i) {
        SCOPED_TRACE(i);
        clipped(contents[i]);
        for (auto [x, y] : {std::pair{9, 9}, {54, 9}, {54, 54}, {9, 54}})
            EXPECT_EQ(pixel(x, y), kBackground) << x << "," << y;
        for (auto [x, y] : {std::pair{12, 30}, {32, 12}, {51, 30}, {32, 51}})
            EXPECT_EQ(pixel(x, y), kRed) << x << "," << y;
        EXPECT_EQ(pixel(7, 30), kBackground);
        Color arc = pixel(12, 12);
        EXPECT_GT(arc.r, 0);
        EXPECT_LT(arc.r, 255);
    }
}

TEST_F(GlEffectsTest, DrawingAwayFromARoundedClipsCornersIsAsUnclipped) {
    resize(128, 112);
    auto content = [&](bool clipped, bool intoCorner) {
        list_.clear();
        if (clipped) list_.add(ui::PushClip{{4, 4, 120, 104}, {20, 20, 20, 20}, false});
        list_.add(ui::DrawRect{{30, 30, 60, 40}, {6, 6, 6, 6}, Color::rgb(0x3080c0)});
        text(30, 90, "abcdefghijklm", kWhite);
        if (intoCorner) list_.add(ui::DrawRect{{4, 4, 12, 12}, {}, kRed});
        if (clipped) list_.add(ui::PopClip{});
        draw();
        return pixels(20, 20, 100, 100);
    };
    std::vector<Color> unclipped = content(false, false);
    EXPECT_EQ(content(true, false), unclipped);
    // A box into the corner makes the batch take the clip: the corner is cut,
    // the rest is as before.
    EXPECT_EQ(content(true, true), unclipped);
    EXPECT_EQ(pixel(5, 5), kBackground);
    EXPECT_EQ(pixel(14, 14), kRed);
}

TEST_F(GlEffectsTest, OpacityGroupsComposeTheirContentOnce) {
    list_.add(ui::DrawRect{{0, 0, 64, 64}, {}, kWhite});
    list_.addLayer(0.5f, {}, {});
    list_.add(ui::DrawRect{{0, 0, 40, 20}, {}, kRed});
    list_.add(ui::DrawRect{{20, 0, 40, 20}, {}, kRed});  // overlaps the first
    list_.addLayer(0.5f, {}, {});
    list_.add(ui::DrawRect{{0, 40, 20, 20}, {}, Color::rgb(0x000000)});
    list_.add(ui::PopLayer{});
    list_.add(ui::PopLayer{});
    list_.addLayer(0, {}, {});  // invisible
    list_.add(ui::DrawRect{{40, 40, 20, 20}, {}, kBlue});
    list_.add(ui::PopLayer{});
    list_.addLayer(0.5f, {}, {});  // left open: composed at the end
    list_.add(ui::DrawRect{{44, 24, 8, 8}, {}, kBlue});
    draw();
    Color single = pixel(10, 10), both = pixel(30, 10);
    EXPECT_EQ(single, both);
    EXPECT_NEAR(single.g, 128, 2);
    EXPECT_EQ(single.r, 255);
    EXPECT_NEAR(pixel(10, 50).r, 191, 2);  // black at a quarter
    EXPECT_EQ(pixel(50, 50), kWhite);
    EXPECT_NEAR(pixel(48, 28).r, 128, 2);
    EXPECT_EQ(pixel(48, 28).b, 255);
}

TEST_F(GlEffectsTest, ALayerStartsEmptyWhereAnEarlierOneDrew) {
    // Both frames' layers use the same offscreen target; the second covers the
    // window but leaves a gap where the first drew.
    list_.addLayer(0.5f, {}, {});
    list_.add(ui::DrawRect{{20, 20, 8, 24}, {}, kRed});
    list_.add(ui::PopLayer{});
    draw();
    ASSERT_NEAR(pixel(24, 32).r, 128, 2);
    list_.clear();
    list_.addLayer(0.5f, {}, {});
    list_.add(ui::DrawRect{{0, 0, 64, 30}, {}, kGreen});
    list_.add(ui::DrawRect{{0, 34, 64, 30}, {}, kGreen});
    list_.add(ui::PopLayer{});
    draw();
    EXPECT_EQ(pixel(24, 32), kBackground);
    EXPECT_EQ(pixel(24, 22).r, 0);
    EXPECT_NEAR(pixel(24, 22).g, 128, 2);
}

TEST_F(GlEffectsTest, MasksFadeAGroupAcrossItsRectangle) {
    // The tab strip's edges: transparent at both ends, opaque between.
    const ui::MaskStop stops[] = {{0, 0}, {0.25f, 1}, {0.75f, 1}, {1, 0}};
    list_.addLayer(1, {0, 0, 64, 32}, stops);
    list_.add(ui::DrawRect{{0, 0, 64, 32}, {}, kWhite});
    list_.add(ui::PopLayer{});
    // A plain fade at half opacity.
    const ui::MaskStop ramp[] = {{0, 0}, {1, 1}};
    list_.addLayer(0.5f, {0, 40, 64, 24}, ramp);
    list_.add(ui::DrawRect{{0, 40, 64, 24}, {}, kRed});
    list_.add(ui::PopLayer{});
    draw();
    EXPECT_LE(pixel(0, 10).r, 10);
    EXPECT_NEAR(pixel(8, 10).r, 127, 10);
    EXPECT_EQ(pixel(32, 10), kWhite);
    EXPECT_NEAR(pixel(56, 10).r, 127, 10);
    EXPECT_LE(pixel(63, 10).r, 10);
    EXPECT_EQ(pixel(8, 10), pixel(8, 30)) << "the mask is horizontal only";
    EXPECT_EQ(pixel(32, 36), kBackground);
    EXPECT_NEAR(pixel(32, 50).r, 64, 4);
    EXPECT_NEAR(pixel(63, 50).r, 127, 4);
}

}  // namespace
}  // namespace tolva::platform::gfx
