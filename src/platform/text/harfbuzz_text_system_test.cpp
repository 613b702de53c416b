/*
 * Runs shaping, metrics, font registration and rasterising against the fonts of the machine, so
 * the expected families must be installed for it to pass. Most tests shape a short string and read
 * the glyphs of its first line, where a cluster is a byte offset into the UTF-8 text and a face id
 * can be turned into a family name or passed on to the rasteriser. Sizes and positions are
 * compared mainly with each other, which keeps the tests from depending on exact font data. The
 * last test parses feature strings without any font.
 */
#include "platform/text/harfbuzz_text_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "platform/text/features.h"

namespace tolva::platform::text {
namespace {

constexpr const char* kMonoFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

TextStyle styleOf(std::string family, float size = 20) {
    TextStyle s;
    s.family = std::move(family);
    s.size = size;
    return s;
}

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, which the caller has to check for.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HarfBuzzTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so a font registered in one is not seen by
    // the next.
    HarfBuzzTextSystem sys;
};

TEST_F(HarfBuzzTest, MixedScriptsFallBackPerCharacter) {
    auto l = sys.shape("ab世界😀", styleOf("monospace"));
    const auto& g = l->lines()[0].glyphs;
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(sys.familyOf(g[0].face), "DejaVu Sans Mono");
    EXPECT_EQ(g[0].face, g[1].face);
    EXPECT_TRUE(sys.familyOf(g[2].face).starts_with("WenQuanYi Micro Hei"));
    EXPECT_NE(sys.familyOf(g[4].face), "DejaVu Sans Mono");
    std::vector<int32_t> clusters;
    for (const Glyph& gl : g)
        clusters.push_back(gl.cluster);
    // The two ideographs take three bytes each, so they start at 2 and 5 and the emoji at 8.
    EXPECT_EQ(clusters, (std::vector<int32_t>{0, 1, 2, 5, 8}));
    for (const Glyph& gl : g) {
        EXPECT_NE(gl.id, 0u) << "missing glyph at " << gl.cluster;
        EXPECT_GT(gl.advance, 0);
    }
    // Ideographs are wider than the monospace cell.
    EXPECT_GT(g[2].advance, g[0].advance * 1.3f);
    EXPECT_FLOAT_EQ(l->width(), g[4].x + g[4].advance);
}

TEST_F(HarfBuzzTest, JoinedCharactersStayInTheirBaseFace) {
    auto l = sys.shape("e\u0301\U0001F600\u200D\U0001F600", styleOf("monospace"));
    const auto& g = l->lines()[0].glyphs;
    // The number of glyphs is left open, because a font may compose the letter and its accent into
    // one glyph, or the emoji sequence into another.
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g.front().cluster, 0);
    for (const Glyph& gl : g)
        EXPECT_NE(gl.id, 0u);
    // The emoji, the joiner and the second emoji come from one face.
    uint32_t emojiFace = g.back().face;
    for (const Glyph& gl : g) {
        // The letter takes one byte and the accent two, so the emoji sequence begins at byte 3.
        if (gl.cluster >= 3) {
            EXPECT_EQ(gl.face, emojiFace);
        }
    }
}

TEST_F(HarfBuzzTest, PresentationSelectorsChooseTheFace) {
    auto faceOfFirst = [&](const char* text) {
        auto l = sys.shape(text, styleOf("DejaVu Sans"));
        const auto& g = l->lines()[0].glyphs;
        // The lambda returns a value, where a fatal assertion does not compile, so an empty result
        // is reported and then handled by hand.
        EXPECT_FALSE(g.empty()) << text;
        return g.empty() ? std::string() : sys.familyOf(g.front().face);
    };
    const std::string emoji = faceOfFirst("\U0001F600");
    // The comparisons below mean something only if the emoji face differs from the style's own.
    ASSERT_NE(emoji, "DejaVu Sans");
    struct Case {
        const char* text;
        bool asEmoji;
    } cases[] = {
        {"\u2764", false},         // text style by default
        {"\u2764\uFE0F", true},    // asked for as emoji
        {"x\u2764\uFE0Fx", true},  // also after ASCII
        {"1\uFE0F\u20E3", true},   // keycap: the digit itself
        {"1", false},
        {"\U0001F600", true},  // emoji style by default
    };
    for (const Case& c : cases) {
        auto l = sys.shape(c.text, styleOf("DejaVu Sans"));
        const auto& g = l->lines()[0].glyphs;
        bool anyEmoji = false;
        for (const Glyph& gl : g)
            anyEmoji |= sys.familyOf(gl.face) == emoji;
        EXPECT_EQ(anyEmoji, c.asEmoji) << c.text;
    }
}

