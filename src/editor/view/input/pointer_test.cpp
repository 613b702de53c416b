/*
 * Plays pointer events to editors with a fixed layout and checks selections, folds, scrolling,
 * scroll bars, hover state and host calls. Most events go through `input`, as in the real program,
 * so a press, its drags and its release share the gesture state inside one editor. Autoscroll is
 * stepped by hand, one call per frame, and the hit tests are also called directly. The expected
 * numbers follow from the constants below and the frame that `boxed` sets up. A random run at the
 * end checks the invariants of selections and scroll offsets.
 */
#include "editor/view/input/pointer.h"

#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"
#include "editor/edit/editing_testing.h"
#include "editor/edit/folding.h"
#include "editor/view/input/gesture.h"
#include "editor/view/input/input.h"
#include "editor/view/input/scroll_bar.h"
#include "platform/ui/widgets/scrollbar_geometry.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
namespace m = ui::mods;

using testing::drawnEditor;
using testing::showMarks;

// The fixed layout: 8 px characters, 20 px lines; the text starts at x 40.
constexpr float kChar = 8, kLine = 20, kTextX = 40;

// The frame is filled in by hand instead of by painting: a 400 by 200 box showing ten 20 px lines,
// a 40 px gutter with the text right after it, and the horizontal bar's track from y 190.
std::unique_ptr<Editor> boxed(std::string_view marked) {
    auto e = drawnEditor(marked);
    e->view.charWidth = kChar;
    e->frame.box = {0, 0, 400, 200};
    e->frame.viewH = 200;
    e->frame.textX = kTextX;
    e->frame.gutterW = kTextX;
    e->frame.hbarY = 190;
    return e;
}

// The box point of a column of a line, half-way down its row.
ui::Point at(int line, float col) {
    return {kTextX + col * kChar, line * kLine + kLine / 2};
}

ui::PointerDown down(ui::Point p, int clicks = 1, ui::Mods mods = 0,
                     ui::Button button = ui::buttons::Primary) {
    return ui::PointerDown{p, button, clicks, mods, {}};
}

// A move with the primary button held, the only kind that extends a gesture.
ui::PointerMove drag(ui::Point p, ui::Mods mods = 0) {
    return ui::PointerMove{p, mods, {}, ui::buttons::Primary};
}

// A move that names no button, so it tracks the pointer even if a gesture is still active.
ui::PointerMove hover(ui::Point p, ui::Mods mods = 0) {
    return ui::PointerMove{p, mods, {}};
}

// In the marks « is a selection's anchor and » its head, so "a»bc«d" was selected backwards; a
// lone | is a caret.
struct GestureCase {
    const char* name;
    const char* before;
    std::vector<ui::Event> events;
    const char* after;
};

