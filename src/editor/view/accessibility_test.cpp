/*
 * Checks the line boxes, the comparison nodes and their ids on small editors whose geometry can be
 * worked out by hand. `painted` builds a plain text and marks it as painted without a window, and
 * `withDeleted` adds a block of deleted lines to it. The tests then set folds, decorations or the
 * scroll position directly and compare the results with rectangles from `row`. Text rows are 20
 * high, so line n starts at 20n unless something above it is hidden or inserted.
 */
#include "editor/view/accessibility.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tolva::editor {
namespace {

using platform::ui::Rect;

constexpr float kLine = 20;

// Ten lines "l0".."l9" in a painted 200x100 box with a 10 px gutter: five
// lines in view from the scroll position.
std::unique_ptr<Editor> painted(double scrollY = 0, int lines = 10) {
    std::string text;
    for (int i = 0; i < lines; i++)
        text += (i ? "\n" : "") + std::string("l") + std::to_string(i);
    auto e = std::make_unique<Editor>();
    e->view.buf = NewBuffer(text);
    e->sync();
    e->view.lineHeight = kLine;
    e->view.layout = std::make_shared<FixedLayout>(8, kLine);
    e->frame.box = {0, 0, 200, 100};
    e->frame.gutterW = 10;
    e->scroll.y = scrollY;
    // All lines count as shown, more than fit the box, so the visibility test alone decides what
    // is left out.
    e->shown.lines = {0, lines - 1};
    // The two counters must match, or every query on this editor returns nothing.
    e->builds = e->paintedBuild = 1;
    return e;
}

// `y` is on screen, after scrolling. The gutter takes 10 of the 200 width, which leaves 190
// starting at x = 10.
Rect row(double y, double h = kLine) {
    return {10, static_cast<float>(y), 190, static_cast<float>(h)};
}

std::vector<AccessLine> nodes(Editor& e, uint64_t parent = 77) {
    std::vector<AccessLine> out;
    accessLines(e, parent, [&](AccessLine n) { out.push_back(std::move(n)); });
    return out;
}

TEST(AccessIdentity, SplitMixOfParentAndIndexNeverZero) {
    // The first SplitMix64 output from seed 0.
    EXPECT_EQ(nodeIdentity(0, 1), 0xE220A8397B1DCDAFULL);
    // A zero result is moved to 1.
    EXPECT_EQ(nodeIdentity(0, 0), 1u);
    EXPECT_NE(saltedIdentity(0, 0), 0u);
    // Starts at 1 because the callers pass the line number plus one.
    for (uint64_t k = 1; k < 200; k++) {
        EXPECT_NE(nodeIdentity(42, k), 0u);
        EXPECT_NE(nodeIdentity(42, k), saltedIdentity(42, k));
        EXPECT_NE(nodeIdentity(42, k), nodeIdentity(43, k));
        EXPECT_EQ(nodeIdentity(42, k), nodeIdentity(42, k));
    }
}

TEST(LineBoxes, NothingBeforeTheLayoutIsPainted) {
    auto e = painted();
    e->paintedBuild = 0;
    EXPECT_TRUE(lineBoxes(*e, 0, 9).empty());
    e->paintedBuild = 1;
    e->frame.box.h = 0;
    EXPECT_TRUE(lineBoxes(*e, 0, 9).empty());
    // The box still has no height here, so the result is empty because of the frame and not for
    // want of decorations.
    e->options.decor = std::make_shared<SideDecor>();
    EXPECT_TRUE(nodes(*e).empty());
}

TEST(LineBoxes, VisibleLinesOnlyWithFullBoundsOfPartlyVisibleOnes) {
    auto e = painted(30);
    const std::vector<LineBox> want = {
        {1, 0, row(-10)}, {2, 0, row(10)}, {3, 0, row(30)},
        {4, 0, row(50)},  {5, 0, row(70)}, {6, 0, row(90)},
    };
    EXPECT_EQ(lineBoxes(*e, 0, 9), want);
    // Lines count from the first line of the value.
    const std::vector<LineBox> part = {{0, 0, row(10)}, {1, 0, row(30)}};
    EXPECT_EQ(lineBoxes(*e, 2, 3), part);
}

TEST(LineBoxes, FoldedLinesShareTheBoxOfTheFoldLine) {
    auto e = painted();
    e->folds = {{1, 3}};  // lines 2 and 3 hidden
    const std::vector<LineBox> want = {
        {0, 0, row(0)},  {1, 0, row(20)}, {2, 2, row(20)},
        {4, 0, row(40)}, {5, 0, row(60)}, {6, 0, row(80)},
    };
    EXPECT_EQ(lineBoxes(*e, 0, 9), want);

    // A fold running to the end of the text.
    auto f = painted(0, 4);
    f->folds = {{2, 3}};
    const std::vector<LineBox> end = {
        {0, 0, row(0)}, {1, 0, row(20)}, {2, 0, row(40)}, {3, 0, row(40)}};
    EXPECT_EQ(lineBoxes(*f, 0, 3), end);
}

TEST(LineBoxes, CollapsedLinesSeparatorStandsForItsLines) {
    auto e = painted(0, 6);
    e->options.decor = std::make_shared<SideDecor>();
    e->options.decor->hide = {{1, 3}};
    LineBlock sep;
    sep.line = 4;
    sep.kind = 2;
    sep.height = 10;
    sep.from = 1;
    sep.to = 4;
    e->options.decor->blks = {sep};
    e->options.decor->blksV++;
    const std::vector<LineBox> want = {
        {0, 0, row(0)}, {1, 3, row(20, 10)}, {4, 0, row(30)}, {5, 0, row(50)}};
    EXPECT_EQ(lineBoxes(*e, 0, 5), want);
}

TEST(AccessLines, LinesWithRolesNumbersAndStableIds) {
    auto e = painted();
    auto side = std::make_shared<SideDecor>();
    side->hunkLines = {{2, 4}};
    e->options.decor = side;
    const std::vector<AccessLine> got = nodes(*e);
    ASSERT_EQ(got.size(), 5u);
    const uint8_t roles[] = {accessRole::text, accessRole::text, accessRole::insertion,
                             accessRole::insertion, accessRole::text};
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].ID, nodeIdentity(77, i + 1));
        EXPECT_EQ(got[i].Role, roles[i]);
        EXPECT_EQ(got[i].Label, "l" + std::to_string(i));
        EXPECT_EQ(got[i].Description, "Line " + std::to_string(i + 1));
        EXPECT_EQ(got[i].Bounds, row(20.0 * static_cast<double>(i)));
    }
    side->old = true;
    EXPECT_EQ(nodes(*e)[2].Role, accessRole::deletion);
    // Scrolled on, a line keeps its id.
    e->scroll.y = 40;
    EXPECT_EQ(nodes(*e)[0].ID, nodeIdentity(77, 3));
}

