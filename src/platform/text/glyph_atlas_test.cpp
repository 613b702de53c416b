/*
 * Exercises the atlas through a fake text system whose pixels are computed from the key, so the
 * tests can recompute what every place should contain. The fake counts its rasterising calls,
 * which shows whether a lookup was answered from the cache. Small page limits force growth and
 * clearing after few glyphs, and a change of epoch tells a test that the places it collected no
 * longer hold. The last test checks the subpixel split on its own.
 */
#include "platform/text/glyph_atlas.h"

#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"
#include "platform/text/fake_text_system.h"

namespace tolva::platform::text {
namespace {

// Counts rasterising and gives each glyph a distinct pattern, so a test can tell
// whether the atlas holds the right pixels. Glyphs of kColorFace are RGBA.
constexpr uint32_t kColorFace = 7;

class PatternSystem : public FakeTextSystem {
public:
    std::optional<GlyphBitmap> rasterize(const GlyphKey& key) override {
        // Counted before the early returns, so refused and blank glyphs show up in the cache
        // checks as well.
        ++rasterized;
        if (key.face == kNoFace) return std::nullopt;
        GlyphBitmap b;
        if (key.glyph == ' ') return b;
        b.color = key.face == kColorFace;
        // Sizes vary with the glyph so that shelves of different heights are needed. For 'a' (97)
        // at size 10 the image is 3 + 6 = 9 wide and 4 + 2 + 2 = 8 tall.
        b.width = 3 + static_cast<int>(key.glyph % 7);
        b.height = 4 + static_cast<int>(key.glyph % 5) + static_cast<int>(key.size / 4);
        b.left = 1;
        b.top = b.height - 1;
        for (int i = 0; i < b.width * b.height * (b.color ? 4 : 1); ++i)
            b.pixels.push_back(pixelOf(key, i));
        return b;
    }
    static uint8_t pixelOf(const GlyphKey& key, int i) {
        // Values run from 1 to 254 and never reach 0, so an area of the page that was left blank
        // cannot pass for a glyph.
        return static_cast<uint8_t>(1 + (key.glyph * 31 + key.subpixel * 7 + i) % 254);
    }
    int rasterized = 0;
};

bool holds(const GlyphAtlas& atlas, const GlyphKey& key, const AtlasGlyph& g) {
    const AtlasPage& page = g.color ? atlas.color() : atlas.coverage();
    auto bpp = static_cast<size_t>(page.bytesPerPixel());
    for (int y = 0; y < g.height; ++y) {
        for (size_t x = 0; x < static_cast<size_t>(g.width) * bpp; ++x) {
            uint8_t p = page.pixels()[static_cast<size_t>(g.y + y) * page.width() * bpp +
                                      static_cast<size_t>(g.x) * bpp + x];
            // Turns the position inside the place back into the running index that `rasterize`
            // used, row after row with no padding between rows.
            if (p != PatternSystem::pixelOf(
                         key, y * g.width * static_cast<int>(bpp) + static_cast<int>(x)))
                return false;
        }
    }
    return true;
}

TEST(GlyphAtlas, RasterisesEachKeyOnce) {
    PatternSystem sys;
    GlyphAtlas atlas(sys, 64);
    GlyphKey a{0, 'a', 10, 1, 0};
    auto first = atlas.find(a);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->left, 1);
    EXPECT_EQ(first->top, first->height - 1);
    EXPECT_TRUE(holds(atlas, a, *first));
    EXPECT_FALSE(atlas.coverage().dirty().empty());
    // Empties the dirty range so that the check after the second lookup can tell a cached answer
    // from a fresh copy into the page.
    atlas.coverage().markUploaded();
    auto again = atlas.find(a);
    EXPECT_EQ(sys.rasterized, 1);
    EXPECT_EQ(again->x, first->x);
    EXPECT_TRUE(atlas.coverage().dirty().empty());