// Each case plays its events to one editor and compares only the final marks, so the steps between
// are covered only as far as they affect the end. Drags backwards by words or lines keep the unit
// first clicked, which is why the anchor moves to that unit's far end.
TEST(Pointer, GestureMatrix) {
    const ui::Mods alt = m::Alt, shift = m::Shift;
    const GestureCase cases[] = {
        {"click places the caret", "ab|c\ndef", {down(at(1, 1))}, "abc\nd|ef"},
        {"click past the line end", "|abc\nd", {down(at(0, 9))}, "abc|\nd"},
        {"click below the text", "|abc\nd", {down({60, 150})}, "abc\nd|"},
        {"drag forwards", "|abc\ndef", {down(at(0, 1)), drag(at(1, 2))}, "a«bc\nde»f"},
        {"drag backwards", "|abc\ndef", {down(at(1, 2)), drag(at(0, 1))}, "a»bc\nde«f"},
        {"a move without the button does not drag",
         "|abc\ndef",
         {down(at(0, 1)), hover(at(1, 2))},
         "a|bc\ndef"},
        {"release ends the drag",
         "|abc\ndef",
         {down(at(0, 1)), drag(at(0, 2)), ui::PointerUp{}, drag(at(1, 2))},
         "a«b»c\ndef"},
        {"double click selects the word", "|foo bar baz", {down(at(0, 5), 2)}, "foo «bar» baz"},
        {"double click drags by words",
         "|foo bar baz",
         {down(at(0, 5), 2), drag(at(0, 9))},
         "foo «bar baz»"},
        {"double click drags back by words",
         "|foo bar baz",
         {down(at(0, 5), 2), drag(at(0, 1))},
         "»foo bar« baz"},
        {"triple click selects the line", "|ab\ncd\nef", {down(at(1, 1), 3)}, "ab\n«cd\n»ef"},
        {"triple click on the last line", "|ab\ncd", {down(at(1, 1), 3)}, "ab\n«cd»"},
        {"triple click drags by lines",
         "|ab\ncd\nef\ngh",
         {down(at(1, 1), 3), drag(at(2, 0))},
         "ab\n«cd\nef\n»gh"},
        {"triple click drags back by lines",
         "|ab\ncd\nef",
         {down(at(1, 1), 3), drag(at(0, 1))},
         "»ab\ncd\n«ef"},
        {"shift click extends from the primary anchor",
         "a«b»cdef",
         {down(at(0, 4), 1, shift)},
         "a«bcd»ef"},
        {"shift click then drag",
         "a«b»cdef",
         {down(at(0, 4), 1, shift), drag(at(0, 0))},
         "»a«bcdef"},
        {"shift double click selects the word",
         "|foo bar",
         {down(at(0, 5), 2, shift)},
         "foo «bar»"},
        {"alt click adds a caret", "ab|cdef", {down(at(0, 4), 1, alt)}, "ab|cd|ef"},
        {"alt click on a caret removes it", "a|bc|def", {down(at(0, 3), 1, alt)}, "a|bcdef"},
        {"alt click on the only caret keeps it", "ab|c", {down(at(0, 2), 1, alt)}, "ab|c"},
        {"alt drag adds a range", "|abcdef", {down(at(0, 2), 1, alt), drag(at(0, 4))}, "|ab«cd»ef"},
        {"alt double click adds a word", "|foo bar", {down(at(0, 5), 2, alt)}, "|foo «bar»"},
        {"column selection",
         "|abcd\nab\nabcd",
         {down(at(0, 1), 1, alt | shift), drag(at(2, 3))},
         "a«bc»d\na«b»\na«bc»d"},
        {"column selection upwards",
         "|abcd\nabcd",
         {down(at(1, 3), 1, alt | shift), drag(at(0, 1))},
         "a»bc«d\na»bc«d"},
        {"column selection skips short lines",
         "|abcd\n\nabcd",
         {down(at(0, 1), 1, alt | shift), drag(at(2, 3))},
         "a«bc»d\n\na«bc»d"},
        {"column selection keeps a short start line",
         "|abcd\na\nabcd",
         {down(at(1, 3), 1, alt | shift), drag(at(2, 1))},
         "abcd\na|\na»bc«d"},
        {"alt shift double click is a word selection",
         "|foo bar",
         {down(at(0, 5), 2, alt | shift)},
         "|foo «bar»"},
        {"ctrl click without a definition host is a click",
         "|abc def",
         {down(at(0, 5), 1, m::Ctrl)},
         "abc d|ef"},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = boxed(c.before);
        // The return values are left aside here, since a tracking move may report that nothing
        // changed; other tests check them.
        for (const ui::Event& ev : c.events)
            input(*e, ev);
        EXPECT_EQ(showMarks(*e), c.after);
    }
}

TEST(Pointer, PressesAreHandledAndRestartTheBlink) {
    auto e = boxed("|abc");
    e->wholeWord = true;
    // The press carries time 5, which has to become the start of the blink, so that the caret
    // begins a new cycle where it lands.
    EXPECT_TRUE(input(*e, ui::PointerDown{at(0, 2), ui::buttons::Primary, 1, 0, ui::Time{5}}));
    EXPECT_FALSE(e->wholeWord);
    EXPECT_TRUE(e->gesture.active);
    EXPECT_EQ(e->blink.start, ui::Time{5});
    EXPECT_TRUE(input(*e, drag(at(0, 3))));
    EXPECT_TRUE(input(*e, ui::PointerUp{}));
    EXPECT_FALSE(e->gesture.active);
    // A press never leaves a selection undo entry per drag step.
    EXPECT_TRUE(e->selUndo.empty());
}

// Ctrl stands for the primary modifier here. Column 5 of the first line is offset 5, which the
// handler must be given while the caret moves there too.
TEST(Pointer, DefinitionClick) {
    auto e = boxed("|abc def");
    std::vector<int64_t> asked;
    e->options.onDefinition = [&](int64_t at) { asked.push_back(at); };
    EXPECT_TRUE(input(*e, down(at(0, 5), 1, m::Ctrl)));
    EXPECT_EQ(asked, std::vector<int64_t>{5});
    EXPECT_EQ(showMarks(*e), "abc d|ef");
    // No drag may follow a definition click, so the gesture must be over before the button is
    // released.
    EXPECT_FALSE(e->gesture.active);
    // Another modifier with it, or a double click, is no definition click.
    EXPECT_TRUE(input(*e, down(at(0, 1), 1, m::Ctrl | m::Shift)));
    EXPECT_TRUE(input(*e, down(at(0, 1), 2, m::Ctrl)));
    e->options.noDefinitionClick = true;
    EXPECT_TRUE(input(*e, down(at(0, 2), 1, m::Ctrl)));
    EXPECT_EQ(asked.size(), 1u);
}