TEST(AccessLines, EmptyOldSideHasNoLineNodes) {
    auto e = painted(0, 1);
    auto side = std::make_shared<SideDecor>();
    side->old = true;
    // The text still has its one line; the flag alone keeps it from becoming a node.
    side->noLines = true;
    e->options.decor = side;
    EXPECT_TRUE(nodes(*e).empty());
}

TEST(AccessLines, NumbersAreNotGrouped) {
    auto e = painted(0, 1);
    auto side = std::make_shared<SideDecor>();
    side->excerpts = {{0, 12344}};
    e->options.decor = side;
    const std::vector<AccessLine> got = nodes(*e);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Description, "Line 12345");
}

// A unified comparison: old lines "a", "b", "c" deleted above new line 2.
std::unique_ptr<Editor> withDeleted(double scrollY, bool hideLine) {
    auto e = painted(scrollY);
    auto side = std::make_shared<SideDecor>();
    // An empty range: no new line belongs to the hunk, so l2 is plain text.
    side->hunkLines = {{2, 2}};
    // "b" takes two rows from 20 to 60, which puts "c" at 60 and makes the block four rows, 80,
    // high.
    side->deletedTops = {{0, 20, 60}};
    side->oldText = rope::Text().Replace(0, 0, "x\na\nb\nc");
    side->oldWraps = {0, 0, 1, 0};  // "b" wraps onto two rows
    if (hideLine) side->hide = {{2, 2}};
    e->options.decor = side;
    LineBlock del;
    del.line = 2;
    del.kind = 1;
    del.hunk = 0;
    del.from = 1;
    del.to = 4;
    del.height = 80;
    del.sticky = hideLine;
    e->options.decor->blks = {del};
    e->options.decor->blksV++;
    return e;
}

TEST(AccessLines, DeletedLinesBetweenLines) {
    auto e = withDeleted(20, false);
    const std::vector<AccessLine> got = nodes(*e);
    // l1, then the deleted lines at 40, 60 (two rows) and 100; the view is
    // 20 to 120.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].Label, "l1");
    const char* labels[] = {"a", "b", "c"};
    const double tops[] = {20, 40, 80};
    const double heights[] = {20, 40, 20};
    for (int i = 0; i < 3; i++) {
        const AccessLine& n = got[static_cast<size_t>(1 + i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(n.Role, accessRole::deletion);
        EXPECT_EQ(n.ID, saltedIdentity(77, static_cast<uint64_t>(2 + i)));
        EXPECT_EQ(n.Label, labels[i]);
        EXPECT_EQ(n.Description, "Old line " + std::to_string(2 + i));
        EXPECT_EQ(n.Bounds, row(tops[i], heights[i]));
    }

    // Scrolled past the first deleted lines: the walk starts just before
    // the first one below the top and stops at the bottom.
    auto s = withDeleted(95, false);
    const std::vector<AccessLine> later = nodes(*s);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later[0].Label, "b");
    EXPECT_EQ(later[1].Label, "c");
    EXPECT_EQ(later[2].Label, "l2");
}

TEST(AccessLines, DeletedLinesKeptOnAHiddenLineAreStillRead) {
    auto e = withDeleted(0, true);
    std::vector<std::string> labels;
    for (const AccessLine& n : nodes(*e))
        labels.push_back(n.Label);
    // The view ends where "c" starts.
    EXPECT_EQ(labels, (std::vector<std::string>{"l0", "l1", "a", "b"}));
}

TEST(AccessLines, DeletedBlockWithoutRecordedTopsGivesNothing) {
    auto e = withDeleted(0, false);
    // Two tops for three deleted lines drop the whole block. It keeps its height all the same, so
    // l2 stays at 120, below the view, and l0 and l1 are left.
    e->options.decor->deletedTops = {{0, 20}};
    EXPECT_EQ(nodes(*e).size(), 2u);
    e->options.decor->deletedTops.clear();
    EXPECT_EQ(nodes(*e).size(), 2u);
}

}  // namespace
}  // namespace tolva::editor
