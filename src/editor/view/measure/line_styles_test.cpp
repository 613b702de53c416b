/*
 * Checks line styles through an Editor on a fake text system: which styles of a list are kept, the
 * heights and carets they give, how they follow edits, and when layouts and sub-views are dropped.
 * A test sets styles with setLineStyles and then calls refreshLineHeights itself before it reads
 * heights or sub-views. The `edit` helper does the same after a buffer edit, with a sync in
 * between. Expected pixels follow from the fake system's fixed advances.
 */
#include "editor/view/measure/line_styles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/measure/view_testing.h"
#include "platform/text/fake_text_system.h"

namespace tolva::editor {
namespace {

using testing::editBuffer;

// The defaults leave family and row factor unset, so the view's own values fill them in.
LineStyle styleOf(int64_t line, float size, float factor = 0, std::string family = {}) {
    LineStyle s;
    s.Line = line;
    s.Font.size = size;
    s.Font.family = std::move(family);
    s.LineHeight = factor;
    return s;
}

// An editor of five lines "l0" to "l4" on the fake text system (13 px, rows
// of 20 px, advances of half the size).
struct Styled {
    Styled() {
        // Set before init, so that the text is measured with the fake system from the start.
        setTextSystem(e.view, &sys);
        e.init(NewBuffer("l0\nl1\nl2\nl3\nl4"), {}, {});
    }

    std::vector<int64_t> styledLines() const {
        std::vector<int64_t> out;
        for (const AppLineStyle& s : e.view.lineStyles)
            out.push_back(s.style.Line);
        return out;
    }

    // The order matters: sync brings the buffer's edit to the view and its styles, and only then
    // can the refresh give heights to the right lines.
    void edit(std::vector<Edit> batch) {
        editBuffer(*e.view.buf, std::move(batch));
        e.sync();
        refreshLineHeights(e.view);
    }

