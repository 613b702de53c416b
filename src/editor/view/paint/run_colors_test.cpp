/*
 * Checks the colour runs of a line, the joining of rectangles and the squiggle line on small
 * hand-built inputs. The tables give the expected runs as parallel lists of ends and colours, so
 * they pin where a run is split as well as its colour. The squiggle test draws into a real display
 * list and reads the points back from it.
 */
#include "editor/view/paint/run_colors.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/view/paint/guides.h"
#include "platform/ui/display_list.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;

constexpr Color kRunRed = Color::rgb(0xff0000), kRunBlue = Color::rgb(0x0000ff),
                kRunGreen = Color::rgb(0x00ff00);

// The two lists run in parallel: they need the same length, with the ends ascending, since each
// run starts where the one before it ends.
RunColors runsFrom(std::vector<int64_t> ends, std::vector<Color> colors) {
    RunColors r;
    r.ends = std::move(ends);
    r.colors = std::move(colors);
    return r;
}

TEST(RunColors, OverlaySplitsTheRunsItCrosses) {
    struct Case {
        const char* name;
        int64_t from, to;
        std::vector<int64_t> ends;
        std::vector<Color> colors;
    };
    const Case cases[] = {
        {"inside two runs", 3, 5, {3, 4, 5, 8}, {kRunRed, kRunGreen, kRunGreen, kRunBlue}},
        {"whole run", 4, 8, {4, 8}, {kRunRed, kRunGreen}},
        {"from the start", 0, 2, {2, 4, 8}, {kRunGreen, kRunRed, kRunBlue}},
        {"past the end", 6, 10, {4, 6, 8, 10}, {kRunRed, kRunBlue, kRunGreen, kRunGreen}},
        // A gap between the last run and the range keeps the default colour.
        {"after a gap", 12, 14, {4, 8, 12, 14}, {kRunRed, kRunBlue, Color{}, kRunGreen}},
        {"empty", 5, 5, {4, 8}, {kRunRed, kRunBlue}},
        {"reversed", 6, 2, {4, 8}, {kRunRed, kRunBlue}},
    };
    // Overlay changes the runs in place, so each case starts from a fresh pair, red over [0, 4)
    // and blue over [4, 8).
    for (const Case& c : cases) {
        RunColors r = runsFrom({4, 8}, {kRunRed, kRunBlue});
        r.overlay(c.from, c.to, kRunGreen);
        EXPECT_EQ(r.ends, c.ends) << c.name;
        EXPECT_EQ(r.colors, c.colors) << c.name;
    }
    // With no runs at all the gap run starts at 0: [0, 2) is unset and [2, 5) is green.
    RunColors none;
    none.overlay(2, 5, kRunGreen);
    EXPECT_EQ(none.ends, (std::vector<int64_t>{2, 5}));
    EXPECT_EQ(none.colors, (std::vector<Color>{Color{}, kRunGreen}));
}

TEST(RunColors, AtFallsBackWhereUnset) {
    // Ends are exclusive: offset 2 already belongs to the unset run [2, 4), and 6 lies past the
    // last run, so both take the fallback.
    const RunColors r = runsFrom({2, 4, 6}, {kRunRed, Color{}, kRunBlue});
    const Color fallback = Color::rgb(0x808080);
    const std::pair<int64_t, Color> cases[] = {
        {0, kRunRed},  {1, kRunRed},  {2, fallback},  {3, fallback},
        {5, kRunBlue}, {6, fallback}, {99, fallback},
    };
    for (const auto& [at, want] : cases)
        EXPECT_EQ(r.at(at, fallback), want) << at;
}

TEST(RunColors, MergeRectsJoinsWithinHalfAPixel) {
    // Given out of order on purpose: the gap from 10 to 10.4 can only be seen once the rectangles
    // are sorted by x.
    std::vector<ui::Rect> near{{10.4F, 0, 5, 20}, {0, 0, 10, 20}};
    mergeRects(near);
    ASSERT_EQ(near.size(), 1U);
    EXPECT_FLOAT_EQ(near[0].x, 0);
    EXPECT_FLOAT_EQ(near[0].w, 15.4F);
    // A gap of 0.6 is just over the limit, so both rectangles stay.
    std::vector<ui::Rect> apart{{0, 0, 10, 20}, {10.6F, 0, 5, 20}};
    mergeRects(apart);
    EXPECT_EQ(apart.size(), 2U);
    // A rectangle inside another leaves it as wide as it was.
    std::vector<ui::Rect> inside{{0, 0, 10, 20}, {2, 0, 3, 20}, {30, 0, 1, 20}};
    mergeRects(inside);
    ASSERT_EQ(inside.size(), 2U);
    EXPECT_FLOAT_EQ(inside[0].w, 10);
}

TEST(Guides, SquiggleStepsTwoPixels) {
    ui::DisplayList list;
    ui::Painter p(list, 1, {});
    p.restart(1, {}, {0, 0, 1000, 1000});
    squiggle(p, 10, 50, 5, kRunRed);
    squiggle(p, 10, 50, 0, kRunRed);  // nothing
    ASSERT_EQ(list.ops().size(), 1U);
    const auto& path = std::get<ui::DrawPath>(list.ops()[0]);
    const std::vector<ui::Point> pts(list.pointsOf(path).begin(), list.pointsOf(path).end());
    // The x values step by 2 from 10 and the last is cut to the end at 10 + 5 = 15, while y swings
    // 1.25 to either side of 50 after the first point.
    const std::vector<ui::Point> want{{10, 50}, {12, 51.25F}, {14, 48.75F}, {15, 51.25F}};
    EXPECT_EQ(pts, want);
    EXPECT_EQ(path.color, kRunRed);
}

}  // namespace
}  // namespace tolva::editor
