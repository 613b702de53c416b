/*
 * Checks the scroll bars and their marks by painting into a recorded display list and reading back
 * the rectangles. OverviewBars calls paintScrollbars directly on a hand-set frame and turns the
 * rectangles into a string with one letter each, which the table of cases and the random rounds
 * compare. Other tests look at the rectangles themselves for heights, limits and the reuse of
 * change marks. HarnessedEditor instead runs the painting and the input handling inside a UI
 * harness, for the thumb's colours under the pointer and for repeated frames.
 */
#include "editor/view/paint/overview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/random_testing.h"
#include "editor/view/input/input.h"
#include "editor/view/input/scroll_bar.h"
#include "editor/view/paint/gutter.h"
#include "editor/view/paint/gutter_testing.h"
#include "editor/view/paint/hunks_testing.h"
#include "platform/ui/harness.h"
#include "platform/ui/widgets/scrollbar.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

using testing::FixedHunks;
using testing::PaintedEditor;

// A track of 10 px is just filled by 3 px of changes, 4 px of finds and 3 px of diagnostics, so
// position and width tell the marks apart.
constexpr float kOverviewW = 300, kOverviewH = 200, kOverviewTrack = 10;

// No newline follows the last line, so `n` lines come out as exactly `n`, and line i starts at
// byte 2 * i. A hundred lines are 199 bytes, with the last line at 198.
std::string xLines(int n) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += i == 0 ? "x" : "\nx";
    return s;
}

// Distinct colours for every kind of mark.
Theme overviewTheme(Theme t) {
    // The summary reads a change mark's kind from its colour alone, so these three must differ
    // from each other.
    t.Added = ui::Color::rgb(0x00AA00);
    t.Deleted = ui::Color::rgb(0xAA0000);
    t.Modified = ui::Color::rgb(0x0000AA);
    t.CurrentMatch = ui::Color::rgb(0xAAAA00);
    t.Text = ui::Color::rgb(0x202020);
    return t;
}

// Severity n in blue n.
const auto testSeverityColor = [](Severity s) { return ui::Color::rgb(0x100000 + uint32_t(s)); };

// A painted editor with a known theme, track width and hunk source. Tests adjust the editor
// through `e`, call `paint`, then read `summary` or `rects`.
struct OverviewBars : PaintedEditor {
    // Shared with the editor's hooks, so a test can swap the list or its version between paints.
    std::shared_ptr<FixedHunks> hunks = std::make_shared<FixedHunks>();

    explicit OverviewBars(int lines) : PaintedEditor(xLines(lines), kOverviewW, kOverviewH, 30) {
        e->theme = overviewTheme(e->theme);
        e->barStyle.trackWidth = kOverviewTrack;
        e->hooks = hunks;
    }

    // `painter` clears the display list first, so the rectangles read afterwards belong to this
    // paint alone.
    void paint() {
        ui::Painter p = painter();
        paintScrollbars(*e, p, e->frame.box, testSeverityColor);
    }

    // What was drawn, told apart by place and colour: the vertical track
    // ("T"), change marks by colour (A, D, M), find marks (f), diagnostics by
    // severity (0 to 3), selection heads (h), the vertical thumb (t) and the
    // horizontal bar's parts (H).
    std::string summary() const {
        // Letters follow the order of drawing, so a compared string checks the stacking as well as
        // the presence of marks.
        const Theme& t = e->theme;
        const float tx = e->frame.box.x + e->frame.box.w - kOverviewTrack;
        std::string out;
        for (const ui::DrawRect& d : rects()) {
            const ui::Rect r = d.rect;
            char c = '?';
            // Looked at first, and bounded to the left of the vertical track, so that parts of the
            // horizontal bar are not taken for marks.
            if (r.y >= e->frame.box.y + e->frame.hbarY && r.x < tx) {
                c = 'H';
            } else if (r.x == tx && r.w == kOverviewTrack) {
                // The track and the heads share their left edge and width; only the colour
                // separates them.
                c = d.color == e->barStyle.track ? 'T' : 'h';
            } else if (r.x == tx && r.w == 3) {
                c = d.color == t.Added ? 'A' : d.color == t.Deleted ? 'D' : 'M';
            } else if (r.x == tx + 3 && r.w == 4) {
                c = 'f';
            } else if (r.x == tx + kOverviewTrack - 3 && r.w == 3) {
                // The severity sits in the lowest bits of blue, so a warning, blue 1, reads as
                // '1'.
                c = char('0' + (d.color.b & 0xF));
            } else if (r.x > tx && r.w < kOverviewTrack) {
                // The thumb is the part inset from the track's left edge and narrower than the
                // track. It comes after the mark columns, whose exact places are matched first.
                c = 't';
            }
            out += c;
        }
        return out;
    }
};

