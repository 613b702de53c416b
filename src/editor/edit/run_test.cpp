/*
 * Checks editor commands by drawing a text with its carets and selections, running commands on it
 * and comparing the text drawn back. In the drawings a bar is a caret, « a selection's anchor and
 * » its head, so "a»b«c" is a selection made leftwards. Cases that need just a drawing sit in two
 * tables run through `after`; other tests keep the editor, so that they can set its scroll, folds,
 * layout or clipboard between commands and read them afterwards.
 */
#include "editor/edit/run.h"

#include <gtest/gtest.h>

#include "editor/edit/clipboard.h"
#include "editor/edit/editing_testing.h"
#include "editor/edit/motions.h"
#include "platform/ui/clipboard.h"

namespace tolva::editor {
namespace {

using testing::drawnEditor;
using testing::showMarks;

// Runs one command on a drawn text and shows the result.
std::string after(std::string_view marked, Command c, int times = 1) {
    // The runs share one editor, so a second run starts from the state the first one left; the
    // smart home and bracket cases depend on that.
    auto e = drawnEditor(marked);
    for (int i = 0; i < times; i++)
        run(*e, c);
    return showMarks(*e);
}

struct CommandCase {
    const char* before;
    Command command;
    int times;
    const char* want;
};

TEST(Run, MotionsAndSelectionsOnDrawnTexts) {
    const CommandCase cases[] = {
        // A selection collapses to its side without moving further.
        {"a«bc»d", Command::moveLeft, 1, "a|bcd"},
        {"a«bc»d", Command::moveRight, 1, "abc|d"},
        {"ab|c", Command::selectLeft, 1, "a»b«c"},
        // One grapheme cluster at a time.
        {"ae\xCC\x81|x", Command::moveLeft, 1, "a|e\xCC\x81x"},
        {"foo bar|", Command::moveWordLeft, 1, "foo |bar"},
        {"|fooBar", Command::moveSubwordRight, 1, "foo|Bar"},
        {"|fooBar", Command::moveWordRight, 1, "fooBar|"},
        {"ab\n|cd", Command::moveDocEnd, 1, "ab\ncd|"},
        {"ab\nc|d", Command::selectDocStart, 1, "»ab\nc«d"},
        // Smart home toggles between the indentation's end and the line start.
        {"x\n    ab|c", Command::moveLineStart, 1, "x\n    |abc"},
        {"x\n    ab|c", Command::moveLineStart, 2, "x\n|    abc"},
        {"x\n    ab|c", Command::moveLineStart, 3, "x\n    |abc"},
        {"|ab\ncd", Command::moveLineEnd, 1, "ab|\ncd"},
        // Paragraphs: the first blank line after text, else the text's ends.
        {"a|a\nbb\n\ncc\n\n", Command::moveParagraphDown, 1, "aa\nbb\n|\ncc\n\n"},
        {"aa\nbb\n\ncc|", Command::moveParagraphDown, 1, "aa\nbb\n\ncc|"},
        {"aa\n\nbb\nc|c", Command::moveParagraphUp, 1, "aa\n|\nbb\ncc"},
        {"aa\nb|b", Command::moveParagraphUp, 1, "|aa\nbb"},
        // Brackets: inside to before the closer, then after the opener, and
        // from just after the closer to before the opener.
        {"f(a|b)", Command::moveToBracket, 1, "f(ab|)"},
        {"f(a|b)", Command::moveToBracket, 2, "f(|ab)"},
        {"f(ab)|", Command::moveToBracket, 1, "f|(ab)"},
        {"f|(ab)", Command::moveToBracket, 1, "f(ab)|"},
        {"a|b", Command::moveToBracket, 1, "a|b"},
        {"f(a|b)", Command::selectToBracket, 1, "f(a«b»)"},
        // Whole lines; the last one ends at the text's end.
        {"a|a\nbb\ncc", Command::selectLine, 1, "«aa\n»bb\ncc"},
        {"a|a\nbb\ncc", Command::selectLine, 2, "«aa\nbb\n»cc"},
        {"aa\nc|c", Command::selectLine, 1, "aa\n«cc»"},
        {"a|b\ncd", Command::selectAll, 1, "«ab\ncd»"},
        {"a«b\ncd\ne»f", Command::splitSelectionIntoLines, 1, "a«b»\n«cd»\n«e»f"},
        {"«ab\n»cd", Command::splitSelectionIntoLines, 1, "«ab»\ncd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(after(c.before, c.command, c.times), c.want)
            << c.before << " " << String(c.command) << " x" << c.times;
}

// Deleting to a line's edge joins two lines once the caret is already there: at a line start it
// takes the newline before, at a line end the one after. Behind an indentation, deleting to the
// start stops at the indentation's end. A duplicated selection grows over both copies, while a
// bare caret copies its line and lands in the lower copy at the same column.
TEST(Run, EditsOnDrawnTexts) {
    const CommandCase cases[] = {
        {"ab\n|cd", Command::deleteToLineStart, 1, "ab|cd"},
        {"  ab|c", Command::deleteToLineStart, 1, "  |c"},
        {"ab|cd\nef", Command::deleteToLineEnd, 1, "ab|\nef"},
        {"ab|\nef", Command::deleteToLineEnd, 1, "ab|ef"},
        {"a|bc", Command::deleteForward, 1, "a|c"},
        {"foo bar|", Command::deleteWordLeft, 1, "foo |"},
        {"a  \nb\t\n|c", Command::trimTrailingWhitespace, 1, "a\nb\n|c"},
        {"«ab»", Command::duplicateSelection, 1, "«abab»"},
        {"a|b", Command::duplicateSelection, 1, "ab\na|b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(after(c.before, c.command, c.times), c.want)
            << c.before << " " << String(c.command);
    // No line here ends in blanks, so the command has nothing to remove and must say that it did
    // not act.
    auto clean = drawnEditor("a\n|b");
    EXPECT_FALSE(run(*clean, Command::trimTrailingWhitespace));
}

TEST(Run, NoneAndNumbersPastTheLastDoNothing) {
    auto e = drawnEditor("a|b");
    EXPECT_FALSE(run(*e, Command::none));
    EXPECT_FALSE(run(*e, Command(kCommandCount)));
    EXPECT_FALSE(run(*e, Command(0xffff)));
    EXPECT_EQ(showMarks(*e), "a|b");
}

TEST(Run, VerticalMotionKeepsEachCaretsGoalAcrossAShorterLine) {
    auto e = drawnEditor("abc|def\nabc|def\nabc|def\nab\nabcdef\nabcdef");
    // All three carets start at column 3. The third reaches "ab" first and has to stop at column
    // 2, yet the next step puts it back at column 3, so the goal is kept apart from the column it
    // landed on.
    run(*e, Command::moveDown);
    EXPECT_EQ(showMarks(*e), "abcdef\nabc|def\nabc|def\nab|\nabcdef\nabcdef");
    run(*e, Command::moveDown);
    EXPECT_EQ(showMarks(*e), "abcdef\nabcdef\nabc|def\nab|\nabc|def\nabcdef");
    run(*e, Command::moveDown);
    EXPECT_EQ(showMarks(*e), "abcdef\nabcdef\nabcdef\nab|\nabc|def\nabc|def");
    // Going down from a selection starts at its end; up from its start.
    auto s = drawnEditor("a«b\ncd\ne»f\ngh");
    run(*s, Command::moveDown);
    EXPECT_EQ(showMarks(*s), "ab\ncd\nef\ng|h");
    auto u = drawnEditor("ab\na«b\ncd»");
    run(*u, Command::moveUp);
    EXPECT_EQ(showMarks(*u), "a|b\nab\ncd");
}

TEST(Run, PageMotionsMoveTheViewportLessTwoAndScroll) {
    std::string text;
    for (int i = 0; i < 60; i++)
        text += "line\n";
    auto e = drawnEditor("|" + text);
    e->frame.viewH = 400;  // 20 lines of 20 px
    // 400 / 20 gives 20 visible rows, less two is 18, so two rows of the old page stay in view
    // after the scroll.
    EXPECT_EQ(pageRows(*e), 18);
    run(*e, Command::movePageDown);
    EXPECT_EQ(e->view.text.LineOf(e->primary().head), 18);
    EXPECT_EQ(e->scroll.y, 18 * 20);
    run(*e, Command::selectPageUp);
    EXPECT_EQ(e->primary().head, 0);
    EXPECT_EQ(e->primary().anchor, e->view.text.LineStart(18));
    EXPECT_EQ(e->scroll.y, 0);
    // Two rows less two would be zero; the count has a floor of one, so that a page motion still
    // moves in a tiny or unmeasured view.
    e->frame.viewH = 40;
    EXPECT_EQ(pageRows(*e), 1);
    e->frame.viewH = 0;
    EXPECT_EQ(pageRows(*e), 1);
}

// Rows of at most `width` bytes over the fixed layout.
class WrappedLayout final : public ViewServices {
public:
    // The width must be above zero, because `rows` steps by it to reach the line's end.
    explicit WrappedLayout(int64_t width) : width_(width) {}
    // Only `rows` differs from the fixed layout. The other calls go to `inner_`, which knows
    // nothing of the wrapping, so this layout suits commands that ask for rows, not vertical
    // motions.
    Heights& lineHeights() override { return inner_.lineHeights(); }
    const Heights& lineHeights() const override { return inner_.lineHeights(); }
    int64_t offsetAt(const rope::Text& t, float x, double y) const override {
        return inner_.offsetAt(t, x, y);
    }
    CaretBox caretRect(const rope::Text& t, int64_t offset) const override {
        return inner_.caretRect(t, offset);
    }
    VerticalTarget verticalMove(const rope::Text& t, int64_t offset, int64_t rows,
                                float goal) const override {
        return inner_.verticalMove(t, offset, rows, goal);
    }
    std::vector<DisplayRow> rows(const rope::Text& t, int64_t line) const override {
        std::vector<DisplayRow> out;
        const int64_t start = t.LineStart(line), end = t.LineEnd(line);
        // The `out.empty()` test gives an empty line one empty row. With width 8, a line of 13
        // bytes at offset 0 gives 0..8 and 8..13: one row's end is the next one's start.
        for (int64_t at = start; at < end || out.empty(); at += width_)
            out.push_back({at, std::min(at + width_, end)});
        return out;
    }

private:
    int64_t width_;
    FixedLayout inner_;
};

TEST(Run, LineStartAndEndOnWrappedRows) {
    // Rows "  aa bb " and "cc dd".
    auto e = drawnEditor("  aa bb cc d|d");
    e->view.layout = std::make_shared<WrappedLayout>(8);
    // The caret is at 12. The first run goes to its row's start, 8, the next to the indentation's
    // end, 2, and the third to 0.
    run(*e, Command::moveLineStart);
    EXPECT_EQ(showMarks(*e), "  aa bb |cc dd");
    run(*e, Command::moveLineStart);
    EXPECT_EQ(showMarks(*e), "  |aa bb cc dd");
    run(*e, Command::moveLineStart);
    EXPECT_EQ(showMarks(*e), "|  aa bb cc dd");
    // The first row ends before the space it wrapped at, and stays there.
    run(*e, Command::moveLineEnd);
    // The row covers 0..8 and its last space is at 7, so the caret stops at 7; offset 8 is also
    // the start of the second row.
    EXPECT_EQ(showMarks(*e), "  aa bb| cc dd");
    run(*e, Command::moveLineEnd);
    EXPECT_EQ(showMarks(*e), "  aa bb| cc dd");
    e->sels = {{10, 10, -1, 5}};
    run(*e, Command::moveLineEnd);
    EXPECT_EQ(showMarks(*e), "  aa bb cc dd|");
}

TEST(Run, CancelClosesTheInnermostThingFirst) {
    auto e = drawnEditor("a|b|c");
    // The bar is opened by hand here, so the scroll that cancelling it restores is set by hand
    // too.
    e->goTo.open = true;
    e->goTo.savedY = 0;
    e->scroll.y = 0;
    e->find.open = true;
    EXPECT_TRUE(run(*e, Command::cancel));
    EXPECT_FALSE(e->goTo.open);
    EXPECT_TRUE(e->find.open);
    EXPECT_TRUE(e->refocus);
    EXPECT_TRUE(run(*e, Command::cancel));
    EXPECT_FALSE(e->find.open);
    EXPECT_EQ(e->sels.size(), 2u);
    // Of several selections only the most recently created one stays.
    e->sels = {{1, 1, -1, 7}, {2, 2, -1, 3}};
    // The higher id marks the newer selection, so the caret at offset 1 with id 7 stays.
    EXPECT_TRUE(run(*e, Command::cancel));
    EXPECT_EQ(showMarks(*e), "a|bc");
    EXPECT_EQ(e->primary().id, 7);
    EXPECT_FALSE(run(*e, Command::cancel));

    auto s = drawnEditor("»ab«c");
    // A lone selection collapses onto its head, which is offset 0 here.
    EXPECT_TRUE(run(*s, Command::cancel));
    EXPECT_EQ(showMarks(*s), "|abc");
    EXPECT_FALSE(run(*s, Command::cancel));
}

TEST(Run, GoToLineBarSavesTheScrollAndCancelRestoresIt) {
    std::string text;
    for (int i = 0; i < 60; i++)
        text += "line\n";
    auto e = drawnEditor("|" + text);
    e->frame.viewH = 200;
    e->setScroll(100);
    // Opening the bar stores the scroll of 100. The 300 set below stands for a view that moved
    // while the bar was open, and cancelling must not keep it.
    EXPECT_TRUE(run(*e, Command::goToLine));
    EXPECT_TRUE(e->goTo.open);
    EXPECT_EQ(e->goTo.savedY, 100);
    e->scroll.y = 300;
    run(*e, Command::cancel);
    EXPECT_EQ(e->scroll.y, 100);
    EXPECT_EQ(e->goTo.preview, -1);
}

TEST(Run, SelectionHistoryUndoAndRedo) {
    auto e = drawnEditor("a|b|c");
    EXPECT_FALSE(run(*e, Command::undoSelection));
    run(*e, Command::selectAll);
    EXPECT_EQ(showMarks(*e), "«abc»");
    EXPECT_TRUE(run(*e, Command::undoSelection));
    EXPECT_EQ(showMarks(*e), "a|b|c");
    EXPECT_TRUE(run(*e, Command::redoSelection));
    EXPECT_EQ(showMarks(*e), "«abc»");
    EXPECT_FALSE(run(*e, Command::redoSelection));
}

class RunClipboard : public ::testing::Test {
protected:
    // The clipboard helpers hold state outside the fixture, so it is reset on both sides and no
    // clip passes from one test to the next.
    void SetUp() override { resetClipboard(); }
    void TearDown() override { resetClipboard(); }
    // It is new for each test and outlives the editors in the test bodies, which hold a pointer to
    // it.
    platform::ui::MemoryClipboard system;
};

TEST_F(RunClipboard, CutToLineEndTakesWhatItDeletes) {
    auto e = drawnEditor("ab|cd\nef|\ngh");
    e->services.clipboard = &system;
    // The first caret takes "cd"; the second is at its line's end and takes the newline, joining
    // "gh" to "ef". The two pieces are put together with a newline between them, hence the two
    // newlines after "cd".
    EXPECT_TRUE(run(*e, Command::cutToLineEnd));
    EXPECT_EQ(showMarks(*e), "ab|\nef|gh");
    EXPECT_EQ(e->services.readClipboard(), "cd\n\n");
    // A selection puts its own text there, and goes.
    auto s = drawnEditor("a«bc»d\nef");
    s->services.clipboard = &system;
    EXPECT_TRUE(run(*s, Command::cutToLineEnd));
    EXPECT_EQ(showMarks(*s), "a|d\nef");
    EXPECT_EQ(s->services.readClipboard(), "bc");
}

TEST_F(RunClipboard, CutCopyAndPaste) {
    auto e = drawnEditor("«ab»cd");
    e->services.clipboard = &system;
    EXPECT_TRUE(run(*e, Command::copy));
    EXPECT_EQ(system.text(), "ab");
    e->sels = {{4, 4, -1, 9}};
    EXPECT_TRUE(run(*e, Command::paste));
    EXPECT_EQ(showMarks(*e), "abcdab|");
    EXPECT_TRUE(run(*e, Command::undo));
    EXPECT_EQ(e->view.text.String(), "abcd");
}

TEST(Run, FoldingCommandsAtThePrimaryCaret) {
    auto e = drawnEditor("f() {\n|  a\n  b\n}\nx");
    e->sels = {{0, 0, -1, 4}};
    EXPECT_TRUE(run(*e, Command::toggleFold));
    ASSERT_EQ(e->folds.size(), 1u);
    EXPECT_TRUE(run(*e, Command::toggleFold));
    EXPECT_TRUE(e->folds.empty());
    EXPECT_TRUE(run(*e, Command::foldAll));
    EXPECT_FALSE(e->folds.empty());
    EXPECT_TRUE(run(*e, Command::unfoldAll));
    EXPECT_TRUE(e->folds.empty());
    // A selection over several lines folds them; one ending at a line start
    // does not reach that line.
    e->sels = {{e->view.text.LineStart(1), e->view.text.LineStart(3), -1, 5}};
    EXPECT_TRUE(run(*e, Command::foldSelection));
    ASSERT_EQ(e->folds.size(), 1u);
    EXPECT_EQ(e->folds[0], (FoldedRegion{1, 2}));
}

TEST(Run, MotionsStepOverFoldedLines) {
    auto e = drawnEditor("a|a\nbb\ncc\ndd");
    e->folds = {{0, 2}};
    run(*e, Command::moveDown);
    EXPECT_EQ(e->view.text.LineOf(e->primary().head), 3);
    // A forward motion into folded lines goes to the line after them.
    EXPECT_EQ(overFolds(*e, 1, e->view.text.LineStart(1) + 1), e->view.text.LineStart(3));
    // Backward into them, to the end of the line before them.
    e->folds = {{1, 2}};
    EXPECT_EQ(overFolds(*e, e->view.text.LineStart(3), e->view.text.LineStart(2)),
              e->view.text.LineEnd(1));
}

TEST(Run, ViewTogglesAndHostCommands) {
    auto e = drawnEditor("a|b");
    EXPECT_TRUE(run(*e, Command::toggleSoftWrap));
    EXPECT_TRUE(e->toggledWrap);
    EXPECT_TRUE(run(*e, Command::toggleLineNumbers));
    EXPECT_TRUE(e->toggledNumbers);
    // Without a host callback the command cannot act; once one is set, it receives the caret's
    // offset.
    EXPECT_FALSE(run(*e, Command::goToDefinition));
    int64_t asked = -1;
    e->options.onDefinition = [&](int64_t at) { asked = at; };
    EXPECT_TRUE(run(*e, Command::goToDefinition));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(run(*e, Command::nextHunk));
}

}  // namespace
}  // namespace tolva::editor
