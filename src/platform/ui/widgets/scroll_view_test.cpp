#include "platform/ui/widgets/scroll_view.h"

#include <gtest/gtest.h>

#include "platform/ui/harness.h"
#include "platform/ui/widgets/list_selection.h"
#include "platform/ui/widgets/scrollbar.h"

namespace tolva::platform::ui::widgets {
namespace {

El tall(int rows) {
    El col = column();
    for (int i = 0; i < rows; ++i)
        col.child(box().height(20));
    return col;
}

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
    h.drag(grab, grab + Point{0, 80});
    EXPECT_FLOAT_EQ(h.find("list")->scroll.y, 500);
    // A press on the track centres the thumb on the pointer.
    h.click(Point{thumb.x + 1, view.y + 180});
    EXPECT_FLOAT_EQ(h.find("list")->scroll.y, (180 - 20) / 160.f * 800);
    // The thumb is painted in the theme's colour.
    h.move(Point{700, 500});
    bool painted = false;
    for (const DrawOp& op : h.displayList().ops())
        if (auto* r = std::get_if<DrawRect>(&op); r && r->color == t.scrollbar.thumb)
            painted = true;
    EXPECT_TRUE(painted);
}

TEST(ScrollView, NothingToScrollDrawsNoBarAndLeavesTheEdgeClickable) {
    int clicks = 0;
    Harness h([&](Context& c) {
        El content = box().key("row").height(40).onClick([&](int) { ++clicks; });
        return column().child(scrollView(c, "list", content, {.maxHeight = 200}));
    });
    Rect row = h.rect("row");
    h.frame();
    h.click(Point{row.right() - 2, row.y + 5});
    EXPECT_EQ(clicks, 1);
    for (const DrawOp& op : h.displayList().ops())
        EXPECT_FALSE(std::holds_alternative<DrawRect>(op));
}

TEST(ListSelection, ClicksWithModifiers) {
    ListSelection s;
    s.click(2, mods::None);
    s.click(5, mods::Shift);
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{2, 3, 4, 5}));
    s.click(8, mods::Ctrl);
    s.click(3, mods::Ctrl);
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{2, 4, 5, 8}));
    s.click(6, mods::Ctrl | mods::Shift);  // adds the range from the anchor (3)
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{2, 3, 4, 5, 6, 8}));
    s.clamp(5);
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{2, 3, 4}));
    EXPECT_EQ(s.anchor(), 3u);
    s.moveTo(0, true);
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{0, 1, 2, 3}));
    s.selectAll(3);
    EXPECT_EQ(s.rows().size(), 3u);
    s.click(1, mods::None);
    EXPECT_EQ(s.rows(), (std::set<std::size_t>{1}));
}

TEST(RowTextSelection, SpansRowsInEitherDirection) {
    const std::vector<std::string> rows = {"first row",
                                           "s\xC3\xA9"
                                           "cond",
                                           "third"};
    auto textOf = [&](std::size_t r) -> std::string_view { return rows[r]; };
    RowTextSelection s;
    EXPECT_EQ(s.text(textOf), "");
    s.start({2, 3});
    s.extend({0, 6});  // backwards
    EXPECT_EQ(s.text(textOf),
              "row\ns\xC3\xA9"
              "cond\nthi");
    EXPECT_EQ(s.inRow(1, 6), (std::pair<std::size_t, std::size_t>{0, 6}));
    EXPECT_EQ(s.inRow(0, 9), (std::pair<std::size_t, std::size_t>{6, 9}));
    s.start({1, 1});
    s.extend({1, 2});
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
