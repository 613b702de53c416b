#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "editor/editor.h"

namespace tolva::editor {
namespace {

// An editor over `count` lines "line N", laid out 8 by 20 pixels.
Editor editorOfLines(int count) {
    std::string text;
    for (int i = 0; i < count; i++) {
        if (i > 0) text += '\n';
        text += "line " + std::to_string(i);
    }
    Editor e;
    e.view.buf = NewBuffer(text);
    e.sync();
    e.view.charWidth = 8;
    return e;
}

void caretAt(Editor& e, int64_t line, int64_t col = 0) {
    const int64_t at = e.view.text.LineStart(line) + col;
    e.setSels({{at, at, -1, e.nextID++}}, Reveal::none);
}

TEST(Scroll, MaxWithAndWithoutScrollingPastTheEnd) {
    Editor e = editorOfLines(100);
    e.frame.viewH = 400;
    EXPECT_EQ(e.scrollMax(), 1980);
    e.options.scrollPastEnd = false;
    EXPECT_EQ(e.scrollMax(), 1600);
    Editor shortText = editorOfLines(5);
    shortText.frame.viewH = 400;
    shortText.options.scrollPastEnd = false;
    EXPECT_EQ(shortText.scrollMax(), 0);
    // Folded lines take no height.
    e.folds = {{10, 29}};
    EXPECT_EQ(e.scrollMax(), 81 * 20 - 400);
}

TEST(Scroll, SetScrollClampsAnchorsAndCancelsAReveal) {
    Editor e = editorOfLines(100);
    e.frame.viewH = 400;
    e.reveal.level = Reveal::centre;
    e.setScroll(-50);
    EXPECT_EQ(e.scroll.y, 0);
    EXPECT_EQ(e.reveal.level, Reveal::centre);  // not moved: the reveal stays
    e.setScroll(1e6);
    EXPECT_EQ(e.scroll.y, 1980);
    EXPECT_EQ(e.reveal.level, Reveal::none);
    e.setScroll(std::nan(""));
    EXPECT_EQ(e.scroll.y, 0);

    e.setScroll(205);
    EXPECT_EQ(e.scroll.anchorLine, 10);
    EXPECT_EQ(e.scroll.anchorOff, 5);
    EXPECT_FALSE(e.scroll.anchorRows);
}

TEST(Scroll, SetScrollOnAHostBlockAnchorsTheTextBelow) {
    Editor e = editorOfLines(20);
    e.frame.viewH = 200;
    LineBlock b;
    b.line = 4;
    b.height = 50;
    b.kind = 5;
    e.view.layout->lineHeights().setBlocks(std::vector<LineBlock>{b});
    // Line 4's slot: the block from 80 to 130, its text from 130.
    e.setScroll(90);
    EXPECT_EQ(e.scroll.anchorLine, 4);
    EXPECT_TRUE(e.scroll.anchorRows);
    EXPECT_EQ(e.scroll.anchorOff, -40);
    // Another kind of block anchors to the slot's top.
    b.kind = 1;
    e.view.layout->lineHeights().setBlocks(std::vector<LineBlock>{b});
    e.setScroll(100);
    EXPECT_EQ(e.scroll.anchorLine, 4);
    EXPECT_FALSE(e.scroll.anchorRows);
    EXPECT_EQ(e.scroll.anchorOff, 20);
}

TEST(Reveal, KeepsTheScrollMargin) {
    Editor e = editorOfLines(100);
    e.frame.viewH = 400;  // rows 0 to 19 in view
    caretAt(e, 19);
    e.reveal.level = Reveal::keep;
    e.doReveal();
    EXPECT_EQ(e.reveal.level, Reveal::none);
    // Three lines stay below the caret's line.
    EXPECT_EQ(e.scroll.y, 19 * 20 + 20 + 60 - 400);
    caretAt(e, 2);
    e.reveal.level = Reveal::keep;
    e.doReveal();
    EXPECT_EQ(e.scroll.y, 0);
    // In a view 40 pixels high the margin shrinks to half the free space.
    e.frame.viewH = 40;
    caretAt(e, 50);
    e.reveal.level = Reveal::keep;
    e.doReveal();
    EXPECT_EQ(e.scroll.y, 50 * 20 + 20 + 10 - 40);
}

TEST(Reveal, CentresOnlyWhenOutOfView) {
    Editor e = editorOfLines(100);
    e.frame.viewH = 400;
    caretAt(e, 10);
    e.reveal.level = Reveal::centre;
    e.doReveal();
    EXPECT_EQ(e.scroll.y, 0);  // already in view
    caretAt(e, 80);
    e.reveal.level = Reveal::centre;
    e.doReveal();
    EXPECT_EQ(e.scroll.y, 80 * 20 - 190);
    // A centring request is not weakened by a later plain one.
    caretAt(e, 5);
    e.setSels({{e.view.text.LineStart(5), e.view.text.LineStart(5), -1, e.nextID++}},
              Reveal::centre);
    e.setSels({{e.view.text.LineStart(5) + 1, e.view.text.LineStart(5) + 1, -1, e.nextID++}},
              Reveal::keep);
    e.doReveal();
    EXPECT_EQ(e.scroll.y, 0);  // centred as far as it goes; a plain reveal would give 40
}

TEST(Reveal, TopMarginAndNothingWithoutAHeight) {
    Editor e = editorOfLines(100);
    caretAt(e, 40);
    e.reveal.level = Reveal::top;
    e.doReveal();
    EXPECT_EQ(e.reveal.level, Reveal::top);  // waits for a view height
    EXPECT_EQ(e.scroll.y, 0);
    e.frame.viewH = 400;
    e.doReveal();
    EXPECT_EQ(e.scroll.y, 40 * 20 - 60);
}

TEST(Reveal, OpensTheFoldsHidingTheCaret) {
    Editor e = editorOfLines(100);
    e.frame.viewH = 400;
    e.folds = {{5, 60}, {2, 3}, {10, 20}};
    const int64_t inside = e.view.text.LineStart(50);
    e.sels = {{inside, inside, -1, 9}};
    e.reveal.level = Reveal::centre;
    e.doReveal();
    EXPECT_EQ(e.folds, (std::vector<FoldedRegion>{{2, 3}, {10, 20}}));
    EXPECT_EQ(e.scroll.y, (50 - 11) * 20 - 190);
}

TEST(Reveal, ScrollsHorizontallyWithoutWrap) {
    Editor e = editorOfLines(3);
    e.frame.viewH = 400;
    e.frame.box = {0, 0, 100, 400};
    e.frame.textX = 20;  // a text area 72 pixels wide
    const std::string longLine(40, 'x');
    e.view.buf->Edit(std::vector<Edit>{{0, 0, longLine}});
    e.sync();
    e.sels = {{12, 12, -1, 9}};  // x = 96
    e.reveal.level = Reveal::keep;
    e.doReveal();
    EXPECT_EQ(e.scroll.x, 96 + 16 - 72);
    e.sels = {{1, 1, -1, 9}};
    e.reveal.level = Reveal::keep;
    e.doReveal();
    EXPECT_EQ(e.scroll.x, 0);
    // A selection on the caret's row brings its start into view too.
    e.scroll.x = 200;
    e.sels = {{5, 30, -1, 9}};
    e.reveal.level = Reveal::keep;
    e.doReveal();
    EXPECT_EQ(e.scroll.x, 40 - 16);
    e.view.wrap = true;
    e.scroll.x = 200;
    e.reveal.level = Reveal::keep;
    e.doReveal();
    EXPECT_EQ(e.scroll.x, 200);
}

TEST(Geometry, VerticalMoveStepsOverFoldedLines) {
    Editor e = editorOfLines(20);
    e.folds = {{3, 8}};
    // From line 3, column 6: down goes to line 9, keeping x.
    const int64_t from = e.view.text.LineStart(3) + 6;
    const VerticalTarget down = e.verticalMove(from, 1, -1);
    EXPECT_EQ(down.offset, e.view.text.LineStart(9) + 6);
    EXPECT_EQ(down.goal, 48);
    EXPECT_EQ(e.verticalMove(down.offset, -1, down.goal).offset, from);
    // Two rows down from line 2 passes the fold as one row.
    EXPECT_EQ(e.verticalMove(e.view.text.LineStart(2), 2, -1).offset, e.view.text.LineStart(9));
    EXPECT_EQ(e.verticalMove(from, 1000, -1).offset, e.view.text.Len());
    EXPECT_EQ(e.verticalMove(from, -1000, -1).offset, 0);
    // The goal of a long line survives a shorter one ("line 9" has 6 columns).
    const int64_t far = e.view.text.LineStart(10) + 7;
    const VerticalTarget up = e.verticalMove(far, -1, -1);
    EXPECT_EQ(up.offset, e.view.text.LineEnd(9));
    EXPECT_EQ(e.verticalMove(up.offset, -1, up.goal).offset, e.view.text.LineStart(3) + 6);
}

TEST(Geometry, CaretsAndPointsOnFoldedLines) {
    Editor e = editorOfLines(20);
    e.folds = {{3, 8}};
    const CaretBox hidden = e.caretRect(e.view.text.LineStart(5));
    EXPECT_FALSE(hidden.present);
    const CaretBox after = e.caretRect(e.view.text.LineStart(9) + 2);
    EXPECT_TRUE(after.present);
    EXPECT_EQ(after.y, 4 * 20);
    EXPECT_EQ(after.x, 16);
    EXPECT_EQ(e.offsetAt(16, 4 * 20 + 5), e.view.text.LineStart(9) + 2);
    EXPECT_EQ(e.offsetAt(0, 3 * 20 + 5), e.view.text.LineStart(3));
}

}  // namespace
}  // namespace tolva::editor