    // Declared before the editor and so destroyed after it, because the view keeps a pointer to
    // it.
    platform::text::FakeTextSystem sys;
    Editor e;
};

TEST(LineStyles, HostListsAreKeptByLine) {
    struct Case {
        const char* name;
        std::vector<LineStyle> list;
        std::vector<int64_t> lines;
        float size;  // of the style on the first listed line
    };
    // Five lines make 0 to 4 valid, so -1 and 5 drop out and 4 is the last that stays.
    const Case cases[] = {
        {"outside the text", {styleOf(-1, 20), styleOf(5, 20), styleOf(2, 20)}, {2}, 20},
        {"the last for a line wins", {styleOf(3, 20), styleOf(1, 18), styleOf(3, 30)}, {1, 3}, 18},
        {"last line", {styleOf(4, 22)}, {4}, 22},
    };
    for (const Case& c : cases) {
        Styled t;
        t.e.setLineStyles(c.list);
        EXPECT_EQ(t.styledLines(), c.lines) << c.name;
        EXPECT_EQ(t.e.view.lineStyles[0].style.Font.size, c.size) << c.name;
        EXPECT_EQ(t.e.view.lineStyles[0].at, t.e.view.text.LineStart(c.lines[0])) << c.name;
    }
    // The table looks at the first style only; here the repeated line itself must hold 30, the
    // last given.
    Styled t;
    t.e.setLineStyles({styleOf(3, 20), styleOf(3, 30)});
    EXPECT_EQ(t.e.view.lineStyles.back().style.Font.size, 30);
}

TEST(LineStyles, OnlyChangedLinesAreLaidOutAgain) {
    Styled t;
    LineView& lines = *lineViewOf(t.e.view);
    const std::vector<LineStyle> list = {styleOf(1, 20), styleOf(3, 20)};
    t.e.setLineStyles(list);
    refreshLineHeights(t.e.view);
    for (int64_t i = 0; i < 5; i++)
        lines.line(i);
    ViewState& sub = *t.e.view.styleViews.at(0).view;
    // Setting an equal list must leave the styles clean and the layouts cached.
    t.e.setLineStyles(list);
    EXPECT_FALSE(t.e.view.stylesDirty);
    EXPECT_TRUE(lineViewOf(sub)->cache().has(1));
    t.e.setLineStyles({styleOf(1, 20), styleOf(2, 20), styleOf(3, 26)});
    EXPECT_TRUE(lines.cache().has(0));
    EXPECT_TRUE(lineViewOf(sub)->cache().has(1));
    EXPECT_FALSE(lines.cache().has(2));
    EXPECT_FALSE(lineViewOf(sub)->cache().has(3));
    EXPECT_TRUE(lines.cache().has(4));
}

TEST(LineStyles, StyledRowsTakeTheirOwnHeight) {
    Styled t;
    const float lh = t.e.view.lineHeight;  // 20
    // Size 0 takes the editor's; factor 0 the editor's ratio of row to size.
    t.e.setLineStyles({styleOf(1, 26), styleOf(3, 0, 3), styleOf(4, 0, 0, "serif")});
    refreshLineHeights(t.e.view);
    const Heights& h = t.e.view.layout->lineHeights();
    EXPECT_FLOAT_EQ(h.rowHeight(0), lh);
    EXPECT_FLOAT_EQ(h.rowHeight(1), 40);
    EXPECT_FLOAT_EQ(h.rowHeight(3), 39);
    EXPECT_FLOAT_EQ(h.rowHeight(4), lh);
    EXPECT_DOUBLE_EQ(h.top(2), lh + 40);
    EXPECT_DOUBLE_EQ(h.top(5), 3 * lh + 40 + 39);
    // The three styles differ in size, multiple or family, so none can share.
    EXPECT_EQ(t.e.view.styleViews.size(), 3U);
    // The caret on a styled line takes its font and height.
    const CaretBox box = t.e.view.layout->caretRect(t.e.view.text, t.e.view.text.LineStart(1) + 1);
    // One character at 26 px advances by half the size, 13.
    EXPECT_FLOAT_EQ(box.x, 13);
    EXPECT_FLOAT_EQ(box.height, 40);
    EXPECT_DOUBLE_EQ(box.y, lh);
    EXPECT_EQ(t.e.view.layout->offsetAt(t.e.view.text, 14, lh + 39),
              t.e.view.text.LineStart(1) + 1);
}

TEST(LineStyles, AWrappedStyledLineCountsEveryRow) {
    Styled t;
    editBuffer(*t.e.view.buf, {{0, 2, "aaa bbb"}});
    t.e.sync();
    setWrap(t.e.view, true, 45);
    t.e.setLineStyles({styleOf(0, 20, 1.5)});  // 30 px rows, 10 px advances
    refreshLineHeights(t.e.view);
    t.e.view.layout->caretRect(t.e.view.text, 0);
    const Heights& h = t.e.view.layout->lineHeights();
    const LineGeometry g = h.geometry(0);
    // "aaa bbb" needs 70 px and breaks at 45 into "aaa " and "bbb", two rows of 30. Offset 5 lies
    // in the second, so its caret is at y 30.
    EXPECT_DOUBLE_EQ(g.textBottom - g.textTop, 60);
    EXPECT_DOUBLE_EQ(h.top(1), 60);
    EXPECT_DOUBLE_EQ(t.e.view.layout->caretRect(t.e.view.text, 5).y, 30);
}

TEST(LineStyles, StylesFollowTheirLines) {
    struct Case {
        const char* name;
        std::vector<LineStyle> list;
        std::vector<Edit> edit;
        std::vector<int64_t> lines;
        float size;  // of the style now first
    };
    const Case cases[] = {
        {"break before a styled line", {styleOf(1, 20, 1.5)}, {{3, 3, "\n"}}, {2}, 20},
        {"break inside a styled line", {styleOf(1, 20, 1.5)}, {{4, 4, "\n"}}, {1}, 20},
        {"styled line deleted with its break", {styleOf(1, 20, 1.5)}, {{3, 6, ""}}, {1}, 20},
        {"onto a styled line", {styleOf(1, 20, 1.5), styleOf(2, 30)}, {{3, 6, ""}}, {1}, 20},
        {"lines above removed", {styleOf(3, 20, 1.5)}, {{0, 6, ""}}, {1}, 20},
    };
    for (const Case& c : cases) {
        Styled t;
        t.e.setLineStyles(c.list);
        refreshLineHeights(t.e.view);
        t.edit(c.edit);
        EXPECT_EQ(t.styledLines(), c.lines) << c.name;
        ASSERT_FALSE(t.e.view.lineStyles.empty()) << c.name;
        EXPECT_EQ(t.e.view.lineStyles[0].style.Font.size, c.size) << c.name;
        for (const AppLineStyle& s : t.e.view.lineStyles)
            EXPECT_EQ(s.at, t.e.view.text.LineStart(s.style.Line)) << c.name;
        // The first style of each case is 20 px with a multiple of 1.5, hence 30.
        EXPECT_FLOAT_EQ(t.e.view.layout->lineHeights().rowHeight(c.lines[0]), 30) << c.name;
    }
}

TEST(LineStyles, OneSubViewPerFontUntilUnused) {
    Styled t;
    t.e.setLineStyles({styleOf(0, 20), styleOf(2, 20), styleOf(4, 24)});
    refreshLineHeights(t.e.view);
    EXPECT_EQ(t.e.view.styleViews.size(), 2U);
    t.e.setLineStyles({styleOf(2, 20)});
    refreshLineHeights(t.e.view);
    EXPECT_EQ(t.e.view.styleViews.size(), 1U);
    // With no styles left the refresh still has work to do: it clears the heights and the last
    // sub-view.
    t.e.setLineStyles({});
    refreshLineHeights(t.e.view);
    EXPECT_TRUE(t.e.view.styleViews.empty());
    EXPECT_TRUE(t.e.view.layout->lineHeights().styles().empty());
}

}  // namespace
}  // namespace tolva::editor
