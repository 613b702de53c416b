/*
 * Draws small display lists through the renderer and compares the pixels read back with worked-out
 * colours. Each test fills the list, calls draw and then reads; a second frame within a test
 * clears the list first, or the earlier commands would be drawn again. Coordinates count from the
 * top left, and a box covers its left and top edge pixels but not those at x + width or y +
 * height. Draw call counts show how the commands were batched.
 */
#include "platform/gfx/gl_renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/gl_tests/gl_fixture.h"

namespace tolva::platform::gfx {
namespace {
using namespace gltest;

using GlRendererTest = GlFixture;

// The box covers columns 10 to 29 and rows 10 to 21, so the checks sit on its first and last
// pixels and one step beyond.
TEST_F(GlRendererTest, SolidFillCoversExactlyItsPixels) {
    list_.add(ui::DrawRect{{10, 10, 20, 12}, {}, kRed});
    draw();
    EXPECT_EQ(pixel(10, 10), kRed);
    EXPECT_EQ(pixel(29, 21), kRed);
    EXPECT_EQ(pixel(9, 10), kBackground);
    EXPECT_EQ(pixel(30, 21), kBackground);
    EXPECT_EQ(pixel(29, 22), kBackground);
    EXPECT_EQ(renderer_->lastDrawCalls(), 1u);
}

TEST_F(GlRendererTest, TranslucentFillBlendsOverWhatIsBelow) {
    list_.add(ui::DrawRect{{0, 0, 32, 32}, {}, kWhite});
    list_.add(ui::DrawRect{{0, 0, 32, 32}, {}, Color::rgb(0x000000, 128)});
    draw();
    Color c = pixel(16, 16);
    // Black at alpha 128 leaves 255 × (1 − 128/255) = 127 of the white, while the frame itself
    // stays opaque.
    EXPECT_NEAR(c.r, 127, 2);
    EXPECT_EQ(c.a, 255);
}

TEST_F(GlRendererTest, RoundedCornersAreCutAndAntialiased) {
    // The third radius belongs to the bottom right corner, here left square. Pixel (3, 3) has its
    // centre about 12.02 from the arc's centre at (12, 12), almost exactly the radius, hence the
    // partial coverage checked below.
    list_.add(ui::DrawRect{{0, 0, 40, 40}, {12, 12, 0, 12}, kRed});
    draw();
    EXPECT_EQ(pixel(0, 0), kBackground);  // cut top-left corner
    EXPECT_EQ(pixel(39, 39), kRed);       // square bottom-right corner
    EXPECT_EQ(pixel(20, 0), kRed);        // straight edge
    EXPECT_EQ(pixel(0, 20), kRed);
    // On the arc the coverage is partial.
    Color arc = pixel(3, 3);
    EXPECT_GT(arc.r, 0);
    EXPECT_LT(arc.r, 255);
}

TEST_F(GlRendererTest, BorderSidesTakeTheirColoursAroundATransparentInside) {
    ui::DrawBorder b;
    b.rect = {8, 8, 40, 40};
    b.widths = {4, 4, 4, 4};
    // Colours run top, right, bottom, left. The widths lie inside the box: it spans 8 to 47, so
    // the left side takes columns 8 to 11 and column 12 is already empty.
    b.colors[0] = kRed;
    b.colors[1] = kGreen;
    b.colors[2] = kBlue;
    b.colors[3] = kWhite;
    list_.add(b);
    draw();
    EXPECT_EQ(pixel(28, 9), kRed);
    EXPECT_EQ(pixel(46, 28), kGreen);
    EXPECT_EQ(pixel(28, 46), kBlue);
    EXPECT_EQ(pixel(9, 28), kWhite);
    EXPECT_EQ(pixel(28, 28), kBackground);
    EXPECT_EQ(pixel(12, 28), kBackground);  // just inside the left side
    EXPECT_EQ(pixel(7, 28), kBackground);   // just outside
}

TEST_F(GlRendererTest, ClipsCutDrawingUntilTheyArePopped) {
    list_.add(ui::PushClip{{0, 0, 20, 20}, {}, false});
    list_.add(ui::DrawRect{{10, 10, 30, 30}, {}, kRed});
    list_.add(ui::PopClip{});
    // With the last member true the clip cuts columns but not rows: its box starts at row 40, yet
    // pixel (45, 5) must come out green.
    list_.add(ui::PushClip{{40, 40, 10, 10}, {}, true});
    list_.add(ui::DrawRect{{30, 0, 30, 30}, {}, kGreen});  // only columns 40..49
    list_.add(ui::PopClip{});
    list_.add(ui::PopClip{});  // unbalanced: ignored
    list_.add(ui::DrawRect{{0, 50, 10, 10}, {}, kBlue});
    list_.add(ui::PushClip{{0, 0, 1, 1}, {}, false});  // left open: harmless
    draw();
    EXPECT_EQ(pixel(15, 15), kRed);
    EXPECT_EQ(pixel(25, 15), kBackground);
    EXPECT_EQ(pixel(15, 25), kBackground);
    EXPECT_EQ(pixel(35, 5), kBackground);
    EXPECT_EQ(pixel(45, 5), kGreen);
    EXPECT_EQ(pixel(55, 5), kBackground);
    EXPECT_EQ(pixel(5, 55), kBlue);
}

TEST_F(GlRendererTest, GlyphsDrawInTheirColourAndNewGlyphsReachTheTexture) {
    text(10, 20, "ab", kGreen);
    draw();
    // The fake glyph is a 5 × 8 box standing on the baseline.
    EXPECT_EQ(pixel(10, 12), kGreen);
    // Two glyphs of 5 × 8 from x 10 on baseline 20 fill columns 10 to 19 and rows 12 to 19.
    EXPECT_EQ(pixel(19, 19), kGreen);
    EXPECT_EQ(pixel(10, 11), kBackground);
    EXPECT_EQ(pixel(10, 20), kBackground);
    EXPECT_EQ(pixel(20, 15), kBackground);

    // A later frame with new glyphs uploads only the changed rows; old and new
    // glyphs both draw.
    list_.clear();
    text(10, 20, "ab", kRed);
    list_.add(ui::DrawText{});  // no layout: nothing
    // Eight glyphs, 8 × 5 = 40 wide, end at column 49.
    textAt(10, 40, layoutOf("cdefghij", 5, 8), kBlue);
    draw();
    EXPECT_EQ(pixel(12, 15), kRed);
    EXPECT_EQ(pixel(10, 32), kBlue);
    EXPECT_EQ(pixel(49, 39), kBlue);
    EXPECT_EQ(pixel(50, 39), kBackground);
}

TEST_F(GlRendererTest, ImagesDrawScaledWithRoundedCornersAndOpacity) {
    // Texels run row by row from the top: red, green, then blue, white. The checks stay near the
    // outer corners, where neighbouring texels do not mix in.
    Image image{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
    images_[7] = image;
    list_.add(ui::DrawImage{{0, 0, 40, 40}, {}, 7, 1});
    list_.add(ui::DrawImage{{44, 0, 20, 20}, {10, 10, 10, 10}, 7, 0.5f});
    draw();
    EXPECT_EQ(pixel(2, 2), kRed);
    EXPECT_EQ(pixel(37, 2), kGreen);
    EXPECT_EQ(pixel(2, 37), kBlue);
    EXPECT_EQ(pixel(37, 37), kWhite);
    EXPECT_EQ(pixel(44, 0), kBackground);  // rounded away
    Color half = pixel(48, 4);
    // Red at opacity 0.5 over black gives about 127.
    EXPECT_NEAR(half.r, 127, 3);
    EXPECT_EQ(half.g, 0);
}

TEST_F(GlRendererTest, AMissingImageDrawsNothingButTheRestOfTheFrameDraws) {
    // No image has id 99, so the fixture's lookup returns null for it.
    list_.add(ui::DrawImage{{0, 0, 20, 20}, {}, 99, 1});
    list_.add(ui::DrawRect{{30, 0, 10, 10}, {}, kRed});
    draw();
    EXPECT_EQ(pixel(10, 10), kBackground);
    EXPECT_EQ(pixel(35, 5), kRed);
}

// Small fills, glyphs and borders must go out in one batch even when they alternate in the list; a
// split by kind would raise the count.
TEST_F(GlRendererTest, FillsTextAndBordersShareOneDraw) {
    list_.add(ui::DrawRect{{0, 0, 64, 64}, {4, 4, 4, 4}, kWhite});
    text(4, 20, "hello", kBlue);
    list_.add(uniformBorder({0, 30, 20, 20}, 1, kRed));
    text(4, 60, "world", kBlue);
    draw();
    EXPECT_EQ(renderer_->lastDrawCalls(), 1u);
}

TEST_F(GlRendererTest, LargeFillsAndTextDrawWithShadersOfTheirOwn) {
    resize(400, 300);
    // The right edge falls at 20 + 300.5 = 320.5, so column 320 is half covered and reads near
    // 128.
    list_.add(ui::DrawRect{{20, 20, 300.5f, 200}, {24, 24, 24, 24}, kWhite});
    list_.add(ui::PushClip{{20, 258, 160, 14}, {7, 7, 7, 7}, false});
    // 5 × 8 glyphs from x = 10 to 370, standing on y = 270: cut by the rounded
    // clip at x = 20 and 180.
    text(10, 270, std::string(72, 'g'), kGreen);
    list_.add(ui::PopClip{});
    draw();
    EXPECT_EQ(renderer_->lastDrawCalls(), 2u) << "one for the fill, one for the glyphs";
    EXPECT_EQ(pixel(100, 100), kWhite);
    EXPECT_EQ(pixel(20, 100), kWhite);
    EXPECT_EQ(pixel(21, 21), kBackground) << "the rounded corner";
    Color edge = pixel(320, 100);
    EXPECT_GT(edge.r, 100) << "half a pixel covered";
    EXPECT_LT(edge.r, 160);
    EXPECT_EQ(pixel(321, 100), kBackground);
    EXPECT_EQ(pixel(100, 266), kGreen);
    EXPECT_EQ(pixel(19, 266), kBackground) << "clipped";
    EXPECT_EQ(pixel(181, 266), kBackground) << "clipped";
    // The glyphs reach down to row 269, so it is the clip's radius of 7 that empties this pixel.
    EXPECT_EQ(pixel(20, 269), kBackground) << "the clip's rounded corner";
}

// Draws the same boxes twice, the second time behind a small rounded box that changes the batch,
// and compares the two frames pixel by pixel.
TEST_F(GlRendererTest, FlatBoxesHaveTheSamePixelsAsFilledOnes) {
    // Alone, square boxes on whole pixels draw flat; after a small rounded box
    // they join the fill shader's batch. Both must agree.
    resize(160, 160);
    const ui::DrawRect boxes[] = {
        {{10, 10, 100, 80}, {}, Color::rgb(0x3080c0)},
        {{40, 30, 90, 80}, {}, Color::rgb(0xff8000, 100)},  // translucent over the first
    };
    // The rounded box starts at 150, outside the compared 140 × 140 area, so it affects the
    // batching but not the comparison.
    constexpr int kSide = 140;
    auto frame = [&](bool viaFill) {
        list_.clear();
        if (viaFill) list_.add(ui::DrawRect{{150, 150, 6, 6}, {2, 2, 2, 2}, kRed});
        for (const ui::DrawRect& b : boxes)
            list_.add(b);
        draw(kWhite);
        EXPECT_EQ(renderer_->lastDrawCalls(), 1u);
        return pixels(0, 0, kSide, kSide);
    };
    std::vector<Color> flat = frame(false);
    std::vector<Color> filled = frame(true);
    ASSERT_EQ(flat.size(), filled.size());
    int differing = 0;
    // One step per channel is allowed for rounding between the two ways of drawing.
    for (std::size_t i = 0; i < flat.size(); ++i)
        if (!near(flat[i], filled[i], 1)) ++differing;
    EXPECT_EQ(differing, 0);
    // Pixels are stored row by row from the top, so (x, y) lies at y × 140 + x.
    auto at = [&](int x, int y) { return flat[std::size_t(y * kSide + x)]; };
    EXPECT_EQ(at(20, 20), Color::rgb(0x3080c0));
    EXPECT_EQ(at(9, 20), kWhite) << "just outside the first box";
    EXPECT_EQ(at(10, 10), Color::rgb(0x3080c0)) << "its corner pixel";
    // The second box spans columns 40 to 129 and rows 30 to 109.
    EXPECT_EQ(at(129, 109).a, 255);
    EXPECT_NE(at(129, 109), kWhite) << "the second box's last pixel";
    EXPECT_EQ(at(130, 109), kWhite);
}

// Alternates opaque square boxes with translucent rounded ones. Blending left on or off by the box
// before would show in the mixed colours, and the count of 4 expects the boxes to be drawn one by
// one.
TEST_F(GlRendererTest, OpaqueFlatBoxesReplaceWhatIsBelowAndBlendingReturnsAfter) {
    resize(256, 192);
    list_.add(ui::DrawRect{{0, 0, 256, 192}, {}, kBlue});  // opaque
    list_.add(ui::DrawRect{{20, 20, 100, 60}, {8, 8, 8, 8}, Color::rgb(0xff0000, 128)});
    list_.add(ui::DrawRect{{60, 40, 190, 140}, {}, kGreen});  // opaque
    list_.add(ui::DrawRect{{0, 150, 256, 42}, {4, 4, 4, 4}, Color::rgb(0xffffff, 128)});
    draw();
    EXPECT_EQ(renderer_->lastDrawCalls(), 4u);
    EXPECT_EQ(pixel(5, 5), kBlue);
    Color redOverBlue = pixel(40, 30);
    // Red at alpha 128 over blue: 128 red, and 255 − 128 = 127 of the blue remains.
    EXPECT_NEAR(redOverBlue.r, 128, 2);
    EXPECT_NEAR(redOverBlue.b, 127, 2);
    EXPECT_EQ(pixel(80, 60), kGreen) << "the opaque box covers the translucent one";
    // Row 170 lies in both the green box, which ends at row 179, and the white one; at x 30 there
    // is no green, so white mixes with blue there.
    Color whiteOverGreen = pixel(100, 170);
    EXPECT_NEAR(whiteOverGreen.r, 128, 2);
    EXPECT_EQ(whiteOverGreen.g, 255);
    Color whiteOverBlue = pixel(30, 170);
    EXPECT_NEAR(whiteOverBlue.g, 128, 2);
    EXPECT_EQ(whiteOverBlue.b, 255);
}

}  // namespace
}  // namespace tolva::platform::gfx