TEST_F(HarfBuzzTest, LigaturesAndFeatureSwitches) {
    TextStyle on = styleOf("DejaVu Sans");
    auto lig = sys.shape("office", on);
    const auto& g = lig->lines()[0].glyphs;
    ASSERT_EQ(g.size(), 4u);  // o, ffi, c, e
    EXPECT_EQ(g[1].cluster, 1);
    EXPECT_EQ(g[2].cluster, 4);
    float left = g[1].x;
    float w = g[1].advance;
    // The ligature covers bytes 1 to 3, so its advance is split into thirds and the caret before
    // byte 2 stands one third in.
    EXPECT_FLOAT_EQ(lig->caretX(2), left + w / 3);
    EXPECT_FLOAT_EQ(lig->caretX(3), left + 2 * w / 3);
    // 0.4 of the width is nearer to the boundary at one third than to the one at two thirds, so
    // the hit goes to index 2.
    EXPECT_EQ(lig->indexAt(left + w * 0.4f), 2);

    // Different spellings of the same switch, the last with a leading space and a second feature;
    // each must leave six separate letters.
    for (const char* off : {"liga=0", "-liga", " liga=0 ,calt=0"}) {
        TextStyle s = on;
        s.features = off;
        auto plain = sys.shape("office", s);
        EXPECT_EQ(plain->lines()[0].glyphs.size(), 6u) << off;
        EXPECT_EQ(plain->lines()[0].glyphs[3].cluster, 3);
        EXPECT_FLOAT_EQ(plain->caretX(2), plain->lines()[0].glyphs[2].x);
    }
}

TEST_F(HarfBuzzTest, RepeatedWordsShapeAlikeAtEverySize) {
    auto small = sys.shape("fi = fi  fi", styleOf("DejaVu Sans", 10));
    auto large = sys.shape("fi = fi  fi", styleOf("DejaVu Sans", 20));
    const auto& a = small->lines()[0].glyphs;
    const auto& b = large->lines()[0].glyphs;
    ASSERT_EQ(a.size(), b.size());
    std::vector<int32_t> clusters;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].id, b[i].id);
        // Twice the size must give twice the advance, which would fail if advances were rounded to
        // whole pixels.
        EXPECT_NEAR(b[i].advance, 2 * a[i].advance, 1e-3f);
        clusters.push_back(a[i].cluster);
    }
    // Each "fi" is one ligature; the spaces keep their own clusters.
    EXPECT_EQ(clusters, (std::vector<int32_t>{0, 2, 3, 4, 5, 7, 8, 9}));
}

TEST_F(HarfBuzzTest, HitTestingBothSidesOfAGlyph) {
    auto l = sys.shape("abc", styleOf("monospace"));
    const Glyph& b = l->lines()[0].glyphs[1];
    EXPECT_EQ(l->indexAt(b.x + b.advance * 0.25f), 1);
    // Past the middle of a glyph the nearer caret is the one after it. Points outside the line are
    // clamped to its ends, as the next two checks show.
    EXPECT_EQ(l->indexAt(b.x + b.advance * 0.75f), 2);
    EXPECT_EQ(l->indexAt(-3), 0);
    EXPECT_EQ(l->indexAt(l->width() + 10), 3);
    EXPECT_FLOAT_EQ(l->caretX(1), b.x);
}

TEST_F(HarfBuzzTest, MonospaceAsciiSharesOneAdvance) {
    std::string ascii;
    for (char c = ' '; c <= '~'; ++c)
        ascii += c;
    auto l = sys.shape(ascii, styleOf("monospace", 13));
    const auto& g = l->lines()[0].glyphs;
    // Space to tilde is 126 - 32 + 1 = 95 characters, each with its own glyph.
    ASSERT_EQ(g.size(), 95u);
    for (const Glyph& gl : g)
        EXPECT_NEAR(gl.advance, g[0].advance, 0.01f);
}

