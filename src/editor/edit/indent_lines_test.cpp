/*
 * Checks indenting, outdenting and the Tab key with before and after texts in which a bar marks a
 * caret and the angle quotes mark the ends of a selection. Small wrappers fix the direction so
 * that each command fits the table runner's function pointer. The last test checks how the
 * commands group into undo steps.
 */
#include "editor/edit/indent_lines.h"

#include <gtest/gtest.h>

#include <chrono>

#include "editor/edit/editing_testing.h"
#include "editor/edit/indent_detect.h"

namespace tolva::editor {
namespace {

// Tab size 4; `tabs` indents with tab characters.
void runIndentTable(const std::vector<testing::DrawnCase>& cases, bool (*op)(Editor&),
                    bool tabs = false) {
    // The settings are fixed here so that the expected columns do not depend on detection or a
    // language.
    testing::expectDrawn(cases, op, nullptr, [tabs](Editor& e) {
        e.options.tabSize = 4;
        e.options.indent = tabs ? IndentStyle::tabs : IndentStyle::spaces;
    });
}

bool indent(Editor& e) {
    return indentLines(e, +1);
}
bool outdent(Editor& e) {
    return indentLines(e, -1);
}

// The empty line in the first case gets nothing, while the lone caret on an empty line gets a full
// level.
TEST(Indenting, Indent) {
    runIndentTable(
        {
            {"«a\n\nc»", "«    a\n\n    c»"},
            {"|", "    |"},
            {"  |", "      |"},
            {"ab|c", "    ab|c"},
            {"a«b\nc»d", "    a«b\n    c»d"},
            {"»ab\ncd«", "»    ab\n    cd«"},
            // a range that ends at a line start leaves that line alone
            {"«a\n»b", "«    a\n»b"},
            {"a|\nb\nc|", "    a|\nb\n    c|"},
        },
        indent);
    runIndentTable({{"«a\nb»", "«\ta\n\tb»"}}, indent, true);
}

// A run of spaces is cut back to a stop: six become four, five become four and two become none.
// For a space followed by a tab, just the space goes, since the run of spaces ends at the tab.
TEST(Indenting, Outdent) {
    runIndentTable(
        {
            {"      x|", "    x|"},
            {"    x|", "x|"},
            {"     x|", "    x|"},
            {"  x|", "x|"},
            {"\t\tx|", "\tx|"},
            {" \tx|", "\tx|"},
            {"x|", "x|", false},
            {"«  a\n  \n\tb»", "«a\n\nb»"},
            {"  «a»", "«a»"},
            {"|    x", "|x"},
        },
        outdent);
}

// In "ab\tc" the tab ends at column 4 and c at 5, so three spaces follow. The accented letters
// take two bytes each but count as one column, so two spaces follow them.
TEST(Indenting, TabStops) {
    runIndentTable(
        {
            {"abcde|", "abcde   |"},
            {"abcd|", "abcd    |"},
            {"|x", "    |x"},
            {"\tx|", "\tx   |"},
            {"ab\tc|", "ab\tc   |"},
            {"éé|", "éé  |"},
            {"a|\nabc|", "a   |\nabc |"},
            // any selection indents the lines instead
            {"a«b»|", "    a«b»"},
        },
        tab);
    runIndentTable({{"ab|", "ab\t|"}}, tab, true);
}

TEST(Indenting, TabJoinsTheTypingStep) {
    ManualClock clock;
    auto e = std::make_unique<Editor>();
    e->view.buf = NewBuffer("", clock);
    e->options.tabSize = 4;
    e->sync();
    e->insert("x");
    clock.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(tab(*e));
    // The x ends at column 1, so three spaces reach the stop at 4.
    EXPECT_EQ(e->view.text.String(), "x   ");
    // One undo removes both the letter and the spaces, as they share a typing step.
    ASSERT_TRUE(e->undo(false));
    EXPECT_EQ(e->view.text.String(), "");

    // indenting lines is a step of its own
    e->insert("y");
    clock.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(indentLines(*e, +1));
    ASSERT_TRUE(e->undo(false));
    EXPECT_EQ(e->view.text.String(), "y");
}

}  // namespace
}  // namespace tolva::editor
