#include "platform/text/bidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "base/random_testing.h"
#include "base/utf8.h"
#include "platform/text/fake_text_system.h"
#include "platform/text/harfbuzz_text_system.h"

namespace tolva::platform::text {
namespace {

// In the fake system at size 10 every character is 5 px wide.
TextStyle tenPixels() {
    TextStyle s;
    s.size = 10;
    return s;
}

std::vector<int32_t> clustersOf(const Line& line) {
    std::vector<int32_t> out;
    for (const Glyph& g : line.glyphs)
        out.push_back(g.cluster);
    return out;
}

// Latin, Hebrew, digits: "ab אבג 12 cd" shows as "ab 12 גבא cd".
// Characters: a0 b1 _2 א3 ב4 ג5 _6 1(7) 2(8) _9 c10 d11; bytes: Hebrew letters take two.
constexpr std::string_view kMixed = "ab \u05D0\u05D1\u05D2 12 cd";

TEST(Bidi, MixedLinePlacesRunsInVisualOrder) {
    FakeTextSystem sys;
    auto l = sys.shape(kMixed, tenPixels());
    ASSERT_EQ(l->lines().size(), 1u);
    const Line& line = l->lines()[0];
    EXPECT_EQ(clustersOf(line), (std::vector<int32_t>{0, 1, 2, 10, 11, 9, 7, 5, 3, 12, 13, 14}));
    for (size_t i = 0; i < line.glyphs.size(); ++i)
        EXPECT_FLOAT_EQ(line.glyphs[i].x, 5.f * static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(l->width(), 60);
    // Character indexes still count in logical order.
    EXPECT_EQ(line.glyphs[8].charIndex, 3);
    EXPECT_EQ(line.runs, (std::vector<LevelRun>{{0, 3, 0}, {3, 2, 2}, {5, 4, 1}, {9, 3, 0}}));
}

TEST(Bidi, CaretsAcrossRunBoundaries) {
    FakeTextSystem sys;
    auto l = sys.shape(kMixed, tenPixels());
    // Between two levels the caret takes the side of the lower one, so each of the
    // thirteen visual boundaries belongs to exactly one index.
    std::vector<float> want = {0, 5, 10, 15, 40, 35, 30, 25, 20, 45, 50, 55, 60};
    for (int i = 0; i < static_cast<int>(want.size()); ++i)
        EXPECT_FLOAT_EQ(l->caretX(i), want[static_cast<size_t>(i)]) << i;
    EXPECT_FLOAT_EQ(l->caretX(-1), 0);
    EXPECT_FLOAT_EQ(l->caretX(99), 60);
    EXPECT_FLOAT_EQ(l->caretAtByte(5).x, 40);  // ב
}

TEST(Bidi, HitTestingBothSidesOfGlyphsInEachDirection) {
    FakeTextSystem sys;
    auto l = sys.shape(kMixed, tenPixels());
    struct Case {
        float x;
        int index;
    } cases[] = {
        {-4, 0}, {1, 0},  {6, 1},   {14, 3},  // the space before the Hebrew: its right side
        {36, 5}, {39, 4},                     // ב: left half after it, right half before it
        {41, 4}, {44, 9},                     // א, then the space after the run
        {21, 8}, {24, 7},                     // the digits run left to right
        {26, 7}, {29, 6}, {57, 11}, {59, 12}, {200, 12}};
    for (auto c : cases)
        EXPECT_EQ(l->indexAt(c.x), c.index) << c.x;
    // Every caret position hits back to its own index.
    for (int i = 0; i <= l->charCount(); ++i)
        EXPECT_EQ(l->indexAt(l->caretX(i)), i) << i;
}

TEST(Bidi, SelectionAcrossADirectionChangeGivesSeveralRectangles) {
    FakeTextSystem sys;
    auto l = sys.shape(kMixed, tenPixels());
    struct Case {
        int from, to;
        std::vector<Rect> rects;
    } cases[] = {
        {1, 4, {{5, 0, 10, 12}, {40, 0, 5, 12}}},    // b, space | א
        {3, 9, {{15, 0, 30, 12}}},                   // the whole right-to-left stretch
        {8, 11, {{20, 0, 5, 12}, {45, 0, 10, 12}}},  // 2 | space, c
        {4, 8, {{15, 0, 5, 12}, {25, 0, 15, 12}}},   // ב ג space 1 around the "2"
        {0, 12, {{0, 0, 60, 12}}},
        {5, 5, {}},
        {7, 3, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(l->selectionRects(c.from, c.to), c.rects) << c.from << ".." << c.to;
}

TEST(Bidi, LeftToRightTextHasNoRuns) {
    FakeTextSystem sys;
    for (std::string_view text : {"plain ascii", "caf\u00E9 \u4E16\u754C \U0001F600",
                                  "\u0531\u0532", "\u2190 arrows \u00BB", ""}) {
        EXPECT_TRUE(detail::bidiLevels(text).empty()) << text;
        for (const Line& line : sys.shape(text, tenPixels())->lines())
            EXPECT_TRUE(line.runs.empty()) << text;
    }
    // Each right-to-left block and control is seen; neighbours of those blocks are not.
    for (std::string_view text : {"\u05D0", "\u08A0", "\uFB1D", "\uFEFC", "\U00010800",
                                  "\U0001E900", "\u200F", "\u202Eab", "x\u2067\u05D0"}) {
        EXPECT_FALSE(detail::bidiLevels(text).empty()) << text;
    }
    for (std::string_view text : {"\u058F", "\u2066x", "\u202Ax", "\uFB00", "\uFEFF", "\U0001F600"})
        EXPECT_TRUE(detail::bidiLevels(text).empty()) << text;
    auto levels = detail::bidiLevels("a\u05D0");
    EXPECT_EQ(levels, (std::vector<uint8_t>{0, 1}));
    // An invalid byte is one character with a level of its own.
    EXPECT_EQ(detail::bidiLevels("\xff\u05D0").size(), 2u);
}

TEST(Bidi, EllipsisAndWrappedLinesKeepVisualOrder) {
    FakeTextSystem sys;
    // "abc אבגדה" cut to 40 px: "abc", the space, three Hebrew letters and "…" after them.
    auto cut = sys.shape("abc \u05D0\u05D1\u05D2\u05D3\u05D4", tenPixels(), {}, Fit{40, 1});
    ASSERT_TRUE(cut->truncated());
    const Line& line = cut->lines()[0];
    EXPECT_EQ(clustersOf(line), (std::vector<int32_t>{0, 1, 2, 3, 8, 6, 4, line.end}));
    EXPECT_EQ(line.glyphs.back().id, 0x2026u);
    EXPECT_FLOAT_EQ(line.glyphs.back().x, 35);
    EXPECT_FLOAT_EQ(cut->caretAtByte(line.end).x, 35);

    // Two Hebrew words wrapped one per line: each line runs right to left on its own.
    auto wrapped = sys.shape("\u05D0\u05D1 \u05D2\u05D3", tenPixels(), {}, Fit{12, 0});
    ASSERT_EQ(wrapped->lines().size(), 2u);
    EXPECT_EQ(clustersOf(wrapped->lines()[0]), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(clustersOf(wrapped->lines()[1]), (std::vector<int32_t>{7, 5}));
    EXPECT_FLOAT_EQ(wrapped->lines()[1].glyphs[0].x, 0);
    EXPECT_FLOAT_EQ(wrapped->caretAt(3).x, 0);  // the start of the second line
    EXPECT_EQ(wrapped->caretAt(3).line, 1);
    EXPECT_FLOAT_EQ(wrapped->caretAt(4).x, 5);
}

// Random mixes of Latin, Hebrew, digits, spaces and brackets: whatever the levels, the
// glyphs tile the line, carets land on distinct glyph boundaries and hit back to their
// index, and a range's rectangles cover exactly its characters.
TEST(Bidi, RandomMixedLinesKeepTheirInvariants) {
    FakeTextSystem sys;
    const std::vector<std::string> pieces = {"a", "b", "\u05D0", "\u05D1", "\u0627", "1",
                                             "2", " ", "(",      ")",      "-",      "\u200F"};
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        for (int round = 0; round < 300; ++round) {
            std::string text;
            int n = std::uniform_int_distribution<int>(1, 14)(rng);
            for (int i = 0; i < n; ++i)
                text += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
            auto l = sys.shape(text, tenPixels());
            const Line& line = l->lines()[0];
            std::multiset<int32_t> clusters;
            float pen = 0;
            for (const Glyph& g : line.glyphs) {
                EXPECT_FLOAT_EQ(g.x, pen) << text;
                pen += g.advance;
                clusters.insert(g.cluster);
            }
            int chars = l->charCount();
            ASSERT_EQ(static_cast<int>(clusters.size()), chars) << text;
            for (int i = 0; i < chars; ++i)
                EXPECT_EQ(clusters.count(l->byteOfChar(i)), 1u) << text;

            std::set<float> carets;
            for (int i = 0; i <= chars; ++i) {
                float x = l->caretX(i);
                EXPECT_FLOAT_EQ(std::fmod(x, 5.f), 0) << text << " @" << i;
                carets.insert(x);
                EXPECT_EQ(l->indexAt(x), i) << text << " @" << i;
            }
            EXPECT_EQ(static_cast<int>(carets.size()), chars + 1) << text;

            int from = std::uniform_int_distribution<int>(0, chars)(rng);
            int to = std::uniform_int_distribution<int>(from, chars)(rng);
            float covered = 0;
            float lastRight = -1;
            for (const Rect& r : l->selectionRects(from, to)) {
                EXPECT_GT(r.x, lastRight) << text;
                lastRight = r.x + r.width;
                covered += r.width;
            }
            EXPECT_FLOAT_EQ(covered, 5.f * static_cast<float>(to - from)) << text;
        }
    }
}

TEST(Bidi, HarfBuzzShapesEachRunInItsDirection) {
    HarfBuzzTextSystem sys;
    TextStyle style;
    style.family = "DejaVu Sans";
    style.size = 20;

    // "abc שלום 123" shows as "abc 123 םולש".
    auto l = sys.shape("abc \u05E9\u05DC\u05D5\u05DD 123", style);
    const Line& line = l->lines()[0];
    EXPECT_EQ(clustersOf(line), (std::vector<int32_t>{0, 1, 2, 3, 13, 14, 15, 12, 10, 8, 6, 4}));
    float pen = 0;
    for (const Glyph& g : line.glyphs) {
        EXPECT_NE(g.id, 0u) << g.cluster;
        EXPECT_EQ(sys.familyOf(g.face), "DejaVu Sans");
        EXPECT_FLOAT_EQ(g.x, pen);
        pen += g.advance;
    }
    // Before ש the caret follows the space; right of ש, the rightmost glyph, is the end.
    const Glyph& shin = line.glyphs.back();
    EXPECT_FLOAT_EQ(l->caretAtByte(4).x, line.glyphs[3].x + line.glyphs[3].advance);
    EXPECT_FLOAT_EQ(l->caretAtByte(6).x, shin.x);
    EXPECT_FLOAT_EQ(l->caretAtByte(16).x, l->width());
    EXPECT_EQ(l->byteAt(shin.x + shin.advance * 0.8f), 16);
    EXPECT_EQ(l->byteAt(shin.x + shin.advance * 0.2f), 6);
    EXPECT_EQ(l->selectionRects(2, 7).size(), 2u);  // "c", the space | "ש"

    // Brackets in a right-to-left run are mirrored.
    auto plain = sys.shape("()", style);
    auto inRtl = sys.shape("\u05D0(\u05D1)\u05D2", style);
    const auto& g = inRtl->lines()[0].glyphs;
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g[3].cluster, 2);  // "(" sits right of ב
    EXPECT_EQ(g[3].id, plain->lines()[0].glyphs[1].id);

    // Arabic letters join: the first letter of a word takes its initial form.
    auto alone = sys.shape("\u0628", style);
    auto word = sys.shape("\u0628\u064A\u062A", style);
    const auto& w = word->lines()[0].glyphs;
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w.back().cluster, 0);
    EXPECT_NE(w.back().id, alone->lines()[0].glyphs[0].id);
    EXPECT_NE(w.back().id, 0u);
}

}  // namespace
}  // namespace tolva::platform::text