    // Scale and subpixel step are part of the key.
    atlas.find({0, 'a', 10, 2, 0});
    atlas.find({0, 'a', 10, 1, 3});
    EXPECT_EQ(sys.rasterized, 3);

    auto space = atlas.find({0, ' ', 10, 1, 0});
    ASSERT_TRUE(space.has_value());
    EXPECT_EQ(space->width, 0);
    EXPECT_FALSE(atlas.find({kNoFace, 'a', 10, 1, 0}).has_value());
    atlas.find({kNoFace, 'a', 10, 1, 0});
    // Three letters, the space and the missing face make five calls; the repeated request for the
    // missing face adds none because the failure is remembered.
    EXPECT_EQ(sys.rasterized, 5);
}

TEST(GlyphAtlas, GrowsKeepingPlacesAndStartsAgainWhenFull) {
    PatternSystem sys;
    GlyphAtlas atlas(sys, 16, 64);
    std::vector<std::pair<GlyphKey, AtlasGlyph>> placed;
    uint64_t epoch = atlas.epoch();
    uint32_t glyph = 'A';
    // Each pass asks for a new key, so the page must fill up in the end. The glyph that moves the
    // epoch already lies in the emptied atlas and is therefore not counted among the earlier ones.
    while (atlas.epoch() == epoch) {
        GlyphKey key{0, glyph++, 10, 1, 0};
        auto g = atlas.find(key);
        ASSERT_TRUE(g.has_value());
        if (atlas.epoch() == epoch) placed.emplace_back(key, *g);
    }
    // The page gives up only at its largest size, and clearing does not shrink it, so the full
    // size is still visible here.
    EXPECT_EQ(atlas.coverage().width(), 64);
    EXPECT_EQ(atlas.coverage().height(), 64);
    EXPECT_GT(atlas.coverage().sizeVersion(), 0u);
    EXPECT_GT(placed.size(), 20u);
    EXPECT_EQ(atlas.glyphCount(), 1u);  // only the glyph that did not fit is left
}

TEST(GlyphAtlas, ColourGlyphsGoToTheirOwnPage) {
    PatternSystem sys;
    GlyphAtlas atlas(sys, 64, 256);
    atlas.find({0, 'a', 10, 1, 0});
    atlas.coverage().markUploaded();
    atlas.color().markUploaded();

    GlyphKey emoji{kColorFace, 'e', 10, 1, 0};
    auto g = atlas.find(emoji);
    ASSERT_TRUE(g.has_value());
    EXPECT_TRUE(g->color);
    EXPECT_EQ(atlas.color().bytesPerPixel(), 4);
    EXPECT_TRUE(holds(atlas, emoji, *g));
    EXPECT_FALSE(atlas.color().dirty().empty());
    // A colour insert must leave the coverage page untouched, otherwise the renderer would upload
    // it for nothing.
    EXPECT_TRUE(atlas.coverage().dirty().empty());
    auto latin = atlas.find({0, 'a', 10, 1, 0});
    EXPECT_FALSE(latin->color);
    EXPECT_EQ(sys.rasterized, 2);
}

TEST(GlyphAtlas, AFullColourPageStartsBothAgain) {
    PatternSystem sys;
    // Both pages get the range 16 to 32, as the limits for colour are higher than that. The
    // largest padded colour glyph here is 10 by 11, so every one can fit an empty page.
    GlyphAtlas atlas(sys, 16, 32);
    GlyphKey latin{0, 'a', 10, 1, 0};
    atlas.find(latin);
    uint64_t epoch = atlas.epoch();
    uint32_t glyph = 'A';
    while (atlas.epoch() == epoch) {
        auto g = atlas.find({kColorFace, glyph++, 10, 1, 0});
        ASSERT_TRUE(g.has_value());
        ASSERT_TRUE(g->color);
    }
    EXPECT_EQ(atlas.color().width(), 32);
    // The Latin glyph's place was void: it is rasterised again.
    int before = sys.rasterized;
    auto again = atlas.find(latin);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(holds(atlas, latin, *again));
    EXPECT_EQ(sys.rasterized, before + 1);
}

TEST(GlyphAtlas, RandomGlyphsNeverOverlap) {
    PatternSystem sys;
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        GlyphAtlas atlas(sys, 32, 256);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        std::vector<std::pair<GlyphKey, AtlasGlyph>> live;
        uint64_t epoch = atlas.epoch();
        const uint32_t faces[] = {0, 1, 2, kColorFace};
        for (int i = 0; i < 3000; ++i) {
            // Glyph ids start at 33, just above the space, so each image has ink. Sizes run from 8
            // to 27, which gives images up to 14 pixels tall.
            GlyphKey key{faces[rng() % 4], 33 + static_cast<uint32_t>(rng() % 400),
                         static_cast<float>(8 + rng() % 20), rng() % 2 ? 1.f : 2.f,
                         static_cast<uint8_t>(rng() % kSubpixelSteps)};
            auto g = atlas.find(key);
            ASSERT_TRUE(g.has_value());
            // The place just returned belongs to the new epoch, so the list is emptied first and
            // the place is added afterwards.
            if (atlas.epoch() != epoch) {
                live.clear();
                epoch = atlas.epoch();
            }
            if (g->width > 0) live.emplace_back(key, *g);
        }
        for (size_t i = 0; i < live.size(); ++i) {
            const auto& [key, g] = live[i];
            const AtlasPage& page = g.color ? atlas.color() : atlas.coverage();
            ASSERT_EQ(g.color, key.face == kColorFace);
            // Run after all the lookups, so images placed early must also have survived the later
            // growth of their page.
            ASSERT_TRUE(holds(atlas, key, g)) << i;
            ASSERT_LE(g.x + g.width, page.width());
            ASSERT_LE(g.y + g.height, page.height());
        }
        // The same key twice is one place; distinct keys on a page never share pixels.
        for (size_t i = 0; i < live.size(); ++i) {
            for (size_t j = i + 1; j < live.size(); ++j) {
                // A key drawn twice is listed twice with the same place, and places on different
                // pages may share coordinates, so neither pair says anything about overlap.
                if (live[i].first == live[j].first || live[i].second.color != live[j].second.color)
                    continue;
                const AtlasGlyph& a = live[i].second;
                const AtlasGlyph& b = live[j].second;
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis.
                bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                             a.y + a.height <= b.y || b.y + b.height <= a.y;
                ASSERT_TRUE(apart) << i << " " << j;
            }
        }
    }
}