// One row of the table: `setup` runs on a fresh editor of `lines` lines before the paint, and
// `drawn` is the summary expected from it.
struct OverviewCase {
    const char* name;
    int lines;
    std::function<void(OverviewBars&)> setup;
    const char* drawn;
};

// Hunks of each kind: an insertion at line 10, a deletion before line 30
// and a change of lines 50 and 51.
const std::vector<diff::Hunk> kHunkKinds = {{10, 10, 10, 11}, {31, 33, 30, 30}, {52, 53, 50, 52}};

void markEverything(OverviewBars& b) {
    b.hunks->list = kHunkKinds;
    b.e->find.open = true;
    b.e->find.matches = {{2, 3}};
    b.e->diags = {Diagnostic{4, 5, Severity::warning, "w", ""}};
    b.e->sels = {Sel{0, 0, -1, 1}, Sel{40, 40, -1, 2}};
    b.e->frame.paintedW = 1000;
}

TEST(Overview, Cases) {
    const OverviewCase cases[] = {
        {"a document shorter than the view has no vertical bar", 3,
         [](OverviewBars& b) {
             // Three rows of 20 px fit in the 200 px box. Scrolling past the end is off and the
             // painted width is 0, so neither bar has a reason to appear even though bars are
             // kept.
             markEverything(b);
             b.e->options.scrollPastEnd = false;
             b.e->frame.paintedW = 0;
             b.e->options.keepScrollbars = true;
         },
         ""},
        {"the pointer outside: the track and its marks only", 100, markEverything, "TADMf1"},
        {"kept bars show the heads, the thumb and the horizontal bar", 100,
         [](OverviewBars& b) {
             // After the marks come two heads, the vertical thumb, and the horizontal bar's track
             // and thumb as the two H.
             markEverything(b);
             b.e->options.keepScrollbars = true;
         },
         "TADMf1hhtHH"},
        {"the pointer inside shows them", 100,
         [](OverviewBars& b) {
             markEverything(b);
             b.e->pointer.inside = true;
         },
         "TADMf1hhtHH"},
        {"a bar drag shows them", 100,
         [](OverviewBars& b) {
             markEverything(b);
             b.e->scrollbar.active = true;
         },
         "TADMf1hhtHH"},
        {"no horizontal bar under soft wrap", 100,
         [](OverviewBars& b) {
             // Only the two H go; the heads and the vertical thumb depend on visibility alone.
             markEverything(b);
             b.e->pointer.inside = true;
             b.e->view.wrap = true;
         },
         "TADMf1hht"},
        {"the new side of a comparison skips pure deletions", 100,
         [](OverviewBars& b) {
             // The second hunk has equal B bounds and is left out, while the insertion and the
             // change keep their kinds.
             b.hunks->list = kHunkKinds;
             b.e->options.decor = std::make_shared<SideDecor>();
         },
         "TAM"},
        {"the old side skips pure insertions and marks the rest deleted", 100,
         [](OverviewBars& b) {
             b.hunks->list = kHunkKinds;
             auto side = std::make_shared<SideDecor>();
             side->old = true;
             b.e->options.decor = side;
         },
         "TDD"},
        {"overlapping change marks of one kind are one mark", 100,
         [](OverviewBars& b) {
             // The first two hunks are modifications on neighbouring lines and join. The third
             // touches them too, but is an insertion and so starts a mark of its own.
             b.hunks->list = {{10, 11, 10, 11}, {11, 12, 11, 12}, {12, 12, 12, 13}};
         },
         "TMA"},
        {"a mark of another kind between keeps them apart", 100,
         [](OverviewBars& b) {
             b.hunks->list = {{10, 11, 10, 11}, {11, 11, 11, 12}, {12, 13, 12, 13}};
         },
         "TMAM"},
        {"find matches that map less than 2 px apart give one mark", 100,
         [](OverviewBars& b) {
             b.e->find.open = true;
             // Lines 0, 1 and 50 (two bytes a line).
             b.e->find.matches = {{0, 1}, {2, 3}, {100, 101}};
         },
         "Tff"},
        {"no find marks while the find bar is closed", 100,
         [](OverviewBars& b) {
             // The match alone must not draw anything, as `open` is left as it was.
             b.e->find.matches = {{0, 1}};
         },
         "T"},
        {"diagnostics by severity; those off the text are skipped", 100,
         [](OverviewBars& b) {
             b.e->diags = {Diagnostic{0, 1, Severity::error, "", ""},
                           Diagnostic{20, 21, Severity::warning, "", ""},
                           Diagnostic{40, 41, Severity::info, "", ""},
                           Diagnostic{60, 61, Severity::hint, "", ""},
                           Diagnostic{100000, 100001, Severity::error, "", ""},
                           Diagnostic{-5, -4, Severity::error, "", ""}};
         },
         "T0123"},
        {"101 selections mark no heads", 100,
         [](OverviewBars& b) {
             // One selection over the limit. The bars are kept so that heads would otherwise show,
             // and the thumb still does.
             b.e->options.keepScrollbars = true;
             b.e->sels.clear();
             for (int i = 0; i < 101; i++)
                 b.e->sels.push_back(Sel{2 * i, 2 * i, -1, i});
         },
         "Tt"},
    };
    for (const OverviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own editor, so no setting or kept mark carries over to the next.
        OverviewBars b(c.lines);
        c.setup(b);
        b.paint();
        EXPECT_EQ(b.summary(), c.drawn);
    }
}

