/*
 * Checks the gutter by painting it into a display list and reading the recorded operations back.
 * GutterFixture::paint sorts those operations into numbers, rectangles, strokes and fills, and the
 * tests compare them with positions worked out from the fixture's gutter width and row height.
 * Most behaviour sits in one table, where each case adjusts a fresh editor and its frame before
 * painting. Two further tests cover the clip with unusable widths, and a scrolled editor whose box
 * is away from the origin.
 */
#include "editor/view/paint/gutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor/view/paint/gutter_testing.h"
#include "editor/view/paint/hunks_testing.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;

using testing::FixedHunks;
using testing::PaintedEditor;

// These must equal the gutter width and line height PaintedEditor sets up, since the expected
// coordinates are computed from them.
constexpr float kGutterWidth = 60, kGutterRow = 20;
// Three distinct colours, so a check can tell from a rectangle's colour which setting produced it.
const ui::Color kMarkRed = ui::Color::rgb(0xFF0000), kMarkGreen = ui::Color::rgb(0x00FF00),
                kMarkBlue = ui::Color::rgb(0x0000FF);

// `right` is kept instead of the text's origin because numbers are right-aligned: the origin moves
// with the digits, the right edge does not.
struct ShownNumber {
    std::string text;
    float right = 0;
    float baseline = 0;
    ui::Color color;
};

struct GutterDrawn {
    std::vector<ShownNumber> numbers;
    std::vector<ui::DrawRect> rects;
    // Stroked polylines and filled polygons.
    std::vector<std::vector<ui::Point>> strokes, fills;
    // Parallel to `strokes` and `fills`: the same index gives a path's points and its colour.
    std::vector<ui::Color> strokeColors, fillColors;
};

struct GutterFixture : PaintedEditor {
    using PaintedEditor::PaintedEditor;

    // Operations are kept in paint order within each kind, so numbers[1] is the second number
    // painted. Clip operations match no branch and are dropped here; the clip test reads them from
    // `list` itself.
    GutterDrawn paint(const GutterFrame& f) {
        ui::Painter p = painter();
        paintGutter(*e, p, f, e->frame.box);
        GutterDrawn d;
        for (const auto& op : list.ops()) {
            if (auto* t = std::get_if<ui::DrawText>(&op)) {
                d.numbers.push_back({std::string(list.textOf(*t)), t->origin.x + t->layout->width(),
                                     t->origin.y, t->color});
            } else if (auto* r = std::get_if<ui::DrawRect>(&op)) {
                d.rects.push_back(*r);
            } else if (auto* path = std::get_if<ui::DrawPath>(&op)) {
                // A path with a width above 0 counts as a stroke (chevrons), the rest as filled
                // polygons (deletion triangles).
                auto pts = list.pointsOf(*path);
                (path->width > 0 ? d.strokes : d.fills).emplace_back(pts.begin(), pts.end());
                (path->width > 0 ? d.strokeColors : d.fillColors).push_back(path->color);
            }
        }
        return d;
    }
};

// The frame of every line, with the selections' head lines.
GutterFrame gutterFrameOf(Editor& e) {
    // Static because GutterFrame holds only a span of it, which must outlive this call. The next
    // call overwrites the lines, so a frame has to be painted before another is made.
    static std::vector<int64_t> lines;
    lines.clear();
    for (const Sel& s : e.sels)
        lines.push_back(e.view.text.LineOf(s.head));
    // paintGutter looks the caret lines up by binary search, which needs them sorted; two heads on
    // one line do no harm.
    std::sort(lines.begin(), lines.end());
    return GutterFrame{0, e.view.text.LineCount() - 1, lines, {}, {}};
}

// The numbers drawn, in order; those in the active colour marked with "*".
std::string shownNumbers(const GutterFixture& g, const GutterDrawn& d) {
    std::string out;
    for (const ShownNumber& n : d.numbers) {
        if (!out.empty()) out += ' ';
        if (n.color == g.e->theme.ActiveLineNumber) out += '*';
        out += n.text;
    }
    return out;
}

// `numbers` is compared in every case; `check` may be empty when the numbers say it all.
struct GutterCase {
    const char* name;
    const char* text;
    std::function<void(Editor&, GutterFrame&)> setup;
    const char* numbers;
    std::function<void(const GutterFixture&, const GutterDrawn&)> check;
};