TEST(Pointer, RightClickPlacesTheCaretButPassesOn) {
    struct RightCase {
        const char* before;
        float col;
        const char* after;
    };
    const RightCase cases[] = {
        {"a«bcd»ef", 2, "a«bcd»ef"},  // inside keeps the selection
        {"a«bcd»ef", 4, "a«bcd»ef"},  // its end counts as inside
        {"a«bcd»ef", 6, "abcdef|"},
        {"a|b|cdef", 5, "abcde|f"},
    };
    // The result is false whether or not the caret moved, so the host can open its menu in either
    // case.
    for (const RightCase& c : cases) {
        SCOPED_TRACE(c.before);
        auto e = boxed(c.before);
        EXPECT_FALSE(input(*e, down(at(0, c.col), 1, 0, ui::buttons::Secondary)));
        EXPECT_EQ(showMarks(*e), c.after);
        EXPECT_FALSE(e->gesture.active);
    }
    // A middle press is neither consumed nor used: the caret stays at 2 although the press was at
    // column 0.
    auto e = boxed("ab|c");
    EXPECT_FALSE(input(*e, down(at(0, 0), 1, 0, ui::buttons::Middle)));
    EXPECT_EQ(showMarks(*e), "ab|c");
}

TEST(Pointer, PressClosesTheHoverCard) {
    auto e = boxed("ab|c");
    // The state is set by hand, as if a card were open with another request waiting, to show that
    // a press clears both.
    e->hover.shown = true;
    e->hover.pending = true;
    e->hover.asked = 2;
    input(*e, down(at(0, 1)));
    EXPECT_FALSE(e->hover.shown);
    EXPECT_FALSE(e->hover.pending);
    EXPECT_EQ(e->hover.asked, -1);
}

TEST(Pointer, FoldPlaceholderClickUnfolds) {
    auto e = boxed("|f {\n  a\n  b\n}\nx");
    toggleFoldLine(*e, 0);
    ASSERT_EQ(e->folds.size(), 1u);
    // The placeholder starts 4 px after the line's end (x 24).
    EXPECT_EQ(foldPlaceholderAt(*e, 24 + 3, 10), std::nullopt);
    EXPECT_EQ(foldPlaceholderAt(*e, 24 + 4, 10), 0);
    // The last point inside: 28 plus three characters and 8 px gives 60, and the edge itself
    // counts. One pixel more misses.
    EXPECT_EQ(foldPlaceholderAt(*e, 24 + 4 + 3 * kChar + 8, 10), 0);
    EXPECT_EQ(foldPlaceholderAt(*e, 24 + 4 + 3 * kChar + 9, 10), std::nullopt);
    // Box x 70 is content x 30, inside the placeholder. The press unfolds and stops there, so no
    // gesture starts and the caret stays at 0.
    EXPECT_TRUE(input(*e, down({kTextX + 30, 10})));
    EXPECT_TRUE(e->folds.empty());
    EXPECT_FALSE(e->gesture.active);
    EXPECT_EQ(showMarks(*e), "|f {\n  a\n  b\n}\nx");
    // On an unfolded line the same point is text.
    EXPECT_TRUE(input(*e, down({kTextX + 30, 10})));
    // Unfolded, content x 30 is just space past the line's end, so the caret goes to offset 3.
    EXPECT_EQ(showMarks(*e), "f {|\n  a\n  b\n}\nx");
}