TEST(Overview, MarksAtTheirHeight) {
    OverviewBars b(100);
    b.hunks->list = kHunkKinds;
    b.e->sels = {Sel{0, 0, -1, 1}, Sel{198, 198, -1, 2}};
    b.e->options.keepScrollbars = true;
    b.paint();
    // The same total the painter maps with, so the expected heights hold whether or not there is
    // room to scroll past the end.
    const double total = b.e->scrollMax() + b.e->frame.viewH;
    // One 20 px row scaled to the track; with a total of 4000 it would be 20 / 4000 * 200 = 1 px.
    const float perLine = float(20 / total * kOverviewH);
    std::vector<ui::Rect> changes, heads;
    for (const ui::DrawRect& d : b.rects()) {
        // No diagnostics are set here, so a width of 3 means a change mark.
        if (d.rect.w == 3) changes.push_back(d.rect);
        if (d.rect.w == kOverviewTrack && d.color != b.e->barStyle.track) heads.push_back(d.rect);
    }
    ASSERT_EQ(changes.size(), 3U);
    // The tolerance of one pixel allows for fills landing on whole pixels.
    EXPECT_NEAR(changes[0].y, 10 * perLine, 1);
    // A pure deletion is marked as one line, at least 2 px high.
    EXPECT_NEAR(changes[1].y, 30 * perLine, 1);
    EXPECT_NEAR(changes[1].h, std::max(2.0F, perLine), 1);
    EXPECT_NEAR(changes[2].h, 2 * perLine, 1);
    ASSERT_EQ(heads.size(), 2U);
    EXPECT_NEAR(heads[1].y, 99 * perLine, 1);
    EXPECT_NEAR(heads[1].h, 2, 1);
}