// y grows downward, so a middle point with the larger y is a tip at the bottom.
bool chevronDown(const std::vector<ui::Point>& c) {
    return c.size() == 3 && c[1].y > c[0].y && c[0].y == c[2].y;
}
bool chevronRight(const std::vector<ui::Point>& c) {
    return c.size() == 3 && c[1].x > c[0].x && c[0].x == c[2].x;
}

TEST(Gutter, Cases) {
    const auto noSetup = [](Editor&, GutterFrame&) {};
    const char* indented = "a\n  b\n  c\nd\n  e\nf";
    const GutterCase cases[] = {
        {"absolute numbers, the caret lines active", "a\nb|\nc", noSetup, "1 *2 3", {}},
        {"relative numbers count from the primary caret, which shows its own",
         "a\nb|\nc\nd\ne|\nf\ng",
         [](Editor& e, GutterFrame&) { e.options.lineNumbers = LineNumbers::relative; },
         "4 *3 2 1 *5 1 2",
         {}},
        {"absolute numbers toggled off",
         "a\nb",
         [](Editor& e, GutterFrame&) { e.toggledNumbers = true; },
         "",
         {}},
        {"hidden numbers",
         "a\nb",
         [](Editor& e, GutterFrame&) { e.options.lineNumbers = LineNumbers::none; },
         "",
         {}},
        {"hidden numbers toggled on",
         "a|\nb",
         [](Editor& e, GutterFrame&) {
             e.options.lineNumbers = LineNumbers::none;
             // Option none and the toggle together show numbers, the reverse of the toggled-off
             // case above.
             e.toggledNumbers = true;
         },
         "*1 2",
         {}},
        {"only the lines in view, inside the text",
         "a\nb\nc\nd",
         [](Editor&, GutterFrame& f) {
             f.first = 2;
             // Past the end on purpose: the range 2 to 99 is clamped to the last line, 3.
             f.last = 99;
         },
         "3 4",
         {}},
        {"a comparison side's numbers, no active colour",
         "a|\nb",
         [](Editor& e, GutterFrame&) {
             auto side = std::make_shared<SideDecor>();
             side->excerpts = {{0, 10}};
             e.options.decor = side;
         },
         "11 12",
         {}},
        {"a side that answers a negative number shows none",
         "a\nb",
         [](Editor& e, GutterFrame&) {
             auto side = std::make_shared<SideDecor>();
             side->noLines = true;
             e.options.decor = side;
         },
         "",
         {}},
        {"a side's look: gutter background, number colour, striped bar", "a\nb",
         [](Editor& e, GutterFrame& f) {
             // Without a decor paintGutter never calls `look`, so a plain side is set even though
             // its numbers are the usual ones.
             e.options.decor = std::make_shared<SideDecor>();
             f.look = [](int64_t line) {
                 LineLook look;
                 if (line == 1) {
                     look.gutter = kMarkRed;
                     look.number = kMarkGreen;
                     look.bar = kMarkBlue;
                     look.stripes = true;
                 }
                 return look;
             };
         },
         "1 2",
         [](const GutterFixture&, const GutterDrawn& d) {
             ASSERT_FALSE(d.rects.empty());
             EXPECT_EQ(d.rects[0].rect, (ui::Rect{0, kGutterRow, kGutterWidth, kGutterRow}));
             EXPECT_EQ(d.rects[0].color, kMarkRed);
             EXPECT_EQ(d.numbers[1].color, kMarkGreen);
             std::vector<float> stripes;
             // Filtered by colour and size, as the bar may record other rectangles too. Stripes 2
             // high every 4 px fit five times into the row from 20 to 40.
             for (const ui::DrawRect& r : d.rects)
                 if (r.color == kMarkBlue && r.rect.w == 4 && r.rect.h == 2)
                     stripes.push_back(r.rect.y);
             EXPECT_EQ(stripes, (std::vector<float>{20, 24, 28, 32, 36}));
         }},
        {"fold chevrons on foldable lines while the pointer is over the gutter", indented,
         [](Editor& e, GutterFrame&) {
             e.pointer.inside = true;
             // x = 10 is inside the 60 wide gutter. paintGutter takes the hovered line from
             // pointer.line, not from y, so it is set by hand.
             e.pointer.at = {10, 70};
             e.pointer.line = 3;
         },
         "*1 2 3 4 5 6",
         [](const GutterFixture& g, const GutterDrawn& d) {
             ASSERT_EQ(d.strokes.size(), 2U);
             const float cx = kGutterWidth - 4 - 0.4F * kGutterRow, s = 0.16F * kGutterRow,
                         t = s / 2;
             EXPECT_EQ(d.strokes[0],
                       (std::vector<ui::Point>{{cx - s, 10 - t}, {cx, 10 + t}, {cx + s, 10 - t}}));
             EXPECT_TRUE(chevronDown(d.strokes[1]));
             EXPECT_EQ(d.strokeColors[0], g.e->theme.LineNumber);
             EXPECT_EQ(d.strokeColors[1], g.e->theme.ActiveLineNumber);
         }},
        {"no chevrons while the pointer is over the text", indented,
         [](Editor& e, GutterFrame&) {
             e.pointer.inside = true;
             e.pointer.at = {kGutterWidth + 1, 10};
         },
         "*1 2 3 4 5 6",
         [](const GutterFixture&, const GutterDrawn& d) { EXPECT_TRUE(d.strokes.empty()); }},
        {"a folded line keeps its chevronRight chevron; its hidden lines show nothing", indented,
         [](Editor& e, GutterFrame&) {
             e.folds = {{0, 2}};
         },
         "*1 4 5 6",
         [](const GutterFixture&, const GutterDrawn& d) {
             ASSERT_EQ(d.strokes.size(), 1U);
             EXPECT_TRUE(chevronRight(d.strokes[0]));
             EXPECT_EQ(d.numbers[1].baseline, d.numbers[0].baseline + kGutterRow);
         }},
        {"no folding without the option or on a comparison side", indented,
         [](Editor& e, GutterFrame&) {
             e.folds = {{0, 2}};
             e.pointer.inside = true;
             // The fold still hides its lines with the option off; only the chevrons go, for the
             // folded line as well as the hovered ones.
             e.options.folding = false;
         },
         "*1 4 5 6",
         [](const GutterFixture&, const GutterDrawn& d) { EXPECT_TRUE(d.strokes.empty()); }},
        {"change marks: added bar, modified bar, deletion triangle", "a\nb\nc\nd\ne\nf",
         [](Editor& e, GutterFrame&) {
             e.options.diffBase = NewBuffer("");
             e.hooks = std::make_shared<FixedHunks>(
                 std::vector<diff::Hunk>{{0, 0, 1, 2}, {1, 2, 3, 3}, {2, 3, 4, 5}});
         },
         "*1 2 3 4 5 6",
         [](const GutterFixture& g, const GutterDrawn& d) {
             const Theme& t = g.e->theme;
             const float c = kGutterWidth - 7 - 0.8F * kGutterRow;
             ASSERT_EQ(d.rects.size(), 2U);
             EXPECT_EQ(d.rects[0].rect, (ui::Rect{c, kGutterRow, 3, kGutterRow}));
             EXPECT_EQ(d.rects[0].color, t.Added);
             EXPECT_EQ(d.rects[1].rect, (ui::Rect{c, 4 * kGutterRow, 3, kGutterRow}));
             EXPECT_EQ(d.rects[1].color, t.Modified);
             ASSERT_EQ(d.fills.size(), 1U);
             EXPECT_EQ(d.fills[0], (std::vector<ui::Point>{{c - 1, 57}, {c + 5, 60}, {c - 1, 63}}));
             EXPECT_EQ(d.fillColors[0], t.Deleted);
             // The numbers make room for the change column.
             const float right =
                 kGutterWidth - 4 - 0.5F * g.e->view.charWidth - 0.8F * kGutterRow - 6;
             for (const ShownNumber& n : d.numbers)
                 EXPECT_NEAR(n.right, right, 1e-3) << n.text;
         }},
        {"a styled line's number sits on its first row's baseline", "a\nb\nc",
         [](Editor&, GutterFrame& f) {
             f.styledRow = [](int64_t line) -> std::optional<RowFont> {
                 if (line == 1) return RowFont{40, 30, 8};
                 return std::nullopt;
             };
         },
         "*1 2 3",
         [](const GutterFixture&, const GutterDrawn& d) {
             // Row top 20, then (40 - 38) / 2 above the styled ascent.
             EXPECT_NEAR(d.numbers[1].baseline, 20 + 1 + 30, 0.5);
             EXPECT_NEAR(d.numbers[2].baseline - d.numbers[0].baseline, 2 * kGutterRow, 0.5);
         }},
        {"host marks as discs, several on a line in list order, none off the text", "a\nb\nc",
         [](Editor& e, GutterFrame&) {
             e.options.gutterMarks = {
                 {2, kMarkRed}, {0, kMarkGreen}, {2, kMarkBlue}, {99, kMarkRed}, {-1, kMarkRed}};
         },
         "*1 2 3",
         [](const GutterFixture&, const GutterDrawn& d) {
             const float dia = 0.45F * kGutterRow, y = (kGutterRow - dia) / 2;
             ASSERT_EQ(d.rects.size(), 3U);
             const ui::Color order[] = {kMarkGreen, kMarkRed, kMarkBlue};
             const float tops[] = {y, 2 * kGutterRow + y, 2 * kGutterRow + y};
             for (size_t i = 0; i < 3; i++) {
                 EXPECT_EQ(d.rects[i].color, order[i]);
                 // The disc is 9 across, so its top falls on a half pixel, 5.5 or 45.5. The
                 // tolerance accepts that value as well as the rounded 6 or 46.
                 EXPECT_NEAR(d.rects[i].rect.y, std::round(tops[i]), 0.5);
                 EXPECT_EQ(d.rects[i].rect.x, 3);
                 EXPECT_EQ(d.rects[i].radii.topLeft, dia / 2);
             }
         }},
    };
    for (const GutterCase& c : cases) {
        SCOPED_TRACE(c.name);
        GutterFixture g(c.text);
        // The frame is built before `setup` runs, so a case can override its range and callbacks.
        // The fixture is new for each case, which keeps changed options from reaching the next.
        GutterFrame f = gutterFrameOf(*g.e);
        c.setup(*g.e, f);
        const GutterDrawn d = g.paint(f);
        EXPECT_EQ(shownNumbers(g, d), c.numbers);
        if (c.check) c.check(g, d);
    }
}

