#include "platform/text/color_glyph.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/text/harfbuzz_text_system.h"

namespace tolva::platform::text {
namespace {

TEST(ResampleBgra, AveragesAreasAndSwapsToRgba) {
    // Two rows of two BGRA pixels, the second row padded to a pitch of 12.
    const std::vector<uint8_t> source = {
        10, 20,  30,  40,  50,  60,  70,  80,  0, 0, 0, 0,  //
        90, 100, 110, 120, 130, 140, 150, 160, 0, 0, 0, 0,
    };
    struct Case {
        int width, height;
        std::vector<uint8_t> rgba;
    } cases[] = {
        // Same size: a copy with red and blue swapped.
        {2, 2, {30, 20, 10, 40, 70, 60, 50, 80, 110, 100, 90, 120, 150, 140, 130, 160}},
        // Down to one pixel: the mean of all four.
        {1, 1, {90, 80, 70, 100}},
        // Down in width only: each row's mean.
        {1, 2, {50, 40, 30, 60, 130, 120, 110, 140}},
        // Up: each source pixel covers two destination columns.
        {4, 1, {70, 60, 50, 80, 70, 60, 50, 80, 110, 100, 90, 120, 110, 100, 90, 120}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::resampleBgra(source, 2, 2, 12, c.width, c.height), c.rgba)
            << c.width << "x" << c.height;
}

TEST(ResampleBgra, ShortOrMalformedSourcesGiveTransparentPixels) {
    const std::vector<uint8_t> source(12, 255);
    EXPECT_EQ(detail::resampleBgra(source, 2, 2, 8, 1, 1), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(detail::resampleBgra(source, 2, 1, 4, 1, 1), std::vector<uint8_t>(4, 0));
    EXPECT_TRUE(detail::resampleBgra(source, 2, 1, 8, 0, 3).empty());
}

// How far the image is from grey: the largest channel spread of an inked pixel.
int colourfulness(const GlyphBitmap& b) {
    int most = 0;
    for (size_t i = 0; i + 3 < b.pixels.size(); i += 4) {
        if (b.pixels[i + 3] < 128) continue;
        int r = b.pixels[i], g = b.pixels[i + 1], bl = b.pixels[i + 2];
        most = std::max({most, std::abs(r - g), std::abs(g - bl), std::abs(r - bl)});
    }
    return most;
}

TEST(ColorGlyphs, AShapedEmojiRasterisesInColourAtTheRequestedSize) {
    HarfBuzzTextSystem sys;
    TextStyle style;
    style.family = "sans-serif";
    style.size = 16;
    auto layout = sys.shape("A\U0001F600", style);
    const auto& glyphs = layout->lines()[0].glyphs;
    ASSERT_EQ(glyphs.size(), 2u);
    ASSERT_NE(glyphs[1].id, 0u);

    auto latin = sys.rasterize({glyphs[0].face, glyphs[0].id, 16, 1, 0});
    ASSERT_TRUE(latin.has_value());
    EXPECT_FALSE(latin->color);

    auto emoji = sys.rasterize({glyphs[1].face, glyphs[1].id, 16, 1, 0});
    ASSERT_TRUE(emoji.has_value());
    ASSERT_TRUE(emoji->color);
    ASSERT_EQ(emoji->pixels.size(), size_t(emoji->width) * size_t(emoji->height) * 4);
    // About an em (a little more for the strikes' margins), standing on the baseline.
    EXPECT_GE(emoji->width, 14);
    EXPECT_LE(emoji->width, 24);
    EXPECT_GE(emoji->height, 14);
    EXPECT_LE(emoji->height, 24);
    EXPECT_GT(emoji->top, emoji->height / 2);
    EXPECT_GT(colourfulness(*emoji), 100);

    // Twice the size (or the scale) is twice the image.
    auto large = sys.rasterize({glyphs[1].face, glyphs[1].id, 16, 2, 0});
    ASSERT_TRUE(large.has_value());
    EXPECT_NEAR(large->width, emoji->width * 2, 2);
    EXPECT_NEAR(large->height, emoji->height * 2, 2);
}

}  // namespace
}  // namespace tolva::platform::text
