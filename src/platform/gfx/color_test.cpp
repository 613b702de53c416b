/*
 * Checks the colour arithmetic against worked values and, over seeded random colours, that the
 * trips to linear light and Oklab lose no bits.
 */
#include "platform/gfx/color.h"

#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"

namespace tolva::platform::gfx {
namespace {

// At 0.25, alpha 0 to 255 gives 63.75 + 0.5, truncated to 64; -3 and 7 show t being clamped to the
// ends.
TEST(Color, MixTruncatesAfterAddingAHalf) {
    struct Case {
        Color a, b;
        float t;
        Color want;
    } cases[] = {
        {kBlack, kWhite, 0.5f, {128, 128, 128, 255}},
        {kBlack, kWhite, 0, kBlack},
        {kBlack, kWhite, 1, kWhite},
        {kBlack, kWhite, -3, kBlack},
        {kBlack, kWhite, 7, kWhite},
        {{10, 20, 30, 0}, {20, 40, 60, 255}, 0.25f, {13, 25, 38, 64}},
        {{0, 0, 0, 0}, {255, 0, 0, 255}, 0.1f, {26, 0, 0, 26}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mix(c.a, c.b, c.t), c.want) << c.t;
}

// With alpha 1, a fraction of 0.5 reaches 1.0 once the half is added and stays 1, while 0.49 gives
// 0.99 and falls to 0.
TEST(Color, AlphaAtAFraction) {
    struct Case {
        uint8_t a;
        float f;
        uint8_t want;
    } cases[] = {{255, 0.5f, 128}, {255, 0.6f, 153}, {100, 0.25f, 25}, {1, 0.5f, 1},
                 {1, 0.49f, 0},    {200, 2, 255},    {200, -1, 0},     {0, 1, 0}};
    for (auto c : cases) {
        Color in{1, 2, 3, c.a};
        Color out = scaleAlpha(in, c.f);
        EXPECT_EQ(out.a, c.want) << int(c.a) << " × " << c.f;
        EXPECT_EQ(out.r, 1);
    }
}

TEST(Color, ParsesHex) {
    EXPECT_EQ(parseHex("#46788d"), (Color{0x46, 0x78, 0x8d, 255}));
    EXPECT_EQ(parseHex("#84848A"), (Color{0x84, 0x84, 0x8a, 255}));
    EXPECT_EQ(parseHex("#ff000080"), (Color{255, 0, 0, 128}));
    // One bad input per rule: empty, no hash, an odd count of digits, a non-hex letter, a space,
    // too long.
    for (const char* bad : {"", "46788d", "#46788", "#46788g", "#4678 8d", "#1234567890"}) {
        EXPECT_FALSE(parseHex(bad).has_value()) << bad;
    }
}

// White has no chroma, so a and b must vanish; the tolerances leave room for single-precision
// matrices.
TEST(Color, OklabKnownValues) {
    Oklab white = toOklab(kWhite);
    EXPECT_NEAR(white.l, 1, 1e-4);
    EXPECT_NEAR(white.a, 0, 1e-4);
    EXPECT_NEAR(white.b, 0, 1e-4);
    Oklab red = toOklab(Color{255, 0, 0, 255});
    EXPECT_NEAR(red.l, 0.62796f, 1e-3);
    EXPECT_NEAR(red.a, 0.22486f, 1e-3);
    EXPECT_NEAR(red.b, 0.12585f, 1e-3);
    EXPECT_NEAR(toOklab(kBlack).l, 0, 1e-6);
    EXPECT_NEAR(srgbToLinear(0.5f), 0.21404f, 1e-4);
}

TEST(Color, RoundTripsThroughLinearAndOklab) {
    for (uint64_t seed : tolva::testing::seeds(3, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        for (int i = 0; i < 2000; ++i) {
            // The alpha is random as well, so colours with alpha 0 must keep their channels too:
            // none of the conversions premultiplies.
            Color c{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                    static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
            EXPECT_EQ(fromLinear(toLinear(c)), c);
            EXPECT_EQ(oklabToColor(toOklab(c)), c);
        }
    }
}

}  // namespace
}  // namespace tolva::platform::gfx
