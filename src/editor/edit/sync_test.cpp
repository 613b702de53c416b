/*
 * Tests that an editor follows edits made to its buffer by someone else. `editElsewhere` changes
 * only the buffer, so the editor keeps its old text and positions until `sync` maps selections,
 * folds, the top line and the wrap counts. Three of the tests pile up 300 small edits before
 * syncing, which is more than the change log keeps, to reach the fallback.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"

namespace tolva::editor {
namespace {

// An edit made elsewhere: another view or the host.
void editElsewhere(Buffer& b, std::vector<Edit> batch) {
    // `editEnds` takes the lock as an argument, and it is held until this function returns.
    Buffer::Locked l(b);
    b.editEnds(l, batch, {}, EditKind::none, nullptr, {});
}

class Sync : public ::testing::Test {
protected:
    Sync() {
        // The first sync gives the view its text and version, so that later edits are mapped from
        // "hello world" and not from an empty view.
        e.view.buf = NewBuffer("hello world");
        e.sync();
    }
    Editor e;
};

TEST_F(Sync, TakesTextAndVersion) {
    EXPECT_EQ(e.view.text.String(), "hello world");
    EXPECT_EQ(e.view.version, e.view.buf->Version());
}

TEST_F(Sync, MapsSelectionsStacksAndMarks) {
    e.sels = {{6, 6, 40, 2}, {0, 5, -1, 3}};
    mergeSels(e.sels);
    e.selUndo = {{{11, 11, -1, 1}}};
    e.larged = {{6, 11, -1, 2}};
    e.autoclosed = {{2, 6, ")"}};
    e.marked = {{6, 11}};
    editElsewhere(*e.view.buf, {{6, 6, "big "}, {0, 0, ">"}});
    e.sync();
    EXPECT_EQ(e.view.text.String(), ">hello big world");
    // The caret at 6 moves by one for ">" and by four for "big ", to 11, and keeps its goal 40.
    // The range 0 to 5 becomes 1 to 6, since text inserted at its start stays outside.
    EXPECT_EQ(e.sels, (std::vector<Sel>{{1, 6, -1, 3}, {11, 11, 40, 2}}));
    EXPECT_EQ(e.selUndo[0][0].head, 16);
    EXPECT_EQ(e.larged[0], (Sel{11, 16, -1, 2}));  // insertion at the start stays outside
    EXPECT_EQ(e.autoclosed[0].at, 11);
    // Unlike the range above, a mark takes in text inserted at its start: 6 becomes 7, just before
    // "big ", and 11 becomes 16.
    EXPECT_EQ(e.marked[0], (std::pair<int64_t, int64_t>{7, 16}));
}

TEST_F(Sync, MergesSelectionsThatMeet) {
    e.sels = {{2, 4, -1, 2}, {6, 6, -1, 3}, {8, 10, -1, 4}};
    // Bytes 3 to 8 go, so 4 and 6 both fall to 3, and 8 to 10 becomes 3 to 5. The merged range
    // carries the id 3 of the caret.
    editElsewhere(*e.view.buf, {{3, 8, ""}});
    e.sync();
    // The caret lands on the end of the first range and merges into it; the
    // ranges only touch and stay apart.
    EXPECT_EQ(e.sels, (std::vector<Sel>{{2, 3, -1, 3}, {3, 5, -1, 4}}));
}

TEST_F(Sync, FallsBackToALineDiffWhenTheLogIsTrimmed) {
    Buffer& b = *e.view.buf;
    editElsewhere(b, {{11, 11, "\nkeep\ntail"}});
    e.sync();
    e.sels = {{0, 0, -1, 2}, {18, 18, -1, 3}};  // after the "t" of "tail"
    for (int i = 0; i < 300; i++)
        editElsewhere(b, {{0, 0, "x\n"}});
    e.sync();
    EXPECT_EQ(e.view.version, b.Version());
    EXPECT_EQ(e.view.text.String(), b.String());
    // "tail" is the last four bytes, so its start is counted from the end, however much was put on
    // top.
    const int64_t tail = e.view.text.Len() - 4;
    EXPECT_EQ(e.sels.back().head, tail + 1);
    for (const Sel& s : e.sels)
        EXPECT_LE(s.end(), e.view.text.Len());
}

TEST(SyncFolds, FollowLinesAndDropCollapsed) {
    Editor e;
    std::string text;
    for (int i = 0; i < 12; i++)
        text += "line\n";
    e.view.buf = NewBuffer(text);
    e.sync();
    // The folds are deliberately out of order: `sync` keeps their order, while the hidden spans
    // come out sorted.
    e.folds = {{5, 9}, {1, 3}};
    EXPECT_EQ(e.hiddenSpans(), (std::vector<LineSpan>{{2, 3}, {6, 9}}));
    // Two lines inserted above line 5 move that fold only.
    editElsewhere(*e.view.buf, {{e.view.text.LineStart(4), e.view.text.LineStart(4), "a\nb\n"}});
    e.sync();
    EXPECT_EQ(e.folds, (std::vector<FoldedRegion>{{7, 11}, {1, 3}}));
    EXPECT_EQ(e.hiddenSpans(), (std::vector<LineSpan>{{2, 3}, {8, 11}}));
    // Deleting the folded lines removes the fold.
    editElsewhere(*e.view.buf, {{e.view.text.LineStart(7), e.view.text.LineStart(12), ""}});
    e.sync();
    EXPECT_EQ(e.folds, (std::vector<FoldedRegion>{{1, 3}}));
    EXPECT_EQ(e.hiddenLines(), (std::vector<LineSpan>{{2, 3}}));
}

TEST(SyncAnchor, TheTopLineFollowsItsText) {
    Editor e;
    std::string text;
    for (int i = 0; i < 12; i++)
        text += "line\n";
    e.view.buf = NewBuffer(text);
    e.sync();
    e.scroll.anchorLine = 5;
    struct Step {
        const char* what;
        int64_t fromLine, toLine;  // the edit replaces the lines [fromLine, toLine)
        const char* insert;
        int64_t want;
    };
    for (const Step s : {
             Step{"two lines inserted above", 4, 4, "a\nb\n", 7},
             Step{"lines below changed", 9, 11, "c\n", 7},
             Step{"a deletion spanning it", 6, 10, "", 6},
             Step{"its own line rewritten in place", 6, 7, "new\n", 6},
             Step{"everything above deleted", 0, 6, "", 0},
         }) {
        SCOPED_TRACE(s.what);
        // The previous step ended with a sync, so the view's text equals the buffer's and its line
        // starts are valid offsets for the edit.
        const rope::Text& t = e.view.text;
        editElsewhere(*e.view.buf, {{t.LineStart(s.fromLine), t.LineStart(s.toLine), s.insert}});
        e.sync();
        EXPECT_EQ(e.scroll.anchorLine, s.want);
    }
    // An editor that missed more edits than the log keeps maps it through the
    // line diff.
    e.scroll.anchorLine = 3;
    for (int i = 0; i < 300; i++)
        editElsewhere(*e.view.buf, {{0, 0, "x\n"}});
    e.sync();
    EXPECT_EQ(e.scroll.anchorLine, 303);
}

TEST(SyncWithoutBuffer, DoesNothing) {
    Editor e;
    e.sync();
    EXPECT_EQ(e.view.version, 0u);
    EXPECT_EQ(e.sels.size(), 1u);
}

TEST(SyncWraps, AnEditKeepsTheCountsOfOtherLines) {
    Editor e;
    std::string text;
    for (int i = 0; i < 1000; i++)
        text += "line\n";
    e.view.buf = NewBuffer(text);
    e.sync();
    WrapRows& wraps = e.view.layout->lineHeights().wraps;
    wraps.reset(e.view.text.LineCount(), true);
    // Gives every line two rows, so that a line whose count was lost can be told from one that
    // kept it.
    for (int64_t i = 0; i < wraps.lines(); i++)
        wraps.set(i, 2);
    // Line 500 becomes three lines.
    const int64_t at = e.view.text.LineStart(500);
    editElsewhere(*e.view.buf, {{at, at, "a\nb\n"}});
    e.sync();
    EXPECT_EQ(wraps.lines(), e.view.text.LineCount());
    // The 500 lines above have two rows each and yield 500, so `before` counts the rows beyond the
    // first of each line.
    EXPECT_EQ(wraps.before(500), 500);
    for (int64_t line : {500, 501, 502})
        EXPECT_FALSE(wraps.measured(line)) << line;
    EXPECT_TRUE(wraps.measured(503));
    EXPECT_EQ(wraps.known(), wraps.lines() - 3);

    // A log trimmed past the view's version: every count is unmeasured.
    for (int i = 0; i < 300; i++)
        editElsewhere(*e.view.buf, {{0, 0, "x\n"}});
    e.sync();
    EXPECT_EQ(wraps.lines(), e.view.text.LineCount());
    EXPECT_EQ(wraps.known(), 0);
}

}  // namespace
}  // namespace tolva::editor