TEST(Pointer, GutterPresses) {
    {
        SCOPED_TRACE("line selection and its drag");
        auto e = boxed("|ab\ncd\nef\ngh");
        EXPECT_TRUE(input(*e, down({5, 30})));
        EXPECT_EQ(showMarks(*e), "ab\n«cd\n»ef\ngh");
        input(*e, drag({5, 50}));
        EXPECT_EQ(showMarks(*e), "ab\n«cd\nef\n»gh");
        input(*e, drag({5, 10}));
        EXPECT_EQ(showMarks(*e), "»ab\ncd\n«ef\ngh");
    }
    {
        SCOPED_TRACE("shift extends from the primary anchor by lines");
        auto e = boxed("a|b\ncd\nef\ngh");
        EXPECT_TRUE(input(*e, down({5, 50}, 1, m::Shift)));
        EXPECT_EQ(showMarks(*e), "a«b\ncd\nef\n»gh");
    }
    {
        SCOPED_TRACE("the host's handler");
        auto e = boxed("a|b\ncd");
        std::vector<int64_t> lines;
        e->options.onGutterClick = [&](int64_t line) { lines.push_back(line); };
        EXPECT_TRUE(input(*e, down({5, 30})));
        // The handler replaces line selection, so the marks stay as they were.
        EXPECT_EQ(lines, std::vector<int64_t>{1});
        EXPECT_EQ(showMarks(*e), "a|b\ncd");
    }
    {
        SCOPED_TRACE("the fold marker column");
        auto e = boxed("|f {\n  a\n}\nx");
        // The markers take x >= 40 - 0.8 * 20 - 4 = 20.
        EXPECT_TRUE(input(*e, down({20, 10})));
        EXPECT_EQ(e->folds.size(), 1u);
        EXPECT_TRUE(input(*e, down({25, 10})));
        EXPECT_TRUE(e->folds.empty());
        // A line that cannot fold selects itself there.
        EXPECT_TRUE(input(*e, down({25, 70})));
        EXPECT_EQ(showMarks(*e), "f {\n  a\n}\n«x»");
        // Left of the markers is line selection.
        EXPECT_TRUE(input(*e, down({19, 10})));
        EXPECT_TRUE(e->folds.empty());
        EXPECT_EQ(showMarks(*e), "«f {\n»  a\n}\nx");
        e->options.folding = false;
        EXPECT_TRUE(input(*e, down({25, 10})));
        // With folding off, the same point that folded the line before leaves `folds` empty.
        EXPECT_TRUE(e->folds.empty());
    }
}

TEST(Pointer, ComparisonRowsTakeTheirPresses) {
    auto e = boxed("|ab\ncd\nef");
    e->options.decor = std::make_shared<SideDecor>();
    struct SeenPress {
        bool row;
        ui::Rect rect;
    };
    std::vector<SeenPress> seen;
    bool take = true;
    e->options.decor->blockInput = [&](Editor&, const LineBlock* row, const ui::Event&,
                                       ui::Rect rect) {
        seen.push_back({row != nullptr, rect});
        return take;
    };
    // A 30 px row above line 1.
    LineBlock row;
    row.line = 1;
    row.height = 30;
    row.kind = 1;
    e->options.decor->blks = {row};
    // The version has to rise with the rows, as the editor compares versions to notice that they
    // changed.
    e->options.decor->blksV++;
    // A small scroll makes box and content positions differ, so a rectangle given in the wrong one
    // would show.
    e->scroll.y = 5;
    // The gutter line: the hook sees it first, with the line's rectangle.
    EXPECT_TRUE(input(*e, down({5, 60})));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].row);
    EXPECT_EQ(seen[0].rect.y, 50 - 5);
    EXPECT_EQ(seen[0].rect.w, kTextX);
    EXPECT_EQ(seen[0].rect.h, kLine);
    // The row in the gutter and in the text.
    EXPECT_TRUE(input(*e, down({5, 30})));
    EXPECT_TRUE(input(*e, down(at(0, 1) + ui::Point{0, 20})));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[1].row && seen[2].row);
    EXPECT_EQ(seen[1].rect.y, 20 - 5);
    EXPECT_EQ(seen[1].rect.h, 30);
    // A block's rectangle covers the whole box, unlike the gutter-only one for a line.
    EXPECT_EQ(seen[2].rect.w, 400);
    // Declined, a gutter press on the row is not handled and one on the text
    // selects as usual; comparison sides have no fold markers.
    take = false;
    EXPECT_FALSE(input(*e, down({5, 30})));
    EXPECT_TRUE(input(*e, down({25, 60})));
    EXPECT_EQ(showMarks(*e), "ab\n«cd\n»ef");
}

TEST(Pointer, DragOutOfTheBoxAutoscrollsAtACappedSpeed) {
    std::string text;
    for (int i = 0; i < 100; i++)
        text += "line\n";
    auto e = boxed("|" + text);
    e->setScroll(400);
    ASSERT_TRUE(input(*e, down(at(5, 1))));  // document line 25
    EXPECT_FALSE(autoscroll(*e));            // the pointer is inside
    input(*e, drag({60, 260}));
    // 60 px below: a quarter of it per frame.
    EXPECT_TRUE(autoscroll(*e));
    // A quarter of 60 is 15, added to 400.
    EXPECT_EQ(e->scroll.y, 415);
    // The head must follow the scroll: the pointer has not moved, but the text under it has. Box x
    // 60 is content x 20.
    EXPECT_EQ(e->primary().head, e->offsetAt(20, 260 + 415.0));
    // Far below: never more than 75 px a frame, and the selection follows.
    input(*e, drag({60, 200 + 5000}));
    // A quarter of 5000 would be 1250, so the cap applies on each frame.
    for (int frame = 0; frame < 3; frame++) {
        const double before = e->scroll.y;
        EXPECT_TRUE(autoscroll(*e));
        EXPECT_EQ(e->scroll.y - before, 75);
    }
    EXPECT_EQ(e->primary().anchor, 25 * 5 + 1);
    EXPECT_EQ(e->primary().head, e->view.text.Len());
    // Above the box.
    input(*e, drag({60, -8}));
    const double before = e->scroll.y;
    EXPECT_TRUE(autoscroll(*e));
    // 8 px above the box scrolls back by a quarter of that, 2 px.
    EXPECT_EQ(e->scroll.y, before - 2);
    // After the release the pointer is far outside again, but with no gesture there is nothing to
    // scroll for.
    input(*e, ui::PointerUp{});
    input(*e, drag({60, 5000}));
    EXPECT_FALSE(autoscroll(*e));
}

