/*
 * Checks that a Painter turns logical drawing calls into operations in device pixels, and that
 * lists holding those operations can be compared and read back. Each painter is made over a
 * DisplayList with a scale, and the tests then look at ops() and at the lookups stopsOf, runsOf,
 * pointsOf and textOf. Data of varying length, such as gradient stops and colour runs, sits in
 * pools beside the operations, so equality and lookups have to take the pools into account.
 */
#include "platform/ui/display_list.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tolva::platform::ui {
namespace {

constexpr Color kRed = Color::rgb(0xff0000);

TEST(Painter, DiscsCirclesAndTrianglesReachTheListInDevicePixels) {
    DisplayList list;
    Painter p(list, 2, {});
    p.disc({10, 10}, 3, kRed);
    p.circle({10, 10}, 4, 1, kRed);
    const Point corners[3] = {{0, 0}, {4, 0}, {0, 4}};
    const GradientStop stops[] = {{0, Color::rgb(0xff0000, 0)}, {1, kRed}};
    p.triangle(corners, 90, stops);
    const GradientStop clear[] = {{0, Color{}}, {1, Color{}}};
    p.triangle(corners, 90, clear);  // nothing visible: nothing drawn
    // A zero radius and a zero line width must add no operation, or the count of 3 below fails.
    p.disc({0, 0}, 0, kRed);
    p.circle({0, 0}, 4, 0, kRed);

    ASSERT_EQ(list.ops().size(), 3u);
    const auto& disc = std::get<DrawRect>(list.ops()[0]);
    // Centre 10 less radius 3 is 7 and the side is 6, so scale 2 gives 14 and 12.
    EXPECT_EQ(disc.rect, (Rect{14, 14, 12, 12}));
    EXPECT_EQ(disc.radii, (Radii{6, 6, 6, 6}));
    const auto& ring = std::get<DrawBorder>(list.ops()[1]);
    EXPECT_EQ(ring.rect, (Rect{12, 12, 16, 16}));
    EXPECT_EQ(ring.widths, (Insets{2, 2, 2, 2}));
    EXPECT_EQ(ring.radii, (Radii{8, 8, 8, 8}));
    const auto& tri = std::get<DrawTriangle>(list.ops()[2]);
    EXPECT_EQ(tri.points[1], (Point{8, 0}));
    // Points are scaled, the angle is not.
    EXPECT_EQ(tri.angle, 90);
    ASSERT_EQ(list.stopsOf(tri).size(), 2u);
    EXPECT_EQ(list.stopsOf(tri)[1].color, kRed);
}

// A layout of one line made by hand, so the text tests depend on no font or shaping.
text::LayoutRef twoGlyphs() {
    text::Line line;
    line.end = 2;
    line.ascent = 8;
    line.height = 10;
    line.glyphs = {{1, 0, 0, 0, 0, 5}, {2, 0, 1, 1, 5, 5}};
    return std::make_shared<const text::Layout>("ab", std::vector<text::Line>{line});
}

TEST(Painter, ColourRunsLiveInThePoolInAscendingOrder) {
    DisplayList list;
    Painter p(list, 2, {});
    const Color kBlue = Color::rgb(0x0000ff);
    // The second run at 4 and the run at 2 do not advance past the run before them, so both are
    // dropped; the last is kept though its colour is unset.
    const ColorRun runs[] = {{0, kRed}, {4, kBlue}, {4, kRed}, {2, kBlue}, {9, Color{}}};
    p.text({1, 10}, twoGlyphs(), {}, runs, {5, 20});
    p.text({1, 10}, twoGlyphs(), {}, kBlue);
    const ColorRun unset[] = {{0, Color{}}, {1, Color{}}};
    p.text({1, 10}, twoGlyphs(), {}, unset);  // nothing visible: nothing drawn
    p.text({1, 10}, twoGlyphs(), {}, std::span<const ColorRun>());

    ASSERT_EQ(list.ops().size(), 2u);
    const auto& many = std::get<DrawText>(list.ops()[0]);
    EXPECT_EQ(many.color, kRed);
    EXPECT_EQ(many.visible, (XRange{10, 40})) << "device pixels";
    const ColorRun kept[] = {{0, kRed}, {4, kBlue}, {9, Color{}}};
    EXPECT_TRUE(std::ranges::equal(list.runsOf(many), kept));
    const auto& one = std::get<DrawText>(list.ops()[1]);
    EXPECT_EQ(one.color, kBlue);
    EXPECT_TRUE(list.runsOf(one).empty()) << "one colour takes no runs";
    EXPECT_EQ(one.visible, XRange{});

    DisplayList other;
    Painter q(other, 2, {});
    // Differs from the runs kept above only in the colour at 4.
    const ColorRun changed[] = {{0, kRed}, {4, kRed}, {9, Color{}}};
    q.text({1, 10}, twoGlyphs(), {}, changed, {5, 20});
    q.text({1, 10}, twoGlyphs(), {}, kBlue);
    EXPECT_NE(list, other) << "runs are part of the drawing";
}

TEST(DisplayList, ListsCompareByWhatTheyDraw) {
    // Colour and mask end are the only inputs, so each unequal pair below differs in a single
    // value.
    auto paint = [](DisplayList& list, Color c, float maskEnd) {
        Painter p(list, 1, {});
        const MaskStop stops[] = {{0, 0}, {maskEnd, 1}};
        p.pushLayer(1, {0, 0, 10, 10}, stops);
        p.fill({0, 0, 10, 10}, c, {2, 2, 2, 2});
        const Point line[] = {{0, 0}, {5, 5}};
        p.stroke(line, 1, c);
        p.popLayer();
    };
    DisplayList a, b, c, d;
    paint(a, kRed, 1);
    paint(b, kRed, 1);
    paint(c, Color::rgb(0xff0001), 1);
    paint(d, kRed, 0.5f);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, d) << "mask stops live in the pools";
    b.clear();
    paint(b, kRed, 1);
    EXPECT_EQ(a, b) << "cleared pools start over";
}

TEST(DisplayList, PoolReferencesPastTheEndNameNothing) {
    // Operations added whole from another list carry that list's pool places.
    DisplayList list;
    DrawTriangle t;
    t.stopStart = 5;
    t.stopCount = 2;
    DrawPath p;
    p.pointStart = 1;
    p.pointCount = 100;
    DrawText x;
    x.textStart = 40;
    x.textLength = 3;
    const Point one[] = {{1, 1}};
    list.addPath(one);
    EXPECT_TRUE(list.stopsOf(t).empty());
    // The pool holds one point, so a start of 1 is already its end; from 0, the count of 100 is
    // cut to the 1 point there.
    EXPECT_TRUE(list.pointsOf(p).empty());
    p.pointStart = 0;
    EXPECT_EQ(list.pointsOf(p).size(), 1u);
    EXPECT_TRUE(list.textOf(x).empty());
    PushLayer l;
    l.stopCount = 4;
    EXPECT_TRUE(list.stopsOf(l).empty());
}

}  // namespace
}  // namespace tolva::platform::ui