TEST(Gutter, ClippedToItsWidthAndNothingWithoutOne) {
    GutterFixture g("a\nb");
    g.paint(gutterFrameOf(*g.e));
    ASSERT_FALSE(g.list.ops().empty());
    EXPECT_EQ(std::get<ui::PushClip>(g.list.ops().front()).rect,
              (ui::Rect{0, 0, kGutterWidth, 400}));
    EXPECT_TRUE(std::holds_alternative<ui::PopClip>(g.list.ops().back()));
    // NaN fails every comparison, so it tests that the width check is written to reject it. An
    // empty list means that not even the clip pair was recorded, and it needs painter() to start
    // from an empty list.
    for (float w : {0.0F, -5.0F, NAN}) {
        g.e->frame.gutterW = w;
        g.paint(gutterFrameOf(*g.e));
        EXPECT_TRUE(g.list.ops().empty()) << w;
    }
}

TEST(Gutter, ScrolledAndOffsetBox) {
    GutterFixture g("a\nb\nc\nd");
    g.e->scroll.y = 30;
    // A box away from the origin shows whether each coordinate adds box.x or box.y; at (0, 0) a
    // forgotten offset would pass.
    g.e->frame.box = {100, 50, 300, 60};
    GutterFrame f = gutterFrameOf(*g.e);
    f.first = 1;
    f.last = 3;
    const GutterDrawn d = g.paint(f);
    ASSERT_EQ(d.numbers.size(), 3U);
    const float base = d.numbers[0].baseline;
    // Line 1's top lies at 20 - 30 + 50 in the window.
    EXPECT_GT(base, 40);
    EXPECT_LT(base, 60);
    // 100 + 60 - 4 - 16 less half a character: the 6 for the change column is absent because no
    // diff base is set.
    EXPECT_NEAR(d.numbers[0].right,
                100 + kGutterWidth - 4 - 0.5F * g.e->view.charWidth - 0.8F * kGutterRow, 1e-3);
}

}  // namespace
}  // namespace tolva::editor
