/*
 * Feeds the same random lines to a small, long-lived word table and to a new one, and demands
 * equal glyphs from both, so a stale, misplaced or wrongly keyed word shows up as a difference.
 * The lines draw on a limited vocabulary, which makes words return both before and after the table
 * has been emptied. A separate test covers the byte hash alone and needs no font.
 */
#include "platform/text/word_shaper.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/random_testing.h"
#include "platform/text/font_library.h"
#include "platform/text/hash.h"

namespace tolva::platform::text::detail {
namespace {

bool sameGlyphs(const std::vector<Glyph>& a, const std::vector<Glyph>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].face != b[i].face || a[i].cluster != b[i].cluster ||
            a[i].advance != b[i].advance || a[i].xOffset != b[i].xOffset) {
            return false;
        }
    }
    return true;
}

// A small table that grows and starts afresh many times must give what shaping each
// line with an empty table gives.
TEST(WordShaperTest, CachedWordsMatchFreshShapingThroughGrowthAndReset) {
    FontLibrary fonts;
    FaceRequest& req = fonts.request("monospace", kNormalWeight, false);
    const Face* face = fonts.face(req.primary);
    if (!face) GTEST_SKIP() << "no monospace face installed";
    std::vector<ShapeSetting> settings(2);
    settings[1].id = 1;
    // Value 0 turns ligatures off over the whole text. The same word can so have different glyphs
    // under the two settings, and only their ids keep the results apart.
    settings[1].features = {{HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u}};

    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        // Forty words are a fraction of the 121 vocabulary entries, which also vary by setting and
        // direction, so 300 rounds refill the table repeatedly.
        WordShaper cached(40);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        // The space lets one vocabulary entry split into several words or end in several spaces.
        const std::string alphabet = "abcfilx =->!(){}ffi";
        std::vector<std::string> vocabulary;
        for (int i = 0; i < 120; ++i) {
            std::string w;
            int n = 1 + static_cast<int>(rng() % 8);
            for (int k = 0; k < n; ++k)
                w += alphabet[rng() % alphabet.size()];
            vocabulary.push_back(w + " ");
        }
        vocabulary.push_back(std::string(60, 'w') + " ");  // too long to keep
        for (int round = 0; round < 300; ++round) {
            std::string line = "  ";
            for (int k = 0; k < 6; ++k)
                line += vocabulary[rng() % vocabulary.size()];
            const ShapeSetting& s = settings[rng() % settings.size()];
            // Brackets mirror right to left, so a word's direction is part of its key.
            bool rtl = rng() % 4 == 0;
            std::vector<Glyph> got;
            std::vector<Glyph> want;
            cached.shape(line, 0, static_cast<int>(line.size()), *face, req.primary, s, rtl, 20,
                         got);
            // Built anew each round, so nothing carries over from earlier lines; a line of at most
            // 368 bytes cannot fill its default table.
            WordShaper fresh;
            fresh.shape(line, 0, static_cast<int>(line.size()), *face, req.primary, s, rtl, 20,
                        want);
            ASSERT_TRUE(sameGlyphs(got, want)) << "line \"" << line << "\" round " << round;
            ASSERT_LE(cached.cachedWords(), 40u);
        }
        // A shaper that kept nothing would pass the checks above, so this one proves that words
        // are cached.
        EXPECT_GT(cached.cachedWords(), 0u);
    }
}

TEST(WordShaperTest, HashSeparatesNearKeys) {
    const std::vector<std::string> keys = {"",
                                           "a",
                                           "b",
                                           "ab",
                                           "ba",
                                           "abc",
                                           "abcd",
                                           "abce",
                                           std::string(16, 'x'),
                                           std::string(17, 'x'),
                                           std::string(33, 'x'),
                                           std::string(32, 'x') + "y"};
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(hashBytes(keys[i]), hashBytes(keys[i]));
        // The second argument must change the result even for the empty key.
        EXPECT_NE(hashBytes(keys[i], 1), hashBytes(keys[i], 2)) << keys[i];
        for (size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_NE(hashBytes(keys[i]), hashBytes(keys[j])) << keys[i] << " / " << keys[j];
    }
}

}  // namespace
}  // namespace tolva::platform::text::detail
