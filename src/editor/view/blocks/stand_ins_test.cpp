#include "editor/view/blocks/stand_ins.h"

#include <gtest/gtest.h>

#include <variant>

#include "editor/edit/editing_testing.h"
#include "editor/edit/motions.h"
#include "editor/view/blocks/blocks.h"
#include "editor/view/blocks/blocks_testing.h"
#include "editor/view/decorations/replacements.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"

namespace tolva::editor {
namespace {

using platform::ui::Color;
using platform::ui::DisplayList;
using platform::ui::DrawRect;
using platform::ui::Painter;
using platform::ui::Rect;
using testing::drawnEditor;
using testing::hostBlock;

// Lines "0" to "9" with an invisible replacement from the start of line 3 to
// the start of line 6 (offsets 6 to 12) and a 30 px block below line 4.
std::unique_ptr<Editor> standingIn() {
    auto e = drawnEditor("0\n1\n2\n3\n4\n5\n6\n7\n8\n9|");
    Replacement r;
    r.Start = 6;
    r.End = 12;
    setReplacements(*e, {r});
    setBlocks(*e, {hostBlock(4, false, 30)});
    return e;
}

int64_t moved(Editor& e, int64_t from, int64_t by) {
    e.sels = {{from, from, -1, 1}};
    move(e, false, [by](const Sel& s) { return s.head + by; });
    return e.sels[0].head;
}

TEST(StandIns, CharacterMotionsStopOnTheBlock) {
    auto e = standingIn();
    struct MotionCase {
        int64_t from, by, to;
    };
    const MotionCase cases[] = {
        {5, 1, 6},    // from the end of line 2 onto the block
        {6, 1, 12},   // from the block past the replaced lines
        {12, -1, 6},  // from the line after back onto the block
        {6, -1, 5},   // from the block back to line 2
        {4, 2, 6},    // a longer step ends on the block too
        {14, -4, 6},  // from line 7 into line 5: the replacement's start
    };
    for (const MotionCase& c : cases)
        EXPECT_EQ(moved(*e, c.from, c.by), c.to) << c.from << " by " << c.by;
    // Folded away, the block stands in for nothing and the lines are passed.
    e->folds = {{3, 5}};
    EXPECT_EQ(moved(*e, 5, 1), 12);
    EXPECT_EQ(moved(*e, 12, -1), 5);
}

TEST(StandIns, AStandInInsideALargerHiddenSpanStopsMotionsPassingIt) {
    // Line 1 folds lines 2 and 3; the replacement hides lines 4 and 5 (offsets
    // 8 to 12) with a block on line 5; one hidden span 2..5.
    auto e = drawnEditor("0\n1\n2\n3\n4\n5\n6\n7|");
    Replacement r;
    r.Start = 8;
    r.End = 12;
    setReplacements(*e, {r});
    setBlocks(*e, {hostBlock(5, true)});
    e->folds = {{1, 3}};
    struct OverCase {
        int64_t origin, target, result;
    };
    const OverCase cases[] = {
        {3, 4, 8},    // forward into the fold: stops at the stand-in after it
        {3, 9, 8},    // straight onto the stand-in's lines
        {8, 9, 12},   // leaving it forward
        {12, 11, 8},  // back onto it
        {8, 7, 3},    // back from it over the fold to line 1's end
        {1, 2, 2},    // a visible target stays
    };
    for (const OverCase& c : cases)
        EXPECT_EQ(overFolds(*e, c.origin, c.target), c.result) << c.origin << " -> " << c.target;

    // Fold below the stand-in: the replacement hides lines 1 and 2 (offsets 2
    // to 6) with a block on line 2, line 2's fold hides 3 to 5.
    auto below = drawnEditor("0\n1\n2\n3\n4\n5\n6\n7|");
    r.Start = 2;
    r.End = 6;
    setReplacements(*below, {r});
    setBlocks(*below, {hostBlock(2, false)});
    below->folds = {{2, 5}};
    // Back from line 6 into the fold: the stand-in passed over takes it.
    EXPECT_EQ(overFolds(*below, 12, 11), 2);
    // Forward from the stand-in into the fold: past the span.
    EXPECT_EQ(overFolds(*below, 2, 7), 12);
}

int64_t movedRows(Editor& e, int64_t from, int64_t rows) {
    e.sels = {{from, from, -1, 1}};
    moveRows(e, false, rows);
    return e.sels[0].head;
}

TEST(StandIns, VerticalMotionsStopOnTheBlock) {
    // Two stand-ins one after the other: lines 3 to 5 (offsets 6 to 12) with
    // a block on line 4, lines 6 and 7 (offsets 12 to 16) with one on line 7.
    auto e = drawnEditor("0\n1\n2\n3\n4\n5\n6\n7\n8\n9|");
    Replacement first, second;
    first.Start = 6;
    first.End = 12;
    second.Start = 12;
    second.End = 16;
    setReplacements(*e, {first, second});
    setBlocks(*e, {hostBlock(4, false, 30), hostBlock(7, true)});
    struct RowCase {
        int64_t from, rows, to;
    };
    const RowCase cases[] = {
        {4, 1, 6},     // line 2 down onto the first block
        {6, 1, 12},    // on to the second
        {12, 1, 16},   // and off it to line 8
        {16, -1, 12},  // back up onto the second
        {12, -1, 6},   // the first
        {6, -1, 4},    // line 2
        {0, 4, 12},    // a block counts as one row
        {0, 100, 19},  // to the end whatever the count
        {18, -100, 0},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(movedRows(*e, c.from, c.rows), c.to) << c.from << " by " << c.rows;
    // Folded away, the first block is passed.
    e->folds = {{3, 5}};
    EXPECT_EQ(movedRows(*e, 4, 1), 12);
}

TEST(StandIns, BoxAndCaretRectangle) {
    auto e = standingIn();
    Replacement r = e->view.repls[0];
    // Lines 0 to 2 above, then the 30 px block in place of lines 3 to 5.
    EXPECT_EQ(standInBox(*e, r), (std::pair<double, double>{60, 90}));
    e->view.charWidth = 8;
    e->frame.gutterW = 30;
    struct CaretCase {
        CursorShape shape;
        float textX, scrollX;
        float x, width;
    };
    const CaretCase cases[] = {
        {CursorShape::bar, 40, 0, -3, 2},        // a bar is 2 px wide
        {CursorShape::bar, 40, 50, 47, 2},       // left of the text origin whatever the scroll
        {CursorShape::block, 40, 0, -9, 8},      // a block caret: one character
        {CursorShape::underline, 35, 0, -5, 4},  // an underline: no wider than the margin
        {CursorShape::block, 20, 0, -1, 0},      // no margin at all
        {CursorShape::none, 40, 0, -3, 2},       // no caret shape draws the bar's box
    };
    for (const CaretCase& c : cases) {
        e->options.cursorShape = c.shape;
        e->frame.textX = c.textX;
        e->scroll.x = c.scrollX;
        const CaretBox box = standInCaretRect(*e, r);
        EXPECT_TRUE(box.present);
        EXPECT_EQ(box.x, c.x) << int(c.shape) << " " << c.textX;
        EXPECT_EQ(box.width, c.width) << int(c.shape) << " " << c.textX;
        EXPECT_EQ(box.y, 60);
        EXPECT_EQ(box.height, 30);
    }
    // The editor's caret rectangle at the start is the stand-in's; within
    // the replaced lines there is none.
    e->options.cursorShape = CursorShape::bar;
    e->scroll.x = 0;
    const CaretBox atStart = e->caretRect(6);
    EXPECT_TRUE(atStart.present);
    EXPECT_EQ(atStart.x, -3);
    EXPECT_EQ(atStart.y, 60);
    EXPECT_FALSE(e->caretRect(8).present);
    // A point over the block gives the replacement's start.
    EXPECT_EQ(e->offsetAt(100, 75), 6);
    EXPECT_EQ(e->offsetAt(0, 95), 12);
}

TEST(StandIns, LineHeightsTakeBlockHeights) {
    auto e = drawnEditor("a\nb\nc\nd|");
    setBlocks(*e, {hostBlock(1, false), hostBlock(2, true, 25)});
    // Before measuring: one line height below line 1, 25 above line 2.
    EXPECT_EQ(e->lineHeights().top(2), 60);
    EXPECT_EQ(e->lineHeights().top(3), 105);
    e->view.blocks.list[0].height = 40;
    e->view.blocks.list[0].measured = true;
    e->view.blocks.stale = true;
    EXPECT_EQ(e->lineHeights().top(2), 80);
    EXPECT_EQ(e->lineHeights().top(3), 125);
    // Removing every block takes their rows out of the line heights.
    setBlocks(*e, {});
    EXPECT_EQ(e->lineHeights().top(3), 60);
    EXPECT_TRUE(e->lineHeights().blocks().empty());
}

std::vector<DrawRect> fills(const DisplayList& list) {
    std::vector<DrawRect> out;
    for (const auto& op : list.ops())
        if (const auto* r = std::get_if<DrawRect>(&op)) out.push_back(*r);
    return out;
}

TEST(StandIns, PaintSelectionsAndCaretsOnTheBlock) {
    auto e = standingIn();
    const Color active = Color::rgb(0x3366ff), inactive = Color::rgb(0x999999);
    e->theme.Selection = active;
    e->theme.InactiveSelection = inactive;
    e->frame.box = {100, 50, 400, 300};
    e->frame.gutterW = 30;
    e->frame.textX = 40;
    e->scroll.y = 20;
    e->focused = true;
    std::vector<Rect> carets;
    auto paintCaret = [&](Painter&, Rect r) { carets.push_back(r); };

    // A selection over the whole replacement fills the text area's width over
    // the block; a caret at its start is drawn beside it.
    e->sels = {{4, 14, -1, 1}};
    DisplayList list;
    Painter p(list, 1, {});
    paintStandIns(*e, p, 0, 9, true, paintCaret);
    ASSERT_EQ(fills(list).size(), 1u);
    EXPECT_EQ(fills(list)[0].rect, (Rect{130, 90, 370, 30}));
    EXPECT_EQ(fills(list)[0].color, active);
    EXPECT_TRUE(carets.empty());

    struct PaintCase {
        std::vector<Sel> sels;
        bool focused, carets;
        size_t fillCount, caretCount;
    };
    const PaintCase cases[] = {
        {{{6, 12, -1, 1}}, false, true, 1, 0},  // exactly the range, unfocused
        {{{7, 14, -1, 1}}, true, true, 0, 0},   // only part of it
        {{{6, 6, -1, 1}}, true, true, 0, 1},    // a caret at its start
        {{{6, 6, -1, 1}}, true, false, 0, 0},   // carets hidden this frame
        {{{14, 6, -1, 1}}, true, true, 1, 1},   // a head at its start
        {{{0, 0, -1, 1}, {6, 6, -1, 2}}, true, true, 0, 1},
    };
    for (const PaintCase& c : cases) {
        e->sels = c.sels;
        e->focused = c.focused;
        carets.clear();
        DisplayList l;
        Painter q(l, 1, {});
        paintStandIns(*e, q, 0, 9, c.carets, paintCaret);
        const auto f = fills(l);
        EXPECT_EQ(f.size(), c.fillCount) << c.sels[0].anchor << " " << c.sels[0].head;
        if (!f.empty()) {
            EXPECT_EQ(f[0].color, c.focused ? active : inactive);
        }
        ASSERT_EQ(carets.size(), c.caretCount);
        if (!carets.empty()) {
            EXPECT_EQ(carets[0], (Rect{137, 90, 2, 30}));
        }
    }

    // Lines painted elsewhere, or the block folded away: nothing.
    e->sels = {{4, 14, -1, 1}};
    for (int pass = 0; pass < 2; pass++) {
        DisplayList l;
        Painter q(l, 1, {});
        if (pass == 0) paintStandIns(*e, q, 7, 9, true, paintCaret);
        if (pass == 1) {
            e->folds = {{3, 5}};
            paintStandIns(*e, q, 0, 9, true, paintCaret);
        }
        EXPECT_TRUE(fills(l).empty()) << pass;
    }
}

}  // namespace
}  // namespace tolva::editor
