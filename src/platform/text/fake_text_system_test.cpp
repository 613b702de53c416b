/*
 * Checks the fake text system through the public calls, and with it the layout steps around
 * shapeSegment: spans, tabs, letter spacing, the cache and the length limit. Most tests shape at
 * size 10, where a narrow character is 5 wide and a wide one 10, and the expected numbers follow
 * from that. Comparing the results of two shape calls tells a cached layout from a fresh one, and
 * shapeCount tells whether shaping ran.
 */
#include "platform/text/fake_text_system.h"

#include <gtest/gtest.h>

namespace tolva::platform::text {
namespace {

TextStyle sized(float size) {
    TextStyle s;
    s.size = size;
    return s;
}

TEST(FakeTextSystem, FixedAdvancesAndMetrics) {
    FakeTextSystem sys;
    // Two narrow cells and a wide one make 5 + 5 + 10 = 20. The wide character starts at byte 2
    // and is also character 2, as those before it take one byte each.
    auto l = sys.shape("ab世", sized(10));
    ASSERT_EQ(l->lines().size(), 1u);
    const auto& g = l->lines()[0].glyphs;
    ASSERT_EQ(g.size(), 3u);
    EXPECT_FLOAT_EQ(g[0].advance, 5);
    EXPECT_FLOAT_EQ(g[2].advance, 10);
    EXPECT_EQ(g[2].cluster, 2);
    EXPECT_EQ(g[2].charIndex, 2);
    EXPECT_FLOAT_EQ(g[2].x, 10);
    EXPECT_FLOAT_EQ(l->width(), 20);

    Metrics m = sys.metrics(sized(10));
    EXPECT_FLOAT_EQ(m.ascent, 8);
    EXPECT_FLOAT_EQ(m.descent, 2);
    // Ascent 8, descent 2 and a line gap of 2.
    EXPECT_FLOAT_EQ(m.lineHeight, 12);
    TextStyle tall = sized(10);
    tall.lineHeight = 20;
    EXPECT_FLOAT_EQ(sys.metrics(tall).lineHeight, 20);
    EXPECT_FLOAT_EQ(sys.shape("x", tall)->height(), 20);
}

TEST(FakeTextSystem, CombiningMarksJoinTheirCluster) {
    FakeTextSystem sys;
    auto l = sys.shape("e\u0301x", sized(10));
    const auto& g = l->lines()[0].glyphs;
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[1].cluster, 0);
    // The mark adds a glyph but no width, leaving the two cells of "e" and "x".
    EXPECT_FLOAT_EQ(l->width(), 10);
    // Two characters share the first cluster: the caret between them sits half way.
    EXPECT_FLOAT_EQ(l->caretX(1), 2.5f);
    EXPECT_FLOAT_EQ(l->caretX(2), 5);
}

TEST(FakeTextSystem, SpansSetFacesAndObjects) {
    FakeTextSystem sys;
    // A span starts where the one before it ends: 0 to 1 is plain, 1 to 3 bold, 3 to 4 italic, and
    // 4 to 5 an object 30 wide that rises 20 and drops 6.
    std::string spans = encodeSpans({{1, 0, false, 0, 0, 0},
                                     {3, 700, false, 0, 0, 0},
                                     {4, 0, true, 0, 0, 0},
                                     {5, 0, false, 30, 20, 6}});
    auto l = sys.shape("abcd\uFFFCz", sized(10), spans);
    const Line& line = l->lines()[0];
    ASSERT_EQ(line.glyphs.size(), 6u);
    EXPECT_EQ(line.glyphs[0].face, 0u);
    EXPECT_EQ(line.glyphs[1].face, 1u);
    EXPECT_EQ(line.glyphs[2].face, 1u);
    EXPECT_EQ(line.glyphs[3].face, 2u);
    EXPECT_EQ(line.glyphs[4].face, kNoFace);
    EXPECT_FLOAT_EQ(line.glyphs[4].advance, 30);
    EXPECT_EQ(line.glyphs[5].face, 0u);  // past the last span: the base style
    EXPECT_FLOAT_EQ(l->width(), 5 * 5 + 30);
    // The object is taller than the font: the line grows by what sticks out.
    EXPECT_FLOAT_EQ(line.ascent, 20);
    EXPECT_FLOAT_EQ(line.descent, 6);
    // The font's line of 12 grows by 20 - 8 above and 6 - 2 below, to 28.
    EXPECT_FLOAT_EQ(line.height, 12 + 12 + 4);
}

TEST(FakeTextSystem, BoldOfABoldBaseStaysBold) {
    FakeTextSystem sys;
    TextStyle s = sized(10);
    s.weight = 700;
    s.italic = true;
    auto l = sys.shape("a", s);
    // Weight 700 gives 1 and italic gives 2, which add up to face 3.
    EXPECT_EQ(l->lines()[0].glyphs[0].face, 3u);
}

TEST(FakeTextSystem, TabsAdvanceToTheNextStop) {
    FakeTextSystem sys;
    TextStyle s = sized(10);
    s.tabSize = 4;  // stops every 20 px
    auto l = sys.shape("a\tb\t\tc", s);
    const auto& g = l->lines()[0].glyphs;
    ASSERT_EQ(g.size(), 6u);
    // "a" ends at 5, so the tab fills the 15 left up to the stop at 20.
    EXPECT_FLOAT_EQ(g[1].advance, 15);
    EXPECT_EQ(g[1].face, kNoFace);
    EXPECT_FLOAT_EQ(g[2].x, 20);
    EXPECT_FLOAT_EQ(g[3].advance, 15);
    // The tab before it ended exactly on the stop at 40, so this one runs a whole stop further, to
    // 60.
    EXPECT_FLOAT_EQ(g[4].advance, 20);
    EXPECT_FLOAT_EQ(g[5].x, 60);
    // A tabStop in pixels wins over the stops counted in tabSize.
    s.tabStop = 7;
    EXPECT_FLOAT_EQ(sys.shape("\t", s)->width(), 7);
}

TEST(FakeTextSystem, ControlCharactersTakeNoRoom) {
    FakeTextSystem sys;
    auto l = sys.shape("a\nb\x7f", sized(10));
    EXPECT_FLOAT_EQ(l->width(), 10);
    // Without a Fit a newline does not break the line.
    EXPECT_EQ(l->lines().size(), 1u);
}

TEST(FakeTextSystem, LetterSpacingFollowsEachCluster) {
    FakeTextSystem sys;
    TextStyle s = sized(10);
    s.letterSpacing = 1;
    // Three clusters of 5 + 1 make 18; below, the mark shares its letter's cluster, so the spacing
    // is added once.
    EXPECT_FLOAT_EQ(sys.shape("abc", s)->width(), 18);
    EXPECT_FLOAT_EQ(sys.shape("e\u0301", s)->width(), 6);
}

TEST(FakeTextSystem, RegistrationMovesTheGeneration) {
    FakeTextSystem sys;
    uint64_t g0 = sys.fontGeneration();
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(sys.registerFont("fileicons-octicons", bytes).has_value());
    EXPECT_GT(sys.fontGeneration(), g0);
    EXPECT_TRUE(sys.hasFont("fileicons-octicons"));
    EXPECT_FALSE(sys.registerFont("", bytes).has_value());
    EXPECT_FALSE(sys.registerFont("x", {}).has_value());
    uint64_t g1 = sys.fontGeneration();
    EXPECT_TRUE(sys.removeFont("fileicons-octicons"));
    EXPECT_GT(sys.fontGeneration(), g1);
    EXPECT_FALSE(sys.removeFont("fileicons-octicons"));
}

TEST(FakeTextSystem, CachesUntilTheGenerationMoves) {
    FakeTextSystem sys;
    TextStyle s = sized(10);
    auto a = sys.shape("hello", s);
    int shaped = sys.shapeCount();
    // The same layout comes back, and the unchanged count shows that nothing was shaped.
    EXPECT_EQ(sys.shape("hello", s), a);
    EXPECT_EQ(sys.shapeCount(), shaped);

    // The style's features, the spans and the fit are varied one at a time; a change in one of
    // them must miss the cached entry.
    TextStyle other = s;
    other.features = "liga=0";
    EXPECT_NE(sys.shape("hello", other), a);
    EXPECT_NE(sys.shape("hello", s, encodeSpans({{5, 700, false, 0, 0, 0}})), a);
    EXPECT_NE(sys.shape("hello", s, {}, Fit{100, 1}), a);

    // The style does not name "f": a move of the generation alone is enough to shape again.
    const uint8_t bytes[] = {1};
    ASSERT_TRUE(sys.registerFont("f", bytes).has_value());
    shaped = sys.shapeCount();
    EXPECT_NE(sys.shape("hello", s), a);
    EXPECT_GT(sys.shapeCount(), shaped);
}

TEST(FakeTextSystem, ShapesAtMostOneMebibyte) {
    FakeTextSystem sys;
    // A three-byte character straddles the limit: the cut falls before it.
    std::string text(size_t{1} << 20, 'a');
    // The first wide character starts at the limit minus one and would end two bytes past it, so
    // the text is cut to one byte under the limit.
    text.replace(text.size() - 1, 1, "世世");
    auto l = sys.shape(text, sized(1));
    EXPECT_EQ(l->text().size(), (size_t{1} << 20) - 1);
    EXPECT_EQ(l->lines()[0].end, static_cast<int32_t>(l->text().size()));
}

TEST(FakeTextSystem, UncachedShapingLeavesTheCacheAlone) {
    FakeTextSystem sys;
    TextStyle s = sized(10);
    auto cached = sys.shape("hello", s);
    const size_t entries = sys.cachedLayouts();
    int shaped = sys.shapeCount();
    auto a = sys.shapeUncached("hello", s);
    auto b = sys.shapeUncached("hello", s);
    EXPECT_NE(a, b);
    // Both calls shape, though the cache holds the same text and style.
    EXPECT_EQ(sys.shapeCount(), shaped + 2);
    EXPECT_EQ(sys.cachedLayouts(), entries);
    EXPECT_EQ(a->width(), cached->width());
    EXPECT_EQ(a->lines().size(), cached->lines().size());
    // The same bound on the length as the cached path.
    std::string text(size_t{1} << 20, 'a');
    text += "tail";
    EXPECT_EQ(sys.shapeUncached(text, sized(1))->text().size(), size_t{1} << 20);
}

TEST(FakeTextSystem, RasterisesBoxes) {
    FakeTextSystem sys;
    // Size 10 at scale 2 is 20 pixels: half of that wide, 0.8 of it high, with one byte per pixel.
    auto b = sys.rasterize({0, 'a', 10, 2, 0});
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->width, 10);
    EXPECT_EQ(b->height, 16);
    EXPECT_EQ(b->top, 16);
    EXPECT_EQ(b->pixels.size(), 160u);
    EXPECT_EQ(sys.rasterize({0, ' ', 10, 1, 0})->width, 0);
    EXPECT_FALSE(sys.rasterize({kNoFace, 'a', 10, 1, 0}).has_value());
    // The size is capped at 512 pixels, which gives a height of 410.
    EXPECT_LE(sys.rasterize({0, 'a', 1e12f, 1, 0})->height, 512);
}

}  // namespace
}  // namespace tolva::platform::text