TEST(Pointer, AutoscrollSideways) {
    auto e = boxed("|" + std::string(200, 'x') + "\ny");
    // The painted width has to be set by hand, as nothing is drawn here; without it there would be
    // no room to scroll sideways.
    e->frame.paintedW = 200 * kChar;
    ASSERT_TRUE(input(*e, down(at(0, 1))));
    // Right of the text, before the vertical bar's track.
    input(*e, drag({400 - 10 + 40, 10}));
    EXPECT_TRUE(autoscroll(*e));
    EXPECT_EQ(e->scroll.x, 10);
    input(*e, drag({400 - 10 + 4000, 10}));
    EXPECT_TRUE(autoscroll(*e));
    // 10 from the first step plus the cap of 75.
    EXPECT_EQ(e->scroll.x, 85);
    // Left of the text; no further than the start.
    input(*e, drag({0, 10}));
    EXPECT_TRUE(autoscroll(*e));
    EXPECT_EQ(e->scroll.x, 75);
    // At 10 px a frame, 75 px take eight frames; the last two check that the offset stops at 0.
    for (int i = 0; i < 10; i++)
        autoscroll(*e);
    EXPECT_EQ(e->scroll.x, 0);
    EXPECT_FALSE(autoscroll(*e));
    // The press was at offset 1 and the pointer ended left of the text, so the head is at 0 and
    // the anchor at 1.
    EXPECT_EQ(showMarks(*e), "»x«" + std::string(199, 'x') + "\ny");
    // No sideways scrolling with soft wrap.
    e->view.wrap = true;
    input(*e, drag({400 + 100, 10}));
    EXPECT_FALSE(autoscroll(*e));
}

TEST(Pointer, ScrollBarTrackPressCentresTheThumb) {
    std::string text;
    for (int i = 0; i < 100; i++)
        text += "line\n";
    auto e = boxed("|" + text);
    // 101 lines of 20 px are 2020 px against a view of 200, and no line is too wide, so only the
    // vertical bar is there.
    ASSERT_EQ(scrollbars(*e), std::make_pair(true, false));
    // Worked out anew on each call, because the scroll offset changes between the checks.
    auto thumb = [&] {
        const auto b = bar(*e, false);
        return platform::ui::widgets::thumbSpan(200, b.view, b.content, b.offset, b.style.minThumb);
    };
    EXPECT_EQ(regionAt(*e, 395, 150), PointerRegion::verticalBar);
    // The thumb is at the top, so y 150 hits the bare track and the thumb's middle jumps there.
    EXPECT_TRUE(input(*e, down({395, 150})));
    EXPECT_TRUE(e->scrollbar.active);
    EXPECT_NEAR(thumb().start + thumb().length / 2, 150, 0.01);
    // Dragging keeps the grab point under the pointer.
    EXPECT_TRUE(input(*e, hover({395, 160})));
    EXPECT_NEAR(thumb().start + thumb().length / 2, 160, 0.01);
    EXPECT_TRUE(input(*e, ui::PointerUp{}));
    EXPECT_FALSE(e->scrollbar.active);
    // A press on the thumb does not jump; it grabs where it was hit.
    const double y = e->scroll.y;
    const float start = thumb().start;
    // Hit 3 px below the thumb's top, it must not jump. That distance is kept, so a move 40 px up
    // takes the thumb's top up by 40 as well.
    EXPECT_TRUE(input(*e, down({395, start + 3})));
    EXPECT_EQ(e->scroll.y, y);
    EXPECT_TRUE(input(*e, hover({395, start + 3 - 40})));
    EXPECT_NEAR(thumb().start, start - 40, 0.01);
    input(*e, ui::PointerUp{});
    // Past the track's end the scroll stops at its largest.
    input(*e, down({395, 190}));
    input(*e, hover({395, 5000}));
    EXPECT_EQ(e->scroll.y, e->scrollMax());
    // A press on a bar never starts a text gesture, so the selection cannot change during the
    // drag.
    EXPECT_FALSE(e->gesture.active);
}

