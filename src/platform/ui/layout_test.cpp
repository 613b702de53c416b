/*
 * Builds small element trees in a test window and compares the resulting rectangles, cursor, bound
 * values and build counts with figures worked out by hand. Two tables drive the plain row, column
 * and wrapping cases: an entry's tree goes through show(), and the elements are then looked up by
 * key. The later tests cover grids, text, sticky headers, splits, nesting depth and rebuilding on
 * resize, and some carry on with wheel, drag or resize input. A harness has run its first frame
 * once constructed, so results can be read at once. Builders capture test locals by reference, so
 * those are declared before the harness that reads them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

// Builds `tree` in a window of the given size and returns the harness.
std::unique_ptr<Harness> show(std::function<El()> tree, Size size = {400, 300}) {
    // The builder keeps its own copy of `tree`, as it runs again on later rebuilds, long after
    // show() has returned. Whatever `tree` itself captured by reference must still outlive the
    // harness.
    return std::make_unique<Harness>([tree](Context&) { return tree(); }, size);
}

// One entry of the table: a tree, and where its keyed elements should land in the 400 × 300 window
// that show() makes by default.
struct FlexCase {
    // Printed with a failure, since the generated test name holds just an index.
    const char* name;
    std::function<El()> tree;
    // Rects are x, y, width, height in window coordinates. Keys left out here go unchecked, so a
    // tree may hold helpers such as "in" without an expected rect.
    std::vector<std::pair<const char*, Rect>> expect;
};

class FlexTable : public ::testing::TestWithParam<FlexCase> {};

TEST_P(FlexTable, Rects) {
    const FlexCase& c = GetParam();
    auto h = show(c.tree);
    // EXPECT rather than ASSERT, so one misplaced element does not hide the results for the rest
    // of the entry.
    for (auto& [key, r] : c.expect)
        EXPECT_EQ(h->rect(key), r) << c.name << " " << key;
}

// Keys for the children of a WrapCase, taken by index. An entry with more than five children needs
// more keys here first, or the loop would read past the end.
constexpr const char* kWrapKeys[] = {"w0", "w1", "w2", "w3", "w4"};

// Both sizes are set, so stretching across the container leaves the box alone: in a 300 tall row
// it keeps its own height, where a box without one becomes 300 tall.
El fixedBox(const char* k, float w, float h) {
    return box().key(k).size(w, h);
}

// The root fills the window, so the free space in these entries is counted from 400 × 300, and a
// child of a root row with no height of its own is expected to be 300 tall.
INSTANTIATE_TEST_SUITE_P(Layout, FlexTable,
                         ::
                             testing::Values(FlexCase{"row places children with gap and padding",
                                                      [] {
                                                          // Padding shifts the first child to 10, 10; the gap
                                                          // comes between children, not before the first, so b
                                                          // starts at 10 + 50 + 5 = 65.
                                                          return row()
                                                              .padding(10)
                                                              .gap(5)
                                                              .child(fixedBox("a", 50, 20))
                                                              .child(fixedBox("b", 30, 20));
                                                      },
                                                      {{"a", {10, 10, 50, 20}},
                                                       {"b", {65, 10, 30, 20}}}},
                                             FlexCase{"grow shares the free space by factor",
                                                      [] {
                                                          // The fixed box is taken off first: 400 - 100 = 300
                                                          // is free, and factors 1 and 3 split it into 75 and
                                                          // 225.
                                                          return row()
                                                              .child(box().key("a").grow(1))
                                                              .child(box().key("b").grow(3))
                                                              .child(fixedBox("c", 100, 10));
                                                      },
                                                      {{"a", {0, 0, 75, 300}},
                                                       {"b", {75, 0, 225, 300}},
                                                       {"c", {300, 0, 100, 10}}}},
                                             FlexCase{
                                                 "grow stops at max and gives the rest to others",
                                                 [] {
                                                     // An even split would give 200 each. Once a is held
                                                     // at 50, the 150 it cannot take must go to b, making
                                                     // 350, rather than stay empty at the end of the row.
                                                     return row()
                                                         .child(box().key("a").grow(1).maxWidth(50))
                                                         .child(box().key("b").grow(1));
                                                 },
                                                 {{"a", {0, 0, 50, 300}},
                                                  {"b", {50, 0, 350, 300}}}},
                                             FlexCase{
                                                 "shrink is weighted by basis",
                                                 [] {
                                                     // The children ask for 600 in 400, so 200 has to go.
                                                     // Equal bases lose equal amounts, 100 each.
                                                     return row()
                                                         .child(
                                                             box().key("a").width(300).minWidth(0))
                                                         .child(
                                                             box().key("b").width(300).minWidth(0));
                                                 },
                                                 {{"a", {0, 0, 200, 300}},
                                                  {"b", {200, 0, 200, 300}}}},
                                             FlexCase{
                                                 "shrink stops at min",
                                                 [] {
                                                     // An even loss of 100 would bring a to 200, under
                                                     // its minimum. It stops at 250, having given up 50,
                                                     // and b gives up the other 150.
                                                     return row()
                                                         .child(box().key("a").width(300).minWidth(
                                                             250))
                                                         .child(
                                                             box().key("b").width(300).minWidth(0));
                                                 },
                                                 {{"a", {0, 0, 250, 300}},
                                                  {"b", {250, 0, 150, 300}}}},
                                             FlexCase{
                                                 "shrink 0 keeps the size",
                                                 [] {
                                                     // With a out of the shrinking, the whole excess of
                                                     // 200 falls on b: 300 - 200 = 100.
                                                     return row()
                                                         .child(box().key("a").width(300).shrink(0))
                                                         .child(
                                                             box().key("b").width(300).minWidth(0));
                                                 },
                                                 {{"a", {0, 0, 300, 300}},
                                                  {"b", {300, 0, 100, 300}}}},
                                             FlexCase{
                                                 "a container does not shrink below its content by "
                                                 "default",
                                                 [] {
                                                     // The excess is 100 + 400 - 400 = 100. Shared by
                                                     // basis it would take 20 from a, but a sets no
                                                     // minimum and holds content 250 wide, so it stays at
                                                     // its width of 100 and b takes the full loss. The
                                                     // content's 250 does not widen a either.
                                                     return row()
                                                         .child(box().key("a").width(100).child(
                                                             fixedBox("in", 250, 10)))
                                                         .child(
                                                             box().key("b").width(400).minWidth(0));
                                                 },
                                                 {{"a", {0, 0, 100, 300}},
                                                  {"b", {100, 0, 300, 300}}}},
                                             FlexCase{
                                                 "justify centre, end and space between",
                                                 [] {
                                                     // Centre leaves (400 - 100) / 2 = 150 before the
                                                     // box, end leaves 300. Space between has 400 - 300 =
                                                     // 100 to share over two gaps, so the boxes start at
                                                     // 0, 150 and 300. The y values 0, 10 and 20 come
                                                     // from the rows stacking in the column.
                                                     return column()
                                                         .child(row()
                                                                    .key("r1")
                                                                    .height(10)
                                                                    .justify(Justify::Center)
                                                                    .child(fixedBox("c", 100, 10)))
                                                         .child(row()
                                                                    .height(10)
                                                                    .justify(Justify::End)
                                                                    .child(fixedBox("e", 100, 10)))
                                                         .child(
                                                             row()
                                                                 .height(10)
                                                                 .justify(Justify::SpaceBetween)
                                                                 .child(fixedBox("s1", 100, 10))
                                                                 .child(fixedBox("s2", 100, 10))
                                                                 .child(fixedBox("s3", 100, 10)));
                                                 },
                                                 {{"c", {150, 0, 100, 10}},
                                                  {"e", {300, 10, 100, 10}},
                                                  {"s1", {0, 20, 100, 10}},
                                                  {"s2", {150, 20, 100, 10}},
                                                  {"s3", {300, 20, 100, 10}}}},
                                             FlexCase{
                                                 "cross alignment and stretch",
                                                 [] {
                                                     return column().child(
                                                         row()
                                                             .height(100)
                                                             .align(Align::Center)
                                                             .child(fixedBox("c", 10, 20))
                                                             .child(
                                                                 box().key("s").width(10).alignSelf(
                                                                     Align::Stretch))
                                                             .child(fixedBox("e", 10, 20)
                                                                        .alignSelf(Align::End)));
                                                 },
                                                 {{"c", {0, 40, 10, 20}},
                                                  {"s", {10, 0, 10, 100}},
                                                  {"e", {20, 80, 10, 20}}}},
                                             FlexCase{
                                                 "column sizes from content; margins",
                                                 [] {
                                                     // Stretching allows for margins: a is 400 - 7 = 393
                                                     // wide. Its height of 30 comes from its child, and
                                                     // the top margin counts in the flow, so b starts at
                                                     // 5 + 30 = 35.
                                                     return column()
                                                         .child(box()
                                                                    .key("a")
                                                                    .marginTop(5)
                                                                    .marginLeft(7)
                                                                    .child(fixedBox("in", 40, 30)))
                                                         .child(fixedBox("b", 10, 10));
                                                 },
                                                 {{"a", {7, 5, 393, 30}}, {"b", {0, 35, 10, 10}}}},
                                             FlexCase{"absolute children leave the flow",
                                                      [] {
                                                          // Offsets are measured from the parent's outer
                                                          // edges, not from inside its padding: abs sits at
                                                          // 400 - 5 - 20 = 375, and cover spans the full
                                                          // window. Neither takes space, so next follows flow
                                                          // directly at 10 + 50 = 60.
                                                          return box()
                                                              .padding(10)
                                                              .child(fixedBox("flow", 50, 50))
                                                              .child(box()
                                                                         .key("abs")
                                                                         .top(5)
                                                                         .right(5)
                                                                         .size(20, 20))
                                                              .child(box().key("cover").inset(0))
                                                              .child(fixedBox("next", 50, 50));
                                                      },
                                                      {{"flow", {10, 10, 50, 50}},
                                                       {"abs", {375, 5, 20, 20}},
                                                       {"cover", {0, 0, 400, 300}},
                                                       {"next", {10, 60, 50, 50}}}},
                                             FlexCase{"translate moves the box and its children",
                                                      [] {
                                                          // The child's rect has to include the shift as well,
                                                          // since rects are in window coordinates; c would
                                                          // otherwise stay at 0, 0 while its parent moved.
                                                          return box().child(
                                                              box()
                                                                  .key("t")
                                                                  .size(50, 50)
                                                                  .translate(10, 20)
                                                                  .child(fixedBox("c", 5, 5)));
                                                      },
                                                      {{"t", {10, 20, 50, 50}},
                                                       {"c", {10, 20, 5, 5}}}},
                                             FlexCase{
                                                 "full width in a row; fixed height in a column",
                                                 [] {
                                                     // Filling the width means taking what the fixed
                                                     // sibling leaves, 400 - 100 = 300, without squeezing
                                                     // a.
                                                     return row()
                                                         .child(fixedBox("a", 100, 10))
                                                         .child(box().key("f").fillWidth().minWidth(
                                                             0));
                                                 },
                                                 {{"a", {0, 0, 100, 10}},
                                                  {"f", {100, 0, 300, 300}}}}),
                         [](const ::testing::TestParamInfo<FlexCase>& info) {
                             // GoogleTest allows no spaces or punctuation in these names, which
                             // rules out the descriptive ones. An entry inserted in the middle
                             // renumbers those after it.
                             return "case" + std::to_string(info.index);
                         });

// One entry of the wrapping table. `expect` needs one more element than `children`, because its
// last is compared with the row.
struct WrapCase {
    const char* name;
    float width;  // the wrapping row's
    // Given keys w0, w1 and so on, in this order.
    std::vector<Size> children;
    Align align = Align::Start;
    std::vector<Rect> expect;  // each child's, then the row's own
};

class WrapTable : public ::testing::TestWithParam<WrapCase> {};

// A row with gap 10 and line gap 6 at the top left of the window.
TEST_P(WrapTable, BreaksLinesByMainSize) {
    const WrapCase& c = GetParam();
    auto h = show([&c] {
        // No height is set, so the row's height has to come from its lines; that is what the last
        // expected rect checks.
        El r = row().key("r").width(c.width).gap(10).wrap(6).align(c.align);
        for (std::size_t i = 0; i < c.children.size(); ++i)
            r.child(fixedBox(kWrapKeys[i], c.children[i].w, c.children[i].h));
        // The row sits inside a column because a root is given the whole window, which would hide
        // the height its lines add up to.
        return column().align(Align::Start).child(r);
    });
    // Stops one short of the end, where the row's own rect stands.
    for (std::size_t i = 0; i + 1 < c.expect.size(); ++i)
        EXPECT_EQ(h->rect(kWrapKeys[i]), c.expect[i]) << c.name << " child " << i;
    EXPECT_EQ(h->rect("r"), c.expect.back()) << c.name << " row";
}

// A child moves to a new line when its width plus the gap would pass the row's width. With 300,
// 150 + 10 + 130 = 290 fits and a third child of 150 does not; 145 + 10 + 145 = 300 still fits.
// The next line starts 6 below the tallest child of the last: 30 + 6 = 36. A child wider than the
// row keeps its width on a line of its own. Alignment works within a line: in the centre entry, w2
// is at 46 + (30 - 10) / 2 = 56.
INSTANTIATE_TEST_SUITE_P(
    Layout, WrapTable,
    ::testing::Values(
        WrapCase{"all fit on one line",
                 400,
                 {{100, 20}, {50, 30}, {80, 10}},
                 Align::Start,
                 {{0, 0, 100, 20}, {110, 0, 50, 30}, {170, 0, 80, 10}, {0, 0, 400, 30}}},
        WrapCase{"the third breaks; each line is as tall as its tallest",
                 300,
                 {{150, 20}, {130, 30}, {150, 20}},
                 Align::Start,
                 {{0, 0, 150, 20}, {160, 0, 130, 30}, {0, 36, 150, 20}, {0, 0, 300, 56}}},
        WrapCase{"exactly filling a line does not break",
                 300,
                 {{145, 20}, {145, 20}, {10, 10}},
                 Align::Start,
                 {{0, 0, 145, 20}, {155, 0, 145, 20}, {0, 26, 10, 10}, {0, 0, 300, 36}}},
        WrapCase{"a narrower row gives one child a line",
                 140,
                 {{100, 20}, {50, 30}, {80, 10}},
                 Align::Start,
                 {{0, 0, 100, 20}, {0, 26, 50, 30}, {60, 26, 80, 10}, {0, 0, 140, 56}}},
        WrapCase{"a child wider than the line stands alone and overflows",
                 200,
                 {{50, 10}, {260, 20}, {40, 10}},
                 Align::Start,
                 {{0, 0, 50, 10}, {0, 16, 260, 20}, {0, 42, 40, 10}, {0, 0, 200, 52}}},
        WrapCase{"a wide child first still shares no line",
                 200,
                 {{260, 20}, {40, 10}},
                 Align::Start,
                 {{0, 0, 260, 20}, {0, 26, 40, 10}, {0, 0, 200, 36}}},
        WrapCase{"centre aligns within each line's own height",
                 200,
                 {{90, 20}, {90, 40}, {90, 10}, {90, 30}},
                 Align::Center,
                 {{0, 10, 90, 20},
                  {100, 0, 90, 40},
                  {0, 56, 90, 10},
                  {100, 46, 90, 30},
                  {0, 0, 200, 76}}},
        WrapCase{"end aligns within each line",
                 200,
                 {{90, 20}, {90, 40}, {150, 10}},
                 Align::End,
                 {{0, 20, 90, 20}, {100, 0, 90, 40}, {0, 46, 150, 10}, {0, 0, 200, 56}}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) {
        return "case" + std::to_string(info.index);
    });

// Lines are broken by the widths before growing: 80 + 10 + 80 = 170 fits in 200, and c's 120 does
// not. Growing then happens line by line, so a and c, alone in having a factor on their lines,
// each gain the 30 left over there.
TEST(Wrap, GrowFillsEachLineAndStretchTakesTheLineHeight) {
    auto h = show([] {
        return column()
            .align(Align::Start)
            .child(row()
                       .key("r")
                       .width(200)
                       .wrap()
                       .gap(10)
                       .child(box().key("a").width(80).height(20).grow(1))
                       .child(box().key("b").width(80).height(30))
                       .child(box().key("c").width(120).grow(1))
                       .child(box().key("d").width(40).height(12)));
    });
    // 80 + 30 = 110 wide; the height of 20 was set, so it does not stretch to the line's 30.
    EXPECT_EQ(h->rect("a"), (Rect{0, 0, 110, 20}));
    EXPECT_EQ(h->rect("b"), (Rect{120, 0, 80, 30}));
    // Without a height, c stretches to its line, which d's 12 sets; gap 10
    // between lines as no line gap was given.
    EXPECT_EQ(h->rect("c"), (Rect{0, 40, 150, 12}));
    EXPECT_EQ(h->rect("d"), (Rect{160, 40, 40, 12}));
    // Line heights plus the gap between them: 30 + 10 + 12 = 52.
    EXPECT_EQ(h->rect("r"), (Rect{0, 0, 200, 52}));
}

// The same rules with the axes swapped. 60 + 4 + 30 = 94 fits in the height of 100, and another 4
// + 40 does not, so d opens a second column.
TEST(Wrap, AColumnWrapsIntoFurtherColumns) {
    auto h = show([] {
        return row()
            .align(Align::Start)
            .child(column()
                       .key("c")
                       .height(100)
                       .wrap(8)
                       .gap(4)
                       .child(fixedBox("a", 30, 60))
                       .child(fixedBox("b", 50, 30))
                       .child(fixedBox("d", 20, 40)));
    });
    EXPECT_EQ(h->rect("a"), (Rect{0, 0, 30, 60}));
    EXPECT_EQ(h->rect("b"), (Rect{0, 64, 50, 30}));
    // The first column is as wide as its widest child, 50, and the gap between columns is 8.
    EXPECT_EQ(h->rect("d"), (Rect{58, 0, 20, 40}));
    // With no width set, it comes from the columns: 50 + 8 + 20 = 78.
    EXPECT_EQ(h->rect("c"), (Rect{0, 0, 78, 100}));
}

TEST(Grid, FractionContentAndFixedColumnsWithGaps) {
    auto h = show([] {
        return grid({Track::fr(1), Track::content(), Track::px(50)})
            .columnGap(10)
            .rowGap(4)
            .child(box().key("a").height(20))
            .child(fixedBox("b", 60, 30))
            .child(box().key("c").height(10))
            .child(box().key("d").height(5).cell(1, 1, 2));
    });
    // 400 - 60 - 50 - 20 gaps = 270 for the fraction column.
    EXPECT_EQ(h->rect("a"), (Rect{0, 0, 270, 20}));
    // The content column takes its width from b, and starts after the fraction column and a gap:
    // 270 + 10 = 280.
    EXPECT_EQ(h->rect("b"), (Rect{280, 0, 60, 30}));
    EXPECT_EQ(h->rect("c"), (Rect{350, 0, 50, 10}));
    // cell() takes row, column and column span, counted from 0. Spanning the last two columns
    // includes the gap between them, 60 + 10 + 50 = 120, and the second row starts below the
    // tallest cell of the first, 30 + 4 = 34.
    EXPECT_EQ(h->rect("d"), (Rect{280, 34, 120, 5}));
}

TEST(Grid, CellsOutOfRangeAreBounded) {
    auto h = show([] {
        return grid({Track::fr(1), Track::fr(1)}).child(box().key("x").height(10).cell(0, 9, 9));
    });
    // Column 9 is brought back to the last one, 1, and the span of 9 is cut to the single column
    // left there, so x gets the right half of the window.
    EXPECT_EQ(h->rect("x"), (Rect{200, 0, 200, 10}));
}

TEST(Text, OneLineCutsToWidth) {
    auto h = show([] {
        return row().child(box().key("w").width(40).child(text("abcdefghijklmnop").key("t")));
    });
    Node* t = h->find("t");
    // An ASSERT, because the checks below dereference both the node and its layout.
    ASSERT_TRUE(t && t->text->layout);
    EXPECT_EQ(t->rect.w, 40);
    EXPECT_TRUE(t->text->layout->truncated());
    // Cut text is still drawn, as a single entry in the display list.
    ASSERT_EQ(h->displayList().texts().size(), 1u);
}

TEST(Text, NaturalWidthInARow) {
    // Four characters at size 10 give 4 × 5 = 20: text in a row keeps its natural width instead of
    // spreading over the 400 available.
    auto h = show([] { return row().child(text("abcd").key("t").fontSize(10)); });
    // The fake text system gives 0.5 × size per character.
    EXPECT_EQ(h->rect("t").w, 20);
}

TEST(Sticky, HeaderStaysAtTheTopOfItsScrollView) {
    auto h = show([] {
        // The view shows 100 of a section that is 20 + 20 × 20 = 420 tall, so the section stays in
        // sight long after its header would have scrolled off.
        El s = scroll().key("s").height(100);
        El section = column().key("section");
        section.child(box().key("head").height(20).stickyTop(0));
        for (int i = 0; i < 20; ++i)
            section.child(box().height(20));
        // The extra 200 below the section gives 420 + 200 - 100 = 520 of scrolling. Without it
        // there would be 320, short of the 400 at which the section's end starts to push the
        // header out.
        return column().child(s.child(section).child(box().height(200)));
    });
    EXPECT_EQ(h->rect("head").y, 0);
    // A positive wheel delta moves the content up. The section goes to -150, and its header would
    // go with it if it did not stick.
    h->wheel({10, 10}, {0, 150});
    EXPECT_EQ(h->rect("section").y, -150);
    EXPECT_EQ(h->rect("head").y, 0);
    // Pushed out once its section scrolls away.
    h->wheel({10, 10}, {0, 400});
    // Comparing the two bottoms keeps the check independent of where exactly the scroll comes to
    // rest.
    EXPECT_EQ(h->rect("head").bottom(), h->rect("section").bottom());
}

TEST(Split, PercentAndMinimumPanes) {
    // Read by the builder on each run, so assigning it later changes the split at the next
    // rebuild.
    float percent = 25;
    auto h = show([&] {
        return split(Axis::Horizontal, percent, box().key("l"), box().key("r"))
            .splitGap(4)
            .minPanes(50, 100);
    });
    // The percentage applies to what the divider leaves: 25% of 400 - 4 = 396 is 99, and the right
    // pane starts at 99 + 4 = 103.
    EXPECT_EQ(h->rect("l"), (Rect{0, 0, 99, 300}));
    EXPECT_EQ(h->rect("r"), (Rect{103, 0, 297, 300}));
    // 90% of 396 is 356.4, which would leave the right pane under its minimum of 100.
    percent = 90;
    h->window().rebuild();
    h->frame();
    EXPECT_EQ(h->rect("l").w, 296);  // 396 - 100
}

TEST(Split, DraggingTheDividerWritesTheBoundValue) {
    float width = 100;
    auto h = show([&] {
        return splitPixels(Axis::Horizontal, width, box().key("l"), box().key("r"))
            .splitGap(2)
            .minPanes(20, 20);
    });
    EXPECT_EQ(h->rect("l").w, 100);
    EXPECT_EQ(h->window().cursor(), Cursor::Arrow);
    // The divider covers 100 to 102, between the panes, so 101 is on it.
    h->move({101, 50});
    EXPECT_EQ(h->window().cursor(), Cursor::ResizeColumn);
    h->drag({101, 50}, {151, 60});
    // The drag writes to the test's own variable, 100 + 50; the movement of 10 down has no effect
    // on a horizontal split.
    EXPECT_EQ(width, 150);
    EXPECT_EQ(h->rect("l").w, 150);
    // Starts at 151 because the divider has moved with the pane. The target lies far outside the
    // window, so the right pane's minimum decides where the drag ends.
    h->drag({151, 50}, {1000, 50});
    EXPECT_EQ(width, 378);  // 400 - 2 - 20
}

TEST(Depth, ElementsBelowTheLimitAreDropped) {
    auto h = show([] {
        El top = box().key("top");
        // The loop relies on copies of an El standing for the same element: cur begins as a copy
        // of top, and what is added through it has to show up in the tree that is returned.
        El cur = top;
        for (int i = 0; i < 5000; ++i) {
            El next = box();
            cur.child(next);
            cur = next;
        }
        // Set after the loop, so the key belongs to the innermost of the 5000 boxes.
        cur.key("deepest");
        return top;
    });
    // The tree is cut at the limit, not rejected: its upper part is still there to be found.
    EXPECT_NE(h->find("top"), nullptr);
    EXPECT_EQ(h->find("deepest"), nullptr);
}

}  // namespace
}  // namespace tolva::platform::ui

namespace tolva::platform::ui {
namespace {

// A builder that wraps to its own width (as the editor's soft wrap does):
// every painted frame shows what it built for the size it is painted at.
TEST(RebuildOnResize, APaintedFrameIsAlwaysBuiltForItsOwnSize) {
    float side = 300;
    bool marked = true;
    int builds = 0;
    // The width the builder read, beside the width the painter was given; the two are equal when a
    // frame was built for its own size.
    struct Painted {
        float builtFor, paintedAt;
    };
    std::vector<Painted> painted;
    Harness h(
        [&](Context& c) {
            ++builds;
            // The bounds come from the latest layout, so a first pass after a size change reads
            // the old width, and the second pass reads the new one.
            float sawWidth = c.boundsOf("wrapped").w;
            // `sawWidth` is captured by value to tie the painter to the build that made it, while
            // `painted` is shared by all builds. The painter stretches across the column, so its
            // box is as wide as "wrapped".
            El wrapped = column().key("wrapped").grow().child(
                painter([&painted, sawWidth](Painter&, const PaintArgs& a) {
                    painted.push_back({sawWidth, a.box.w});
                }).height(10));
            if (marked) wrapped.rebuildOnResize();
            return row().child(box().width(side)).child(wrapped);
        },
        {800, 600});
    auto last = [&] { return painted.back(); };
    EXPECT_EQ(last().builtFor, 500) << "the first frame too";
    EXPECT_EQ(last().paintedAt, 500);
    // The first build had no layout to read from. It laid the element out at 800 - 300 = 500, and
    // the second build then saw that width.
    EXPECT_EQ(builds, 2);

    h.resize({1000, 600});
    EXPECT_EQ(last().builtFor, 700);
    // Here the window keeps its size and a sibling shrinks, so the second pass must follow the
    // element's own width, 1000 - 100 = 900, not the window's.
    side = 100;  // a model change that moves it
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(last().builtFor, 900);
    EXPECT_EQ(last().paintedAt, 900);

    // Unchanged sizes build once.
    int before = builds;
    h.window().rebuild();
    h.frame();
    // The build reads 900 and is laid out at 900, so no second pass follows.
    EXPECT_EQ(builds, before + 1);

    // Unmarked, a resize shows one frame built for the old size.
    marked = false;
    // The builder sets the mark, so it has to run once more before the element is without it. The
    // width is still 900 at this point.
    h.window().rebuild();
    h.frame();
    h.resize({800, 600});
    // With no second pass, the painter built from the old 900 is painted at 800 - 100 = 700.
    EXPECT_EQ(last().builtFor, 900);
    EXPECT_EQ(last().paintedAt, 700);
}

// A builder whose size follows what it saw never settles: it is built twice,
// not without end.
TEST(RebuildOnResize, ABuilderChasingItsOwnSizeIsBuiltOnceMore) {
    int builds = 0;
    Harness h([&](Context& c) {
        ++builds;
        // 0 before the first layout. Asking for 10 more than was seen means that the size differs
        // after each pass, so a loop that waited for it to settle would not end.
        float w = c.boundsOf("chaser").w;
        return row().child(box().key("chaser").width(w + 10).height(10).rebuildOnResize());
    });
    int before = builds;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(builds, before + 2);
    // Widths run 10 and 20 in the first frame, then 30 and 40 in the second, so four builds give
    // 40. This also shows that the second pass reads the layout of the first.
    EXPECT_EQ(h.rect("chaser").w, float(builds * 10)) << "each build widened it by 10";
}

// New elements stay new through the second pass: one that fades in when it
// enters still does.
TEST(RebuildOnResize, TheSecondPassKeepsWhatIsNewToTheFrame) {
    bool open = false;
    Harness h([&](Context& c) {
        El root = row().key("root").rebuildOnResize();
        if (open)
            root.child(box()
                           .key("entering")
                           .size(c.boundsOf("root").w / 2, 20)
                           .background(Color::rgb(0x102030))
                           .transition(Transition().entering(Motion::fade())));
        return root;
    });
    // Fixes the root's previous width at 600, so that the resize to 800 is certain to change it
    // and bring on a second pass.
    h.resize({600, 300});
    // No rebuild is asked for: the resize below runs the builder, which then adds the element.
    open = true;
    h.resize({800, 300});
    // Half of 800, so the second pass did run; the first read 600 and made the element 300 wide.
    EXPECT_EQ(h.rect("entering").w, 400);
    // The element was already in the tree of the first pass. Had the second taken it for an old
    // one, no fade would have started and no further frame would be due.
    EXPECT_TRUE(h.window().needsFrame()) << "its fade runs";
}

}  // namespace
}  // namespace tolva::platform::ui