TEST(GlyphAtlas, GlyphsLargerThanTheAtlasHaveNoPlace) {
    PatternSystem sys;
    GlyphAtlas atlas(sys, 16, 16);
    // At size 100 the image is 4 + 2 + 25 = 31 tall, or 32 with padding, against a limit of 16.
    EXPECT_FALSE(atlas.find({0, 'a', 100, 1, 0}).has_value());
}

TEST(Subpixel, SplitsIntoQuarters) {
    struct Case {
        float x;
        int whole;
        // The negative cases check rounding down: -0.25 is one step below zero, so it becomes
        // pixel -1 with step 3. 0.9 is nearer to 1 than to 0.75 and carries into the next pixel.
        int step;
    } cases[] = {{0, 0, 0},       {0.25f, 0, 1},  {0.3f, 0, 1},   {0.9f, 1, 0}, {2.6f, 2, 2},
                 {-0.25f, -1, 3}, {-1.1f, -1, 0}, {-1.2f, -2, 3}, {-0.1f, 0, 0}};
    for (auto c : cases) {
        auto s = splitSubpixel(c.x);
        EXPECT_EQ(s.whole, c.whole) << c.x;
        EXPECT_EQ(s.step, c.step) << c.x;
    }
}

}  // namespace
}  // namespace tolva::platform::text