TEST_F(HarfBuzzTest, WeightAndSlantPickFaces) {
    auto regular = sys.shape("a", styleOf("monospace"));
    TextStyle bold = styleOf("monospace");
    bold.weight = 700;
    TextStyle italic = styleOf("monospace");
    italic.italic = true;
    uint32_t r = regular->lines()[0].glyphs[0].face;
    // Face ids from separate calls can be compared because they come from the same text system.
    uint32_t b = sys.shape("a", bold)->lines()[0].glyphs[0].face;
    uint32_t i = sys.shape("a", italic)->lines()[0].glyphs[0].face;
    EXPECT_NE(r, b);
    EXPECT_NE(r, i);
    EXPECT_NE(b, i);
    // A bold span in a regular style uses the bold face.
    auto spanned = sys.shape("aa", styleOf("monospace"), encodeSpans({{1, 700, false, 0, 0, 0}}));
    EXPECT_EQ(spanned->lines()[0].glyphs[0].face, b);
    EXPECT_EQ(spanned->lines()[0].glyphs[1].face, r);
}

TEST_F(HarfBuzzTest, MetricsOfAStyle) {
    Metrics m = sys.metrics(styleOf("monospace", 20));
    // The bounds are loose on purpose: they catch a wrong unit or sign without fixing the font's
    // exact numbers.
    EXPECT_GT(m.ascent, 10);
    EXPECT_LT(m.ascent, 25);
    EXPECT_GT(m.descent, 2);
    EXPECT_GE(m.lineHeight, m.ascent + m.descent);
    TextStyle set = styleOf("monospace", 20);
    set.lineHeight = 31;
    // A line height set in the style replaces the one derived from the font.
    EXPECT_FLOAT_EQ(sys.metrics(set).lineHeight, 31);
    Metrics bigger = sys.metrics(styleOf("monospace", 40));
    EXPECT_NEAR(bigger.ascent, 2 * m.ascent, 0.01f);
}

TEST_F(HarfBuzzTest, RegistrationFromMemory) {
    uint64_t g0 = sys.fontGeneration();
    auto before = sys.shape("x", styleOf("memory-mono"));
    // Shows that the name is unknown at first, so the match after registration comes from the
    // registered bytes.
    EXPECT_NE(sys.familyOf(before->lines()[0].glyphs[0].face), "DejaVu Sans Mono");

    auto bytes = readFile(kMonoFile);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(sys.registerFont("memory-mono", bytes).has_value());
    uint64_t g1 = sys.fontGeneration();
    EXPECT_GT(g1, g0);
    // Asks with other capitals than were registered, so family names must match regardless of
    // case.
    auto after = sys.shape("x", styleOf("Memory-Mono"));
    EXPECT_EQ(sys.familyOf(after->lines()[0].glyphs[0].face), "DejaVu Sans Mono");
    EXPECT_TRUE(
        sys.rasterize({after->lines()[0].glyphs[0].face, after->lines()[0].glyphs[0].id, 20, 1, 0})
            .has_value());
    // Characters the registered font lacks still fall back to installed fonts.
    auto cjk = sys.shape("世", styleOf("memory-mono"));
    EXPECT_NE(cjk->lines()[0].glyphs[0].id, 0u);

    std::vector<uint8_t> junk(100, 7);
    EXPECT_FALSE(sys.registerFont("junk", junk).has_value());
    EXPECT_FALSE(sys.registerFont("junk", {}).has_value());
    // Neither rejected font may move the generation, or text would be shaped again for nothing.
    EXPECT_EQ(sys.fontGeneration(), g1);

    uint32_t memFace = after->lines()[0].glyphs[0].face;
    EXPECT_TRUE(sys.removeFont("memory-mono"));
    EXPECT_GT(sys.fontGeneration(), g1);
    EXPECT_FALSE(sys.removeFont("memory-mono"));
    // A face id kept from before the removal must be refused, and the shaping below shows that the
    // id is not handed to another face.
    EXPECT_FALSE(sys.rasterize({memFace, 10, 20, 1, 0}).has_value());
    auto gone = sys.shape("x", styleOf("memory-mono"));
    EXPECT_NE(gone->lines()[0].glyphs[0].face, memFace);
}

