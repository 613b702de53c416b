/*
 * Checks caret boxes, hits, vertical moves and the trailing inlay's band on a LineView over a bare
 * ViewState, without an Editor. RowLines does by hand what an editor would: style and text first,
 * then the row height and wrap counts that depend on them. Expected values are counted in cells of
 * 6.5 px and rows of the view's line height.
 */
#include "editor/view/measure/line_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/text/fake_text_system.h"

namespace tolva::editor {
namespace {

constexpr float kViewCell = 6.5F;

// A wrapped view on the fake text system (ASCII 6.5 px) and its line view.
struct RowLines {
    RowLines(const std::string& s, float width) : lines(v) {
        setTextSystem(v, &sys);
        setStyle(v, {}, 4, 1.5, 1);
        v.text = rope::Text().Replace(0, 0, s);
        v.wrap = true;
        v.wrapWidth = width;
        lines.lineHeights().setLineHeight(v.lineHeight);
        // `wrap` is set directly on the view, so the counts must be started here for the text's
        // lines.
        lines.lineHeights().wraps.reset(v.text.LineCount(), true);
    }

    // The order matters: `lines` points to `v` and `v` to `sys`, so each is destroyed before what
    // it points to.
    platform::text::FakeTextSystem sys;
    ViewState v;
    LineView lines;
};

TEST(LineView, CaretsAtWrapBoundaries) {
    RowLines t("hello world\nabc", 50);
    const float h = t.v.lineHeight;
    struct Case {
        int64_t offset;
        float x;
        double y;
    };
    const Case cases[] = {
        {3, 3 * kViewCell, 0},  {6, 0, h},  // the break belongs to the row it starts
        {11, 5 * kViewCell, h}, {12, 0, 2 * h}, {15, 3 * kViewCell, 2 * h},
    };
    for (const Case& c : cases) {
        const CaretBox box = t.lines.caretRect(t.v.text, c.offset);
        EXPECT_TRUE(box.present) << c.offset;
        EXPECT_FLOAT_EQ(box.x, c.x) << c.offset;
        EXPECT_DOUBLE_EQ(box.y, c.y) << c.offset;
        EXPECT_FLOAT_EQ(box.height, h);
    }
    const std::vector<DisplayRow> rows = t.lines.rows(t.v.text, 0);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].end, 6);
    EXPECT_EQ(rows[1].start, 6);
    // The end is 11, without the line break.
    EXPECT_EQ(rows[1].end, 11);
}

TEST(LineView, HitsStayOnTheirRow) {
    RowLines t("hello world\nabc", 50);
    const float h = t.v.lineHeight;
    t.lines.caretRect(t.v.text, 0);  // lays line 0 out: two rows
    // Offset 6 would already be on the next row, so a hit far right stops at 5. The last row has
    // no row after it and gives 11.
    EXPECT_EQ(t.lines.offsetAt(t.v.text, 1000, h * 0.5), 5);
    EXPECT_EQ(t.lines.offsetAt(t.v.text, 1000, h * 1.5), 11);
    EXPECT_EQ(t.lines.offsetAt(t.v.text, 2 * kViewCell, h * 1.5), 8);
    EXPECT_EQ(t.lines.offsetAt(t.v.text, 1 * kViewCell, h * 2.5), 13);
}

TEST(LineView, VerticalMovesWalkRows) {
    RowLines t("aaa bbb ccc\nxy", 30);  // rows "aaa ", "bbb ", "ccc", then "xy"
    struct Case {
        int64_t from, rows, want;
    };
    // Moves that run out of rows end at the text's ends: 14 going down from 1 by 4, and 0 going up
    // from 9 by 3.
    const Case cases[] = {
        {1, 1, 5},  {1, 2, 9},  {1, 3, 13},  {1, 4, 14},  {9, -1, 5},
        {9, -2, 1}, {9, -3, 0}, {13, -1, 9}, {13, -3, 1},
    };
    for (const Case& c : cases) {
        // The goal of -1 takes the column from the caret itself.
        const VerticalTarget got = t.lines.verticalMove(t.v.text, c.from, c.rows, -1);
        EXPECT_EQ(got.offset, c.want) << c.from << " by " << c.rows;
    }
    // Three rows are two more than the one an unwrapped line has.
    EXPECT_EQ(t.lines.lineHeights().wraps.extra(0), 2);
}

TEST(LineView, TrailingInlayBandTakesItsLeftAndTopEdges) {
    RowLines t("ab", 1000);
    ShownInlay in;
    in.at = 2;
    in.text = "note";
    in.kind = InlayKind::hostTrailing;
    t.v.inlays = {in};
    // "ab" takes two cells and "note" four, so the band runs from x 13 up to but not including 39,
    // one row high.
    const float h = t.v.lineHeight;
    struct Case {
        float x;
        double y;
        bool want;
    };
    const Case cases[] = {
        {2 * kViewCell, 0, true},
        {2 * kViewCell - 0.1F, 0, false},
        {6 * kViewCell - 0.1F, h - 0.1, true},
        {6 * kViewCell, 0, false},
        {3 * kViewCell, h, false},
        {3 * kViewCell, -0.1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.lines.overTrailingInlay(t.v.text, c.x, c.y), c.want) << c.x << ", " << c.y;
    t.v.inlays[0].kind = InlayKind::host;
    // The line must be laid out again, as its inlays were changed behind the cache.
    t.lines.forget(0, 0);
    EXPECT_FALSE(t.lines.overTrailingInlay(t.v.text, 3 * kViewCell, 0));
}

}  // namespace
}  // namespace tolva::editor
