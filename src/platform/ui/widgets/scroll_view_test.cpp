/*
 * Checks the scroll bar on scroll views and virtual lists, then the row and text selections. The
 * scrolling tests drive a Harness with wheel, drag and click and compare the resulting offsets
 * with ones worked out from the thumb's geometry. The selection tests need no window: they call
 * the selection directly, and one of them replays random steps against a plain set. Within a test
 * the steps build on each other, so their order matters.
 */
#include "platform/ui/widgets/scroll_view.h"

#include <gtest/gtest.h>

#include "base/random_testing.h"
#include "platform/ui/harness.h"
#include "platform/ui/widgets/list_selection.h"
#include "platform/ui/widgets/scrollbar.h"

namespace tolva::platform::ui::widgets {
namespace {

// Rows of 20 px each, so tall(50) is 1000 px high.
El tall(int rows) {
    El col = column();
    for (int i = 0; i < rows; ++i)
        col.child(box().height(20));
    return col;
}

// 1000 px of content in a 200 px view gives offsets from 0 to 800. The test goes from 100 by wheel
// to 500 by drag and 800 by a track press.
TEST(ScrollView, WheelAndBarDragMoveTheKeyedOffset) {
    Harness h([&](Context& c) {
        return column().child(scrollView(c, "list", tall(50), {.maxHeight = 200}));
    });
    Rect view = h.rect("list");
    EXPECT_EQ(view.h, 200);
    h.wheel(centerOf(view), {0, 100});
    EXPECT_EQ(h.find("list")->scroll.y, 100);
    // The thumb: 200 px of a 1000 px content on a 200 px track is 40 long,
    // at 100 / 800 of the remaining 160.
    const Theme& t = h.window().theme();
    ScrollbarBar bar{view, false, 200, 1000, 100, t.scrollbar};
    Rect thumb = thumbRect(bar);
    EXPECT_FLOAT_EQ(thumb.y, view.y + 20);
    EXPECT_FLOAT_EQ(thumb.h, 40);
    // Dragging the thumb down by 80 px moves the content by 400.
    Point grab{thumb.x + thumb.w / 2, thumb.y + 10};
    // The press lands 10 px into the 40 px thumb, so the thumb does not jump. 80 of the 160 px of
    // travel is half of the 800 range.
    h.drag(grab, grab + Point{0, 80});
    EXPECT_FLOAT_EQ(h.find("list")->scroll.y, 500);
    // A press on the track centres the thumb on the pointer.
    h.click(Point{thumb.x + 1, view.y + 180});
    // The thumb's start would be 160, the whole travel, so this is also the largest offset, 800.
    EXPECT_FLOAT_EQ(h.find("list")->scroll.y, (180 - 20) / 160.f * 800);
    // The thumb is painted in the theme's colour.
    h.move(Point{700, 500});
    bool painted = false;
    for (const DrawOp& op : h.displayList().ops())
        if (auto* r = std::get_if<DrawRect>(&op); r && r->color == t.scrollbar.thumb)
            painted = true;
    EXPECT_TRUE(painted);
}

// The 40 px row fits in the 200 px limit. The click lands 2 px from the right edge, where the bar
// lies, and must still reach the row.
TEST(ScrollView, NothingToScrollDrawsNoBarAndLeavesTheEdgeClickable) {
    int clicks = 0;
    Harness h([&](Context& c) {
        El content = box().key("row").height(40).onClick([&](int) { ++clicks; });
        return column().child(scrollView(c, "list", content, {.maxHeight = 200}));
    });
    Rect row = h.rect("row");
    // One more frame, so that a rebuild asked for while painting would have taken effect before
    // the click.
    h.frame();
    h.click(Point{row.right() - 2, row.y + 5});
    EXPECT_EQ(clicks, 1);
    for (const DrawOp& op : h.displayList().ops())
        EXPECT_FALSE(std::holds_alternative<DrawRect>(op));
}

// 1000 rows of 20 px make 20000 px in a 300 px view, so the largest offset is 19700.
TEST(ListView, TheBarShowsAndMovesTheListsPlace) {
    Harness h([&](Context& c) {
        ListRows rows;
        rows.count = 1000;
        rows.rowHeight = 20;
        auto build = [](std::size_t) { return box(); };
        rows.build = build;
        return column().child(listView(c, "list", rows).height(300));
    });
    // The position is kept under the list's key, so a fresh Context on the same window finds it.
    auto offset = [&] {
        Context c(h.window());
        return listPosition(c, "list").offset;
    };
    Rect view = h.rect("list");
    const Theme& t = h.window().theme();
    ScrollbarBar bar{view, false, 300, 20000, 0, t.scrollbar};
    Rect thumb = thumbRect(bar);
    EXPECT_EQ(thumb.y, view.y);
    // Dragged to the track's end, the list shows its last rows.
    Point grab{thumb.x + thumb.w / 2, thumb.y + 2};
    // 400 px is more than the 300 px track, so the thumb's place is clamped to the end.
    h.drag(grab, grab + Point{0, 400});
    EXPECT_EQ(offset(), 20000 - 300);
    // A press on the track centres the thumb there; the wheel over the bar
    // scrolls the list.
    h.click(Point{thumb.x + 1, view.y + 150});
    // A thumb of length L centred at 150 starts at 150 - L/2 of a travel of 300 - L, which is one
    // half for whatever L, hence 9850.
    EXPECT_NEAR(offset(), (20000 - 300) / 2.0, 200);
    double before = offset();
    h.wheel(Point{thumb.x + 1, view.y + 10}, {0, 40});
    EXPECT_EQ(offset(), before + 40);
}

TEST(ListSelection, ClicksWithModifiers) {
    ListSelection s;
    s.click(2, mods::None);
    s.click(5, mods::Shift);
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{2, 3, 4, 5}));
    s.click(8, mods::Ctrl);
    // Ctrl on a selected row removes it but still makes it the anchor, which the next range starts
    // from.
    s.click(3, mods::Ctrl);
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{2, 4, 5, 8}));
    s.click(6, mods::Ctrl | mods::Shift);  // adds the range from the anchor (3)
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{2, 3, 4, 5, 6, 8}));
    // Drops rows 5, 6 and 8; the anchor 3 is below the new count and stays.
    s.clamp(5);
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{2, 3, 4}));
    EXPECT_EQ(s.anchor(), 3u);
    // Extending by keyboard replaces the selection with the range from the anchor, here 3 down to
    // 0.
    s.moveTo(0, true);
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{0, 1, 2, 3}));
    s.selectAll(3);
    EXPECT_EQ(s.rows().size(), 3u);
    s.click(1, mods::None);
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{1}));
}