TEST_F(HarfBuzzTest, InstalledFamiliesFlagMonospace) {
    auto families = sys.installedFamilies();
    std::set<std::string> names;
    bool mono = false, sans = false;
    for (const auto& f : families) {
        // The insert fails on a name seen before, which is how duplicates are found.
        EXPECT_TRUE(names.insert(f.name).second) << "listed twice: " << f.name;
        if (f.name == "DejaVu Sans Mono") mono = f.monospace;
        // Both flags start out false, so a family that is missing from the list fails the test as
        // well.
        if (f.name == "DejaVu Sans") sans = !f.monospace;
    }
    EXPECT_TRUE(mono);
    EXPECT_TRUE(sans);
    // A second call must return the same families in the same order.
    EXPECT_EQ(sys.installedFamilies(), families);
}

TEST_F(HarfBuzzTest, RasterisesWithSubpixelShiftsAndScale) {
    auto l = sys.shape("A", styleOf("monospace", 16));
    const Glyph& g = l->lines()[0].glyphs[0];
    auto a = sys.rasterize({g.face, g.id, 16, 1, 0});
    auto shifted = sys.rasterize({g.face, g.id, 16, 1, 2});
    auto doubled = sys.rasterize({g.face, g.id, 16, 2, 0});
    ASSERT_TRUE(a && shifted && doubled);
    EXPECT_GT(a->width, 5);
    EXPECT_GT(a->top, 8);
    // One byte per pixel with no row padding, which is what the atlas expects of a coverage
    // bitmap.
    EXPECT_EQ(a->pixels.size(), static_cast<size_t>(a->width * a->height));
    int ink = 0;
    for (uint8_t p : a->pixels)
        ink += p > 128;
    EXPECT_GT(ink, 10);
    // Step 2 moves the outline by half a pixel, which changes the antialiased edges.
    EXPECT_NE(a->pixels, shifted->pixels);
    // Asks for more than one and a half times the height rather than exactly twice, because bitmap
    // sizes are rounded to whole pixels.
    EXPECT_GT(doubled->height, a->height * 3 / 2);
    // An id beyond the face's glyph count and an unknown face both give no image.
    EXPECT_FALSE(sys.rasterize({g.face, 1u << 30, 16, 1, 0}).has_value());
    EXPECT_FALSE(sys.rasterize({kNoFace, g.id, 16, 1, 0}).has_value());
    // An absurd size is capped instead of allocating a huge image.
    auto huge = sys.rasterize({g.face, g.id, 1e9f, 1, 0});
    ASSERT_TRUE(huge.has_value());
    // The pixel size is clamped to 512, and the bound leaves room for a glyph taller than its em.
    EXPECT_LE(huge->height, 1024);
}

TEST_F(HarfBuzzTest, SystemDefaultsAreDistinct) {
    auto mono = sys.shape("a", styleOf("monospace"));
    auto sans = sys.shape("a", styleOf(""));
    EXPECT_EQ(sys.familyOf(mono->lines()[0].glyphs[0].face), "DejaVu Sans Mono");
    EXPECT_EQ(sys.familyOf(sans->lines()[0].glyphs[0].face), "DejaVu Sans");
}

TEST(Features, ParsesTheSwitchForms) {
    auto f = detail::parseFeatures("calt=0, liga=0,tnum,-kern,,bogus=x=y");
    // Of the six items between commas, the empty one and the malformed one are dropped. A bare
    // name means 1 and a leading minus means 0.
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].tag, HB_TAG('c', 'a', 'l', 't'));
    EXPECT_EQ(f[0].value, 0u);
    EXPECT_EQ(f[2].tag, HB_TAG('t', 'n', 'u', 'm'));
    EXPECT_EQ(f[2].value, 1u);
    EXPECT_EQ(f[3].value, 0u);
    EXPECT_TRUE(detail::parseFeatures("").empty());
}

}  // namespace
}  // namespace tolva::platform::text