TEST(Pointer, HorizontalBar) {
    auto e = boxed("|" + std::string(200, 'x'));
    e->frame.paintedW = 200 * kChar;
    ASSERT_EQ(scrollbars(*e), std::make_pair(false, true));
    EXPECT_EQ(regionAt(*e, 200, 195), PointerRegion::horizontalBar);
    const auto b = bar(*e, true);
    EXPECT_EQ(b.box.x, kTextX);
    // 350 px: the bar starts after the gutter and leaves the last 10 px, the vertical bar's track,
    // free even though that bar is not shown.
    EXPECT_EQ(b.box.w, 400 - kTextX - 10);
    // Four characters of room are added after the widest line, so 1600 px of text scroll as 1632.
    EXPECT_EQ(b.content, 200 * kChar + 4 * kChar);
    EXPECT_TRUE(input(*e, down({380, 195})));
    EXPECT_GT(e->scroll.x, 0);
    input(*e, hover({5000, 195}));
    EXPECT_EQ(e->scroll.x, scrollXMax(*e));
    // 1632 less the 360 px visible beside the gutter leaves 1272 to scroll.
    EXPECT_EQ(scrollXMax(*e), 200 * kChar + 4 * kChar - (400 - kTextX));
    // No horizontal bar with soft wrap or hidden bars; none at all when hidden.
    e->view.wrap = true;
    EXPECT_EQ(scrollbars(*e), std::make_pair(false, false));
    e->view.wrap = false;
    e->options.hideScrollbars = true;
    EXPECT_EQ(scrollbars(*e), std::make_pair(false, false));
}

TEST(Pointer, Wheel) {
    std::string text;
    for (int i = 0; i < 30; i++)
        text += std::string(100, 'x') + "\n";
    struct WheelCase {
        const char* name;
        ui::Point delta;
        ui::Mods mods;
        bool wrap, fit;
        bool handled;
        double y;
        float x;
    };
    // The 31 lines (the last one empty) are 620 px high. The largest offset is 600, which leaves
    // the last line at the top of the view. Lines of 100 characters leave room to scroll sideways
    // too, unless wrapping is on.
    const WheelCase cases[] = {
        {"down", {0, 40}, 0, false, false, true, 40, 0},
        {"up at the top", {0, -40}, 0, false, false, false, 0, 0},
        {"sideways", {24, 0}, 0, false, false, true, 0, 24},
        {"both", {24, 40}, 0, false, false, true, 40, 24},
        {"shift turns vertical into horizontal", {0, 40}, m::Shift, false, false, true, 0, 40},
        {"shift with a horizontal delta", {16, 40}, m::Shift, false, false, true, 40, 16},
        {"no sideways scrolling with wrap", {0, 40}, m::Shift, true, false, false, 0, 0},
        {"fitting content does not scroll", {0, 40}, 0, false, true, false, 0, 0},
        {"far down stops at the end", {0, 1e6}, 0, false, false, true, 31 * 20 - 20, 0},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = boxed("|" + text);
        e->frame.paintedW = 100 * kChar;
        e->view.wrap = c.wrap;
        e->options.fitContent = c.fit;
        e->hover.shown = true;
        EXPECT_EQ(input(*e, ui::Wheel{{100, 100}, c.delta, {}, c.mods, {}}), c.handled);
        EXPECT_EQ(e->scroll.y, c.y);
        EXPECT_EQ(e->scroll.x, c.x);
        // The card closes even when the wheel scrolled nothing and the event was not consumed.
        EXPECT_FALSE(e->hover.shown);
    }
}

TEST(Pointer, WheelDuringADragExtendsTheSelection) {
    std::string text;
    for (int i = 0; i < 30; i++)
        text += "ab\n";
    auto e = boxed("|" + text);
    input(*e, down(at(1, 1)));
    // The drag leaves the pointer at y 50, and the wheel event comes from the same point.
    input(*e, drag(at(2, 1)));
    input(*e, ui::Wheel{at(2, 1), {0, 40}, {}, 0, {}});
    EXPECT_EQ(e->primary().anchor, 4);
    EXPECT_EQ(e->primary().head, 4 * 3 + 1);
}