// Clicks with every modifier, keyboard motion, select-all and clamping
// against a plain set of rows; the runs stay sorted, apart and merged.
TEST(ListSelection, RunsAgreeWithASetOfRows) {
    for (auto seed : tolva::testing::seeds(1, 20)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        ListSelection s;
        std::set<std::size_t> model;
        std::size_t anchor = 0;
        std::size_t count = 60;
        for (int64_t step = 0; step < tolva::testing::steps(300); ++step) {
            std::size_t row = std::size_t(rng.below(int64_t(count)));
            // Adds both ends and what lies between, whichever end is larger.
            auto span = [&](std::size_t a, std::size_t b) {
                for (std::size_t i = std::min(a, b); i <= std::max(a, b); ++i)
                    model.insert(i);
            };
            switch (rng.below(7)) {
                case 0:
                    s.click(row, mods::None);
                    model = {row};
                    anchor = row;
                    break;
                case 1:
                case 2:
                    s.click(row, mods::Ctrl);
                    // erase returns 0 when the row was not in the set, so this toggles it.
                    if (!model.erase(row)) model.insert(row);
                    anchor = row;
                    break;
                case 3:
                    // Shift replaces the selection by the span and leaves the anchor, so a later
                    // Shift click starts from the same row.
                    s.click(row, mods::Shift);
                    model.clear();
                    span(anchor, row);
                    break;
                case 4:
                    s.moveTo(row, true);
                    model.clear();
                    span(anchor, row);
                    break;
                case 5:
                    // With Ctrl as well, the span is added to what is selected; the anchor stays
                    // here too.
                    s.click(row, mods::Ctrl | mods::Shift);
                    span(anchor, row);
                    break;
                default:
                    if (rng.chance(0.3)) {
                        s.selectAll(count);
                        model.clear();
                        if (count) span(0, count - 1);
                    } else {
                        // At least 1, so there is a row to draw in the next step and count - 1
                        // cannot wrap. The count may also grow again, which leaves the selection
                        // as it is.
                        count = std::size_t(rng.between(1, 60));
                        s.clamp(count);
                        model.erase(model.lower_bound(count), model.end());
                        // An anchor past the end moves to the last row.
                        if (anchor >= count) anchor = count - 1;
                    }
            }
            ASSERT_EQ(s.rows(), model);
            ASSERT_EQ(s.count(), model.size());
            ASSERT_EQ(s.anchor(), anchor);
            // Runs two past the largest count of 60, so rows that cannot be selected are asked for
            // too.
            for (std::size_t i = 0; i < 62; ++i)
                ASSERT_EQ(s.contains(i), model.count(i) != 0) << i;
            auto runs = s.ranges();
            for (std::size_t i = 0; i < runs.size(); ++i) {
                ASSERT_LT(runs[i].from, runs[i].to);
                if (i > 0) {
                    // The end of a run is exclusive, so equality would mean two touching runs that
                    // should have been merged.
                    ASSERT_LT(runs[i - 1].to, runs[i].from);
                }
            }
        }
    }
}