TEST(Overview, LimitsPerFrame) {
    // With 2,000 changes before it the insertion is hunk 2,001 and still marked; with 2,001 it is
    // the next one and dropped.
    for (const int before : {2000, 2001}) {
        // Only the first 2,001 hunks are marked: an insertion at the end
        // after as many changes, which run together into a few marks.
        SCOPED_TRACE(before);
        OverviewBars b(5000);
        // Changes every other line. In 100,000 px of content, 40 px come to at most 0.08 px of a
        // 200 px track, far below the minimum height, so neighbours join.
        for (int i = 0; i < before; i++)
            b.hunks->list.push_back({i * 2, i * 2 + 1, i * 2, i * 2 + 1});
        b.hunks->list.push_back({4990, 4990, 4990, 4991});
        b.paint();
        const std::string s = b.summary();
        EXPECT_EQ(std::count(s.begin(), s.end(), 'A'), before < kMaxChangeMarks ? 1 : 0);
        EXPECT_LT(std::count(s.begin(), s.end(), 'M'), 10);
    }
    {
        // 20,002 matches two lines apart, on a track where that is 2.5 px.
        OverviewBars b(40010);
        // The box and the view grow together, since the first gives the track's height and the
        // second goes into the total.
        b.e->frame.box.h = b.e->frame.viewH = 50000;
        b.e->frame.hbarY = 50000 - kOverviewTrack;
        b.e->find.open = true;
        // Each match is far enough from the one before to keep its own mark, so the count shows
        // the limit and not the gap: one match of 20,002 is left out.
        for (int i = 0; i < 20002; i++)
            b.e->find.matches.push_back({4 * i, 4 * i + 1});
        b.paint();
        const std::string s = b.summary();
        EXPECT_EQ(std::count(s.begin(), s.end(), 'f'), kMaxFindMarks);
    }
    {
        // 100 selections still mark their heads; diagnostics stop at 2,001.
        OverviewBars b(3000);
        // Heads are drawn only while the bars are visible.
        b.e->options.keepScrollbars = true;
        b.e->sels.clear();
        for (int i = 0; i < 100; i++)
            b.e->sels.push_back(Sel{2 * i, 2 * i, -1, i});
        // Two of these fall on each line. Diagnostics are not merged, so the number of fills is
        // exactly the limit.
        for (int i = 0; i < 2500; i++)
            b.e->diags.push_back(Diagnostic{i, i + 1, Severity::info, "", ""});
        b.paint();
        const std::string s = b.summary();
        EXPECT_EQ(std::count(s.begin(), s.end(), 'h'), 100);
        EXPECT_EQ(std::count(s.begin(), s.end(), '2'), kMaxDiagnosticMarks);
    }
}

TEST(Overview, ChangeMarksRunTogetherCoverTheirLines) {
    OverviewBars b(100);
    b.hunks->list = {{10, 11, 10, 12}, {12, 13, 11, 14}, {40, 41, 40, 41}};
    b.paint();
    const double total = b.e->scrollMax() + b.e->frame.viewH;
    const float perLine = float(20 / total * kOverviewH);
    std::vector<ui::Rect> changes;
    for (const ui::DrawRect& d : b.rects())
        if (d.rect.w == 3) changes.push_back(d.rect);
    ASSERT_EQ(changes.size(), 2U);
    EXPECT_NEAR(changes[0].y, 10 * perLine, 1);
    EXPECT_NEAR(changes[0].h, 4 * perLine, 1);
    EXPECT_NEAR(changes[1].y, 40 * perLine, 1);
}

// Marks are placed once for a version of the hunks and kept while the
// geometry and the track stay; the theme's colours apply at every paint.
TEST(Overview, ChangeMarksKeptUntilTheirHunksGeometryOrTrackChange) {
    // A version other than 0 is what lets the marks be kept; under 0 they would be placed at each
    // paint.
    OverviewBars b(100);
    b.hunks->version = 7;
    b.hunks->list = {{10, 11, 10, 11}};
    // Every call paints anew and returns the change marks of that paint, so two calls in a row
    // compare two frames.
    const auto marks = [&b] {
        b.paint();
        std::vector<ui::DrawRect> out;
        for (const ui::DrawRect& d : b.rects())
            if (d.rect.w == 3) out.push_back(d);
        return out;
    };
    const std::vector<ui::DrawRect> first = marks();
    ASSERT_EQ(first.size(), 1U);

    // A list changed under the same version is not looked at.
    b.hunks->list = {{50, 51, 50, 51}};
    EXPECT_EQ(marks()[0].rect, first[0].rect);
    // Colours are looked up while filling, so a new theme shows at once without the marks being
    // placed again.
    b.e->theme.Modified = ui::Color::rgb(0x123456);
    EXPECT_EQ(marks()[0].color, b.e->theme.Modified);
    EXPECT_EQ(marks()[0].rect, first[0].rect);

    // Each entry alters a part of the key the marks are kept under, and so must make the next
    // paint place them again.
    const struct {
        const char* name;
        std::function<void()> change;
    } moves[] = {
        {"another version", [&] { b.hunks->version++; }},
        {"hidden lines",
         [&] {
             b.e->folds = {{56, 58}};
         }},
        {"a taller track", [&] { b.e->frame.box.h = b.e->frame.viewH = kOverviewH + 50; }},
        {"the old side of a comparison",
         [&] {
             // The hunk has the same old and new lines, so its place stays comparable while the
             // side changes.
             auto side = std::make_shared<SideDecor>();
             side->old = true;
             b.e->options.decor = side;
         }},
    };
    int64_t line = 50;
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        const ui::Rect before = marks()[0].rect;
        // Moves the hunk to a new line for every entry: 55, 60, 65, then 70.
        line += 5;
        b.hunks->list = {{line, line + 1, line, line + 1}};
        // First shows that the new list alone changes nothing, so the move checked below can only
        // come from `change`.
        EXPECT_EQ(marks()[0].rect, before);
        m.change();
        const double total = b.e->scrollMax() + b.e->frame.viewH;
        // Asks the editor for the line's top instead of multiplying by 20, because the fold stays
        // in place for the later entries.
        EXPECT_NEAR(marks()[0].rect.y, b.e->lineTop(line) / total * b.e->frame.box.h, 1);
    }
}

