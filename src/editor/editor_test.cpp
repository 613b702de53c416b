/*
 * Checks the editor record's selection handling and the fixed-width layout through small
 * hand-worked texts. The record tests pass lists to `setSels` and then read the selections, the
 * undo and redo lists and the reveal level it leaves behind. The layout tests use cells 10 wide
 * and 20 high, so an expected offset or coordinate can be worked out by hand.
 */
#include "editor/editor.h"

#include <gtest/gtest.h>

#include "editor/syntax/languages.h"
#include "rope/tree.h"

namespace tolva::editor {
namespace {

TEST(Editor, FreshRecordHasOneCaret) {
    Editor e;
    ASSERT_EQ(e.sels.size(), 1u);
    EXPECT_EQ(e.sels[0], (Sel{0, 0, -1, 0}));
    EXPECT_EQ(e.nextID, 1);
    EXPECT_EQ(e.goTo.preview, -1);
    EXPECT_EQ(e.reveal.boxAt, -1);
}

TEST(Editor, SetSelsPushesUndoOnlyWhenChanged) {
    Editor e;
    // Non-default values are planted first, so the checks below prove that `setSels` clears these
    // fields rather than finding them empty.
    e.autoclosed.push_back({0, 3, ")"});
    e.wholeWord = true;
    e.addStack = {4};
    e.suggestion = "ghost";
    e.setSels({{3, 1, 12, 2}, {2, 2, -1, 3}}, Reveal::keep);
    // Merged: the caret at 2 lies inside the backward range and carries id 3.
    ASSERT_EQ(e.sels.size(), 1u);
    // The merged range runs forward with goal -1, although the range passed in ran backward with
    // goal 12.
    EXPECT_EQ(e.sels[0], (Sel{1, 3, -1, 3}));
    ASSERT_EQ(e.selUndo.size(), 1u);
    EXPECT_EQ(e.selUndo[0], (std::vector<Sel>{{0, 0, -1, 0}}));
    EXPECT_TRUE(e.autoclosed.empty());
    EXPECT_FALSE(e.wholeWord);
    EXPECT_TRUE(e.addStack.empty());
    EXPECT_TRUE(e.suggestion.empty());
    EXPECT_EQ(e.reveal.level, Reveal::keep);
    EXPECT_TRUE(e.blink.again);

    // The planted redo entry survives a call with unchanged selections and is dropped by the first
    // call that changes them.
    e.selRedo.push_back({});
    e.setSels(e.sels, Reveal::centre);
    EXPECT_EQ(e.selUndo.size(), 1u);
    EXPECT_EQ(e.selRedo.size(), 1u);
    EXPECT_EQ(e.reveal.level, Reveal::centre);
    e.setSels({{5, 5, -1, 4}}, Reveal::keep);
    EXPECT_EQ(e.reveal.level, Reveal::centre);  // a plain request never weakens a centring one
    EXPECT_TRUE(e.selRedo.empty());
}

TEST(Editor, SelectionUndoKeepsTheNewest) {
    Editor e;
    // The calls push the carets they replace, at 0 to 1099; with room for 1024 entries the oldest
    // one left is at 76.
    for (int i = 1; i <= 1100; i++)
        e.setSels({{i, i, -1, i + 1}}, Reveal::none);
    ASSERT_EQ(e.selUndo.size(), Editor::kMaxSelUndo);
    EXPECT_EQ(e.selUndo.front()[0].head, 1100 - 1024);
    EXPECT_EQ(e.selUndo.back()[0].head, 1099);
}

TEST(Editor, EmptyListLeavesACaret) {
    Editor e;
    e.setSels({}, Reveal::none);
    ASSERT_EQ(e.sels.size(), 1u);
    EXPECT_EQ(e.sels[0].head, 0);
    EXPECT_EQ(e.sels[0].id, 1);
}

TEST(Editor, SelectedText) {
    Editor e;
    e.view.text = rope::Text(rope::Build("alpha beta\ngamma"));
    EXPECT_EQ(e.selectedText(), "");
    // The caret at 7 adds no text. The first newline expected below joins two selections; the
    // second belongs to the range 6 to 16 itself.
    e.setSels({{5, 0, -1, 2}, {7, 7, -1, 3}, {6, 16, -1, 4}}, Reveal::none);
    EXPECT_EQ(e.selectedText(), "alpha\nbeta\ngamma");
}

TEST(Editor, WordCharsComeFromTheLanguage) {
    Editor e;
    EXPECT_EQ(e.wordChars(), "");
    e.view.buf = NewBuffer("x");
    EXPECT_EQ(e.wordChars(), "");
    Language language;
    language.WordChars = "$-";
    e.view.buf->SetLanguage(&language);
    EXPECT_EQ(e.wordChars(), "$-");
}

TEST(FixedLayout, GeometryTable) {
    const FixedLayout layout(10, 20);
    // The lines start at bytes 0, 4, 16 and 17, and the text ends at 19; "é" takes two bytes but
    // one column.
    const rope::Text t = rope::Text(rope::Build("aé\nlonger line\n\nxy"));
    struct Point {
        float x, y;
        int64_t want;
    };
    // A point goes to the nearer column edge: x 14 gives column 1, while x 16 gives column 2,
    // which is byte 3.
    const Point points[] = {
        {0, 0, 0},   {14, 5, 1},  {16, 5, 3},   {500, 5, 3},   {-30, -30, 0},
        {24, 25, 6}, {0, 45, 16}, {90, 45, 16}, {10, 999, 18}, {999, 999, 19},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(layout.offsetAt(t, p.x, p.y), p.want);
    }
    CaretBox box = layout.caretRect(t, 3);
    EXPECT_TRUE(box.present);
    EXPECT_EQ(box.x, 20);  // two characters, three bytes
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.height, 20);
    EXPECT_EQ(layout.caretRect(t, 99).y, 60);
}

TEST(FixedLayout, VerticalMoveKeepsTheGoal) {
    const FixedLayout layout(10, 20);
    const rope::Text t = rope::Text(rope::Build("aé\nlonger line\n\nxy"));
    VerticalTarget down = layout.verticalMove(t, 12, 1, -1);  // column 8 of line 1
    EXPECT_EQ(down.offset, 16);                               // the empty line
    EXPECT_EQ(down.goal, 80);
    // The returned goal is handed back in, so passing through the empty line does not lose column
    // 8.
    VerticalTarget again = layout.verticalMove(t, down.offset, 1, down.goal);
    EXPECT_EQ(again.offset, 19);  // "xy" is shorter than the goal
    EXPECT_EQ(layout.verticalMove(t, 12, -1, 80).offset, 3);
    // A move past the first line ends at the start of the text, and one past the last line at its
    // end, even for the extreme counts below.
    EXPECT_EQ(layout.verticalMove(t, 1, -1, -1).offset, 0);
    EXPECT_EQ(layout.verticalMove(t, 17, 1, -1).offset, 19);
    EXPECT_EQ(layout.verticalMove(t, 0, INT64_MAX, -1).offset, 19);
    EXPECT_EQ(layout.verticalMove(t, 19, INT64_MIN, -1).offset, 0);
}

}  // namespace
}  // namespace tolva::editor