// The toggle in the middle splits the one run into 0 to 50000 and 50001 to 100000, ends exclusive.
TEST(ListSelection, SelectingAllOfALongListIsOneRun) {
    ListSelection s;
    s.selectAll(100'000);
    EXPECT_EQ(s.ranges().size(), 1u);
    EXPECT_EQ(s.count(), 100'000u);
    s.click(50'000, mods::Ctrl);
    EXPECT_EQ(s.ranges().size(), 2u);
    EXPECT_FALSE(s.contains(50'000));
    EXPECT_TRUE(s.contains(99'999));
}

TEST(RowTextSelection, SpansRowsInEitherDirection) {
    // The literal is split after \xA9 because a hex escape takes in all hex digits that follow,
    // and the c of "cond" is one.
    const std::vector<std::string> rows = {"first row",
                                           "s\xC3\xA9"
                                           "cond",
                                           "third"};
    auto textOf = [&](std::size_t r) -> std::string_view { return rows[r]; };
    RowTextSelection s;
    EXPECT_EQ(s.text(textOf), "");
    s.start({2, 3});
    s.extend({0, 6});  // backwards
    // From column 6 of row 0, through the whole of row 1, to column 3 of row 2, joined by
    // newlines.
    EXPECT_EQ(s.text(textOf),
              "row\ns\xC3\xA9"
              "cond\nthi");
    // A row between the two ends is covered over the full length passed in.
    EXPECT_EQ(s.inRow(1, 6), (std::pair<std::size_t, std::size_t>{0, 6}));
    EXPECT_EQ(s.inRow(0, 9), (std::pair<std::size_t, std::size_t>{6, 9}));
    s.start({1, 1});
    s.extend({1, 2});
    // One column, yet both bytes of the é come back, so the character is not cut in two.
    EXPECT_EQ(s.text(textOf), "\xC3\xA9");
    s.extend({1, 99});  // past the row's end
    EXPECT_EQ(s.text(textOf),
              "\xC3\xA9"
              "cond");
    s.clear();
    EXPECT_FALSE(s.active());
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