TEST(Pointer, LinkedEditorsScrollTogether) {
    auto a = boxed("|" + std::string(100, 'x') + std::string(30, '\n'));
    auto b = boxed("|" + std::string(50, 'x') + std::string(30, '\n'));
    a->frame.paintedW = 100 * kChar;
    b->frame.paintedW = 50 * kChar;
    auto link = std::make_shared<ScrollLink>();
    // The link holds plain pointers, so both editors must outlive any scrolling done through it.
    link->members = {a.get(), b.get()};
    a->options.sharedScroll = link;
    b->options.sharedScroll = link;
    // 1000 px sideways is more than either side can scroll, so both end at their own limits: 472
    // for the wide text and 72 for the narrow one. The 60 px down fit both.
    EXPECT_TRUE(input(*a, ui::Wheel{{100, 100}, {1000, 60}, {}, 0, {}}));
    EXPECT_EQ(a->scroll.y, 60);
    EXPECT_EQ(b->scroll.y, 60);
    // Each side clamps the horizontal offset by its own width.
    EXPECT_EQ(a->scroll.x, scrollXMax(*a));
    EXPECT_EQ(b->scroll.x, scrollXMax(*b));
    EXPECT_LT(b->scroll.x, a->scroll.x);
}

TEST(Pointer, HoverTracking) {
    auto e = boxed("|abc def\nxy");
    std::vector<HoverRequest> asked;
    // Without a hover host or diagnostics nothing rests.
    EXPECT_FALSE(input(*e, hover(at(0, 1))));
    EXPECT_EQ(e->hover.restOff, -1);
    e->options.onHover = [&](const HoverRequest& r) { asked.push_back(r); };
    e->frameNow = ui::Time{0};
    EXPECT_TRUE(input(*e, ui::PointerMove{at(0, 1), 0, ui::Time{50}}));
    EXPECT_TRUE(e->hover.pending);
    EXPECT_EQ(e->hover.restOff, 1);
    EXPECT_EQ(e->hover.restAt, ui::Time{50});
    // The same offset again changes nothing.
    EXPECT_FALSE(input(*e, ui::PointerMove{at(0, 1.2F), 0, ui::Time{60}}));
    EXPECT_EQ(e->hover.restAt, ui::Time{50});
    // Past the end of a line there is no text to rest on.
    EXPECT_FALSE(input(*e, hover(at(1, 4))));
    EXPECT_FALSE(e->hover.pending);
    EXPECT_EQ(e->hover.restOff, -1);
    // Resting is the view's business: the editor never asks the host itself.
    EXPECT_TRUE(asked.empty());
    e->options.noPointerHover = true;
    EXPECT_FALSE(input(*e, hover(at(0, 2))));
}

TEST(Pointer, ShownHoverCardHidesAfterTheRangeIsLeft) {
    auto e = boxed("|abc def");
    e->options.onHover = [](const HoverRequest&) {};
    e->hover.shown = true;
    // The card's range is 0 to 3, the word "abc", set by hand as if the host had answered.
    e->hover.start = 0;
    e->hover.end = 3;
    EXPECT_TRUE(input(*e, ui::PointerMove{at(0, 5), 0, ui::Time{1000}}));
    EXPECT_EQ(e->hover.hideAt, ui::Time{1000} + std::chrono::milliseconds(300));
    // A pending hide is not pushed back.
    input(*e, ui::PointerMove{at(0, 6), 0, ui::Time{1100}});
    EXPECT_EQ(e->hover.hideAt, ui::Time{1000} + std::chrono::milliseconds(300));
    // Back inside the range cancels it.
    input(*e, ui::PointerMove{at(0, 3), 0, ui::Time{1200}});
    EXPECT_EQ(e->hover.hideAt, ui::Time{0});
}

TEST(Pointer, RegionsGutterLineAndLink) {
    auto e = boxed("|abc  _x\nfoo\nbar");
    // A known starting region, so that the first move is sure to be a change to the gutter.
    e->pointer.region = PointerRegion::text;
    EXPECT_TRUE(input(*e, hover({5, 50})));
    EXPECT_EQ(e->pointer.region, PointerRegion::gutter);
    EXPECT_EQ(e->pointer.line, 2);
    // Another point on the same line of the gutter: neither region nor line changed, so nothing
    // needs drawing.
    EXPECT_FALSE(input(*e, hover({6, 51})));
    EXPECT_TRUE(input(*e, hover(at(0, 1))));
    // Leaving the gutter resets the line, as this editor is not a comparison side.
    EXPECT_EQ(e->pointer.line, -1);

    e->pointer.inside = true;
    EXPECT_EQ(linkAt(*e, m::Ctrl), (std::pair<int64_t, int64_t>{0, 0}));  // no host
    e->options.onDefinition = [](int64_t) {};
    struct LinkCase {
        float col;
        ui::Mods mods;
        std::pair<int64_t, int64_t> link;
    };
    const LinkCase cases[] = {
        {1, m::Ctrl, {0, 3}},  {1, m::Ctrl | m::Shift, {0, 0}},
        {1, 0, {0, 0}},        {4, m::Ctrl, {0, 0}},  // spaces
        {6, m::Ctrl, {5, 7}},                         // "_" is a word character
        {20, m::Ctrl, {0, 0}},                        // past the line end
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.col);
        // The modifiers travel with the move, so the link is worked out again at each one; a case
        // without Ctrl must also clear the link of the case before.
        input(*e, hover(at(0, c.col), c.mods));
        EXPECT_EQ(e->pointer.link, c.link);
    }
    e->options.noDefinitionLink = true;
    input(*e, hover(at(0, 1), m::Ctrl));
    EXPECT_EQ(e->pointer.link, (std::pair<int64_t, int64_t>{0, 0}));
}