TEST(Overview, HunksPastTheTextAreClamped) {
    OverviewBars b(100);
    b.hunks->list = {{0, 0, 150, 160}, {0, 5, -20, 400}};
    b.paint();
    std::vector<ui::Rect> changes;
    for (const ui::DrawRect& d : b.rects())
        if (d.rect.w == 3) changes.push_back(d.rect);
    ASSERT_EQ(changes.size(), 2U);
    const double total = b.e->scrollMax() + b.e->frame.viewH;
    EXPECT_NEAR(changes[0].y, 99 * 20 / total * kOverviewH, 1);
    EXPECT_NEAR(changes[1].y, 0, 1);
    EXPECT_NEAR(changes[1].h, 100 * 20 / total * kOverviewH, 1);
}

// Random documents, hunks (some past the text), matches, diagnostics and
// selections: every mark lies on the track within the box, find marks keep
// their distance, the old side marks only deletions, and hidden bars show
// nothing beyond the track and its marks.
TEST(Overview, RandomMarksStayOnTheTrack) {
    for (uint64_t seed : tolva::testing::seeds(11, 1)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        for (int round = 0; round < tolva::testing::steps(150); round++) {
            const int lines = int(rng.between(1, 400));
            OverviewBars b(lines);
            // A box away from the origin catches marks placed without the box's offset.
            b.e->frame.box = {float(rng.between(0, 50)), float(rng.between(0, 50)), kOverviewW,
                              float(rng.between(40, 300))};
            // The frame is set by hand here, so the view height and the horizontal bar's place
            // must follow the new box.
            b.e->frame.viewH = b.e->frame.box.h;
            b.e->frame.hbarY = b.e->frame.box.h - kOverviewTrack;
            b.e->options.scrollPastEnd = rng.chance(0.5);
            b.e->options.keepScrollbars = rng.chance(0.3);
            b.e->pointer.inside = rng.chance(0.3);
            // Drawn whether or not there is a comparison, so the check further down has to ask for
            // both.
            const bool old = rng.chance(0.3);
            if (rng.chance(0.5)) {
                auto side = std::make_shared<SideDecor>();
                side->old = old;
                b.e->options.decor = side;
            }
            for (int64_t i = rng.below(30); i > 0; i--) {
                // Bounds may be negative or past the last line, and the hunks are in no order, so
                // clamping is exercised along with merging.
                const int64_t a = rng.between(-5, lines + 20), c = rng.between(-5, lines + 20);
                b.hunks->list.push_back({a, a + rng.below(4), c, c + rng.below(4)});
            }
            const int64_t len = b.e->view.text.Len();
            b.e->find.open = rng.chance(0.8);
            for (int64_t i = rng.below(60); i > 0; i--) {
                // Some matches fall up to three bytes outside the text and must be passed over.
                const int64_t at = rng.between(-3, len + 3);
                b.e->find.matches.push_back({at, at + 1});
            }
            // Painting searches the matches by their start, which needs them in order.
            std::sort(b.e->find.matches.begin(), b.e->find.matches.end(),
                      [](const FindMatch& x, const FindMatch& y) { return x.start < y.start; });
            for (int64_t i = rng.below(30); i > 0; i--)
                b.e->diags.push_back(
                    Diagnostic{rng.between(-3, len + 3), 0, Severity(rng.below(5)), "", ""});
            b.e->sels.clear();
            // Up to 120 selections, so rounds fall on both sides of the limit of 100.
            for (int64_t i = rng.between(1, 120); i > 0; i--) {
                const int64_t at = rng.between(0, len);
                b.e->sels.push_back(Sel{at, at, -1, i});
            }
            // The expected marks below do not use the scroll position: it moves the thumb, not the
            // marks.
            b.e->scroll.y = rng.chance(0.5) ? 0 : double(rng.below(int64_t(b.e->scrollMax()) + 1));
            b.paint();

            // The find marks as the plain rule draws them: every match in turn,
            // skipped when less than 2 px below the last one drawn.
            std::vector<float> findTops;
            const double total = b.e->scrollMax() + b.e->frame.viewH;
            // Without a vertical bar there is no track, so no find marks are expected.
            if (b.e->find.open && scrollbars(*b.e).first) {
                float last = -1e9F;
                for (const FindMatch& f : b.e->find.matches) {
                    if (f.start < 0 || f.start > len) continue;
                    // Converts to float at the same steps as the painter, as the tops are compared
                    // for equality.
                    const float y =
                        b.e->frame.box.y + float(b.e->lineTop(b.e->view.text.LineOf(f.start)) /
                                                 total * b.e->frame.box.h);
                    if (y < last + 2) continue;
                    // Fills land on whole pixels, so the rounded top is expected, while the gap is
                    // measured from the unrounded one.
                    findTops.push_back(std::round(y));
                    last = y;
                }
            }

            const ui::Rect box = b.e->frame.box;
            const std::string kinds = b.summary();
            const std::vector<ui::DrawRect> drawn = b.rects();
            // One letter for each rectangle, so index i means the same in both lists below.
            ASSERT_EQ(kinds.size(), drawn.size());
            float lastFind = -1e9F;
            std::vector<float> drawnFinds;
            for (size_t i = 0; i < drawn.size(); i++) {
                const ui::Rect r = drawn[i].rect;
                EXPECT_NE(kinds[i], '?') << i;
                // The bounds that follow are for the track and its marks, not for the thumb or the
                // horizontal bar.
                if (kinds[i] == 'H' || kinds[i] == 't') continue;
                EXPECT_GE(r.y, box.y - 1) << kinds[i];
                // A mark starting at the bottom edge still has its minimum height of 2 px; the
                // third pixel allows for rounding.
                EXPECT_LE(r.bottom(), box.bottom() + 3) << kinds[i];
                if (kinds[i] == 'f') {
                    // Marks at least 2 px apart may come out as little as 1 px apart once rounded.
                    EXPECT_GE(r.y - lastFind, 1) << i;
                    lastFind = r.y;
                    drawnFinds.push_back(r.y);
                }
            }
            EXPECT_EQ(drawnFinds, findTops);
            // No drag runs in these rounds, so the other two conditions decide alone.
            const bool visible = b.e->options.keepScrollbars || b.e->pointer.inside;
            if (!visible) {
                EXPECT_EQ(kinds.find_first_of("htH"), std::string::npos) << kinds;
            }
            if (b.e->options.decor && old) {
                EXPECT_EQ(kinds.find_first_of("AM"), std::string::npos) << kinds;
            }
            if (b.e->sels.size() > size_t(kMaxHeadSelections)) {
                EXPECT_EQ(kinds.find('h'), std::string::npos) << kinds;
            }
            if (!b.e->find.open) {
                EXPECT_EQ(kinds.find('f'), std::string::npos) << kinds;
            }
        }
    }
}

