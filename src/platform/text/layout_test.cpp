/*
 * Checks caret positions, hit testing, index conversion and selection on single lines built by
 * hand, so that the expected x values follow from glyphs 10 px wide. These lines have no level
 * runs and so take the left-to-right path of the layout. The empty text is shaped by the fake text
 * system instead.
 */
#include "platform/text/layout.h"

#include <gtest/gtest.h>

#include "platform/text/fake_text_system.h"

namespace tolva::platform::text {
namespace {

// A line of glyphs of 10 px each, one per cluster given, over `text`.
Layout lineOf(std::string text, std::vector<int32_t> clusters, float advance = 10) {
    Line line;
    // The line spans the whole text, so the last cluster ends at the text's last byte.
    line.end = static_cast<int32_t>(text.size());
    line.height = 20;
    float x = 0;
    for (int32_t c : clusters) {
        Glyph g;
        g.cluster = c;
        g.x = x;
        g.advance = advance;
        x += advance;
        line.glyphs.push_back(g);
    }
    line.width = x;
    return Layout(std::move(text), {line});
}

TEST(Layout, CaretsSplitALigatureEvenly) {
    // "office": o, the "ffi" ligature as one glyph, c, e.
    Layout l = lineOf("office", {0, 1, 4, 5});
    // The ligature covers 10 to 20 for three characters, so indices 2 and 3 fall at thirds of it.
    // Indices -3 and 99 are clamped to the two ends.
    struct Case {
        int index;
        float x;
    } cases[] = {
        {0, 0},  {1, 10}, {2, 10 + 10.f / 3}, {3, 10 + 20.f / 3}, {4, 20}, {5, 30}, {6, 40},
        {-3, 0}, {99, 40}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(l.caretX(c.index), c.x) << c.index;
}

TEST(Layout, HitTestingTakesTheNearerSideOfAGlyph) {
    Layout l = lineOf("abc", {0, 1, 2});
    // The answer changes at glyph middles: 4.9 still belongs to index 0, 5.1 to index 1.
    struct Case {
        float x;
        int index;
    } cases[] = {{-5, 0}, {0, 0}, {4.9f, 0}, {5.1f, 1}, {14, 1}, {16, 2}, {29, 3}, {300, 3}};
    for (auto c : cases)
        EXPECT_EQ(l.indexAt(c.x), c.index) << c.x;

    Layout lig = lineOf("office", {0, 1, 4, 5});
    EXPECT_EQ(lig.indexAt(11), 1);
    EXPECT_EQ(lig.indexAt(14), 2);
    // (18 - 10) / 10 * 3 is 2.4, which rounds to two characters past index 1.
    EXPECT_EQ(lig.indexAt(18), 3);
    EXPECT_EQ(lig.indexAt(19.5f), 4);
}

TEST(Layout, CharactersAndBytes) {
    Layout l = lineOf("a世b", {0, 1, 4});
    EXPECT_EQ(l.charCount(), 3);
    EXPECT_EQ(l.byteOfChar(2), 4);
    EXPECT_EQ(l.byteOfChar(3), 5);
    EXPECT_EQ(l.charOfByte(2), 1);  // inside the ideograph
    EXPECT_EQ(l.charOfByte(5), 3);
    EXPECT_FLOAT_EQ(l.caretX(2), 20);
    EXPECT_FLOAT_EQ(l.caretAtByte(4).x, 20);
    // x = 16 lies past the middle of the second glyph, so it gives character 2, which starts at
    // byte 4.
    EXPECT_EQ(l.byteAt(16), 4);

    // An invalid byte is one character of one byte.
    Layout bad = lineOf("a\xffz", {0, 1, 2});
    EXPECT_EQ(bad.charCount(), 3);
    EXPECT_FLOAT_EQ(bad.caretX(2), 20);
}

TEST(Layout, SelectionRectangles) {
    Layout l = lineOf("office", {0, 1, 4, 5});
    // Two of the ligature's three characters are selected, hence two thirds of its width.
    auto r = l.selectionRects(1, 3);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FLOAT_EQ(r[0].x, 10);
    EXPECT_FLOAT_EQ(r[0].width, 20.f / 3);
    EXPECT_FLOAT_EQ(r[0].height, 20);
    EXPECT_TRUE(l.selectionRects(2, 2).empty());
    EXPECT_TRUE(l.selectionRects(4, 1).empty());
    EXPECT_FLOAT_EQ(l.selectionRects(0, 99)[0].width, 40);
}

TEST(Layout, EmptyText) {
    FakeTextSystem sys;
    auto l = sys.shape("", {});
    ASSERT_EQ(l->lines().size(), 1u);
    EXPECT_EQ(l->width(), 0);
    EXPECT_EQ(l->indexAt(10), 0);
    // Without characters, any index is clamped to 0.
    EXPECT_EQ(l->caretX(3), 0);
    EXPECT_GT(l->height(), 0);
}

}  // namespace
}  // namespace tolva::platform::text