TEST(Pointer, TextAtMissesBlocksAndTheSpacePastLines) {
    auto e = boxed("|ab\ncd");
    LineBlock host;
    host.line = 1;
    host.height = 40;
    host.kind = 5;
    e->view.layout->lineHeights().setBlocks(std::span<const LineBlock>(&host, 1));
    EXPECT_EQ(textAt(*e, at(0, 1).x, at(0, 1).y), 1);
    // Column 2.4 is x 19.2, and the line's end at 16 plus half a character reaches 20. Column 2.6
    // is x 20.8, just past it.
    EXPECT_EQ(textAt(*e, at(0, 2.4F).x, 10), 2);  // within half a character of the end
    EXPECT_EQ(textAt(*e, at(0, 2.6F).x, 10), -1);
    EXPECT_EQ(textAt(*e, at(0, 1).x, 30), -1);  // the host block
    EXPECT_EQ(textAt(*e, at(0, 1).x, 70), 4);   // line 1 below it
    EXPECT_EQ(textAt(*e, at(0, 1).x, 85), -1);  // below the text
    EXPECT_EQ(textAt(*e, 5, 10), -1);           // the gutter
}

// Random presses, drags, releases, wheels and frames keep the selections
// sorted, disjoint and inside the text, and the scroll offsets in range.
TEST(Pointer, RandomGesturesKeepTheInvariants) {
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        // Names the seed when a check fails, so that the same run can be repeated.
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        std::string text;
        // Every third line starts with a run of spaces, the others with a run of "a", from none to
        // 59 long. With the " w_rd" that follows, a line has at most 64 characters, within the 70
        // set as painted width below.
        for (int i = 0; i < 40; i++)
            text += std::string(size_t(pick(60)), i % 3 ? 'a' : ' ') + " w_rd\n";
        const ui::Mods modChoices[] = {0, m::Shift, m::Alt, m::Alt | m::Shift, m::Ctrl};
        for (int round = 0; round < 20; round++) {
            auto e = boxed("|" + text);
            e->frame.paintedW = 70 * kChar;
            // Five of the twenty rounds wrap their lines, where sideways scrolling must stay at 0.
            if (round % 4 == 1) e->view.wrap = true;
            for (int step = 0; step < 60; step++) {
                // Points go from 50 px left of and above the box to about 50 px beyond its far
                // edges, so presses and drags outside it are tried as well.
                const ui::Point p{float(pick(500)) - 50, float(pick(300)) - 50};
                switch (pick(7)) {
                    case 0:
                    case 1:
                        input(*e, down(p, 1 + pick(3), modChoices[pick(5)],
                                       ui::Button(pick(4) == 0 ? 1 : 0)));
                        break;
                    case 2:
                    case 3:
                        input(*e, drag(p));
                        break;
                    case 4:
                        input(*e, ui::PointerUp{});
                        break;
                    case 5:
                        input(*e, ui::Wheel{p,
                                            {float(pick(200) - 100), float(pick(400) - 200)},
                                            {},
                                            modChoices[pick(2)],
                                            {}});
                        break;
                    default:
                        // Called at random, with or without a drag in progress, as a frame would.
                        autoscroll(*e);
                        break;
                }
                ASSERT_FALSE(e->sels.empty());
                for (size_t i = 0; i < e->sels.size(); i++) {
                    const Sel& s = e->sels[i];
                    ASSERT_GE(s.start(), 0);
                    ASSERT_LE(s.end(), e->view.text.Len());
                    if (i > 0) {
                        // Neighbours may touch but not overlap: one may end where the next starts.
                        ASSERT_LE(e->sels[i - 1].end(), s.start());
                    }
                }
                // Checked after each step, so a failure points at the event that broke the
                // selections and not at a later one.
                auto sound = e->checkSels();
                ASSERT_TRUE(sound) << sound.error().message;
                ASSERT_GE(e->scroll.y, 0);
                ASSERT_LE(e->scroll.y, e->scrollMax());
                ASSERT_GE(e->scroll.x, 0);
                ASSERT_LE(e->scroll.x, scrollXMax(*e));
            }
        }
    }
}

}  // namespace
}  // namespace tolva::editor