// The editor in a bare painter element of the harness: input reaches it in
// its box, and each paint draws its gutter and bars over the box.
struct HarnessedEditor {
    // Declared before the harness and so destroyed after it, as the harness's callbacks use the
    // editor.
    std::unique_ptr<Editor> e;
    std::unique_ptr<ui::Harness> h;
    int paints = 0;
    // The harness paints once before the editor is set up.
    bool ready = false;

    // The harness comes first because the editor takes its text system from it. Until `ready` is
    // set, both callbacks leave the null editor alone; the frame at the end is the first real
    // paint. The callbacks capture `this`, so the object must stay where it was made.
    HarnessedEditor() {
        h = std::make_unique<ui::Harness>([this](ui::Context&) {
            return ui::painter([this](ui::Painter& p, const ui::PaintArgs& a) {
                       if (!ready) return;
                       paints++;
                       // Takes the geometry from the layout at every paint, so the bars and the
                       // input agree on the box.
                       e->frame.box = a.box;
                       e->frame.viewH = a.box.h;
                       e->frame.hbarY = a.box.h - e->barStyle.trackWidth;
                       std::vector<int64_t> carets;
                       GutterFrame f{
                           0, std::min<int64_t>(e->view.text.LineCount() - 1, 12), carets, {}, {}};
                       paintGutter(*e, p, f, a.box);
                       paintScrollbars(*e, p, a.box, testSeverityColor);
                       e->view.shaped.endFrame();
                   })
                .size(kOverviewW, kOverviewH)
                .onInput([this](const ui::Event& ev, const ui::Rect& box) {
                    return ready && input(*e, inBox(ev, box));
                });
        });
        e = testing::drawnEditor(xLines(100));
        setTextSystem(e->view, &h->textSystem());
        setStyle(e->view, {}, 4, 1.5F, 1);
        e->theme = resolve(nullptr, ui::Theme{});
        e->frame.gutterW = 30;
        e->frame.textX = 34;
        e->barStyle.trackWidth = kOverviewTrack;
        ready = true;
        h->frame();
    }

    // Shifts an event's position from the harness to the box: x 110 over a box starting at 10
    // becomes 100. Events without a position pass unchanged, and the caller's event is untouched
    // because `ev` is a copy.
    static ui::Event inBox(ui::Event ev, const ui::Rect& box) {
        std::visit(
            [&](auto& v) {
                if constexpr (requires { v.pos; }) v.pos = {v.pos.x - box.x, v.pos.y - box.y};
            },
            ev);
        return ev;
    }

    // The colour of the vertical thumb as last painted.
    std::optional<ui::Color> thumb() const {
        // Recognised by its width; the last match wins, and nothing is returned when no thumb was
        // drawn.
        std::optional<ui::Color> c;
        for (const auto& op : h->displayList().ops())
            if (auto* r = std::get_if<ui::DrawRect>(&op); r && r->rect.w == e->barStyle.thumbWidth)
                c = r->color;
        return c;
    }
};

TEST(Overview, ThumbHoveredOverTheBarAndActiveWhileDragged) {
    HarnessedEditor t;
    const ui::ScrollbarStyle& s = t.e->barStyle;
    EXPECT_EQ(t.thumb(), std::nullopt);  // the pointer is outside
    // Inside the editor but away from the bar: the thumb appears in its plain colour.
    t.h->move({100, 100});
    EXPECT_EQ(t.thumb(), s.thumb);
    const widgets::ScrollbarBar b = bar(*t.e, false);
    const ui::Rect thumb = widgets::thumbRect(b);
    const ui::Point grip = ui::centerOf(thumb);
    // The middle of the thumb, so the pointer is surely over the bar and the press below grabs the
    // thumb.
    t.h->move(grip);
    EXPECT_EQ(t.e->pointer.region, PointerRegion::verticalBar);
    EXPECT_EQ(t.thumb(), s.thumbHovered);
    t.h->press(grip);
    EXPECT_TRUE(t.e->scrollbar.active);
    // The drag's colour takes precedence, though the pointer is still over the bar.
    EXPECT_EQ(t.thumb(), s.thumbActive);
    // A move with the primary button held; 40 px down must scroll the text.
    t.h->send(ui::PointerMove{{grip.x, grip.y + 40}, ui::mods::None, {}, ui::buttons::Primary});
    EXPECT_GT(t.e->scroll.y, 0);
    EXPECT_EQ(t.thumb(), s.thumbActive);
    // Released where the drag ended, still over the bar, so the thumb goes back to hovered and not
    // to plain.
    t.h->release({grip.x, grip.y + 40});
    EXPECT_FALSE(t.e->scrollbar.active);
    EXPECT_EQ(t.thumb(), s.thumbHovered);
}

TEST(Overview, NumbersAreNotShapedAgainOnARepaint) {
    HarnessedEditor t;
    // Taken after the constructor's frame, which has already shaped the line numbers once.
    const int shapes = t.h->textSystem().shapeCount();
    const int paints = t.paints;
    for (int i = 0; i < 3; i++)
        t.h->frame();
    // Makes sure the frames really painted; otherwise an unchanged shape count would prove
    // nothing.
    EXPECT_EQ(t.paints, paints + 3);
    EXPECT_EQ(t.h->textSystem().shapeCount(), shapes);
    EXPECT_EQ(t.h->displayList().texts().size(), 13U);
}

}  // namespace
}  // namespace tolva::editor
