/*
 * Runs the comparison widget in a headless UI harness and checks what a user would see or reach:
 * pane widths, divider moves, shared scrolling, separators, annotations, hunk actions, change
 * signs and fills. Most tests fill a DiffWidget's state, call `show`, act through the harness and
 * then read back element boxes, the state or the display list. Changes made directly to the state
 * need a window rebuild and a new frame before they show. Elements are found by keys scoped in the
 * widget's own key.
 */
#include "editor/diffview/diff_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "editor/diffview/diff_decor.h"
#include "editor/diffview/diff_testing.h"
#include "editor/view/paint/diff_paint.h"
#include "platform/ui/access.h"
#include "platform/ui/display_list.h"
#include "platform/ui/harness.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;

const ui::Key kViewKey = "diff view";
const ui::Key kOldEditor = kViewKey / "old editor";
const ui::Key kNewEditor = kViewKey / "new editor";
const ui::Key kDividerKey = kViewKey / "diff divider";
const ui::Key kHandleKey = kViewKey / "diff divider handle";

using testing::numbered;

// Owns the state and the harness that draws it. The build callback captures `this`, so a
// DiffWidget has to stay where it is once shown.
struct DiffWidget {
    DiffState d;
    std::unique_ptr<ui::Harness> h;

    explicit DiffWidget(std::string oldText = numbered(300, {}),
                        std::string newText = numbered(300, {50, 250})) {
        d.Old = NewBuffer(std::move(oldText));
        d.New = NewBuffer(std::move(newText));
    }
    // Options are set on `d` before this call; it makes a new harness and runs one frame, so boxes
    // can be read straight after.
    DiffWidget& show(ui::Size size = {800, 400}) {
        h = std::make_unique<ui::Harness>([this](ui::Context& c) { return DiffView(c, d); }, size);
        h->frame();
        return *this;
    }
};

// A state with neither text set must still build: the missing texts count as no difference, not as
// an error.
TEST(DiffView, AZeroStateShowsBothPanesAndTheDivider) {
    DiffState d;
    ui::Harness h([&](ui::Context& c) { return DiffView(c, d); }, {800, 400});
    h.frame();
    EXPECT_NE(h.find(kOldEditor), nullptr);
    EXPECT_NE(h.find(kNewEditor), nullptr);
    EXPECT_EQ(h.rect(kDividerKey).w, 1);
    EXPECT_TRUE(d.Hunks().empty());
}

TEST(DiffDivider, SplitPercentGivesThePaneWidths) {
    struct Case {
        float percent;
        float oldWidth;  // of 799 usable pixels; -1: at the least width from the right
    };
    // 0 means no split was chosen, so the panes are equal: 799 / 2 = 399.5. 30 gives 0.3 * 799 =
    // 239.7. 150 is out of range and is held back so that the new pane stays usable.
    for (const Case& c : {Case{0, 399.5F}, Case{30, 239.7F}, Case{150, -1}}) {
        DiffWidget w;
        w.d.SplitPercent = c.percent;
        w.show();
        const ui::Rect old = w.h->rect(kOldEditor), neu = w.h->rect(kNewEditor);
        EXPECT_NEAR(old.w + neu.w, 799, 1) << c.percent;
        if (c.oldWidth > 0)
            EXPECT_NEAR(old.w, c.oldWidth, 1) << c.percent;
        else
            EXPECT_GT(neu.w, 100) << c.percent;  // the new pane keeps its least width
        EXPECT_NEAR(w.h->rect(kDividerKey).x, old.w, 1);
    }
}

// The widget's width is unknown in its first build, so the percentage must already show up as
// weights there; otherwise the panes would start out equal and jump once measured.
TEST(DiffDivider, BeforeMeasuringThirtyPercentGivesItsWeights) {
    DiffState d;
    d.SplitPercent = 30;
    std::vector<std::array<float, 2>> weights;
    ui::Harness h([&](ui::Context& c) {
        ui::El el = DiffView(c, d);
        // Recorded after DiffView returns, since building the divider may still change the
        // weights.
        weights.push_back(d.split.grow);
        return el;
    });
    h.frame();
    // The first build, before any measuring pass, then the measured one.
    ASSERT_GE(weights.size(), 2U);
    EXPECT_NEAR(weights[0][0], 0.3F, 1e-6);
    EXPECT_NEAR(weights[0][1], 0.7F, 1e-6);
    // Measured weights may be on another scale, so only their share of the sum is compared.
    EXPECT_NEAR(weights[1][0] / (weights[1][0] + weights[1][1]), 0.3F, 1e-3);
}

TEST(DiffDivider, ArrowsMoveItOnlyWhenTheRowIsWideEnough) {
    DiffWidget wide;
    wide.d.ExpandUnchanged = true;  // no separator over the handle
    wide.show();
    // The click gives the handle the focus, without which the arrow key would not reach it.
    wide.h->click(kHandleKey);
    wide.h->key(ui::keys::Left);
    EXPECT_GT(wide.d.SplitPercent, 0);
    EXPECT_LT(wide.d.SplitPercent, 50);
    const float after = wide.h->rect(kOldEditor).w;
    // One press to the left takes 10 pixels from the old pane: 399.5 - 10 = 389.5.
    EXPECT_NEAR(after, 399.5F - 10, 1);  // 2.5 units of 4 px

    DiffWidget narrow;
    narrow.d.ExpandUnchanged = true;
    narrow.show({150, 300});
    narrow.h->click(kHandleKey);
    narrow.h->key(ui::keys::Right);
    // At 150 pixels the key is refused, not clamped: the percentage stays unset and the weights
    // stay equal.
    EXPECT_EQ(narrow.d.SplitPercent, 0);
    EXPECT_EQ(narrow.d.split.grow, (std::array<float, 2>{1, 1}));
}

// The drag goes to the very edge of the window, first left and then right. The bounds are loose on
// purpose: the smaller pane must keep a usable width without the exact minimum being fixed here.
TEST(DiffDivider, DraggingPastEitherEndStopsAtTheLeastWidth) {
    for (const float to : {0.0F, 800.0F}) {
        DiffWidget w;
        w.d.ExpandUnchanged = true;
        w.show();
        const ui::Point from = ui::centerOf(w.h->rect(kHandleKey));
        w.h->drag(from, {to, from.y}, 6);
        w.h->frame();
        const ui::Rect old = w.h->rect(kOldEditor), neu = w.h->rect(kNewEditor);
        const float least = std::min(old.w, neu.w);
        EXPECT_GT(least, 40) << to;
        EXPECT_LT(least, 200) << to;
        // Even at the left end the stored percentage stays above 0, as 0 would mean an unset split
        // and bring back equal panes.
        EXPECT_GT(w.d.SplitPercent, 0) << to;
    }
}

TEST(DiffDivider, TheWheelOverTheHandleScrollsBothSides) {
    DiffWidget w;
    w.d.ExpandUnchanged = true;
    w.show();
    w.h->wheel(ui::centerOf(w.h->rect(kHandleKey)), {0, 100});
    EXPECT_GT(w.d.ScrollY(), 0);
    // Exact equality is right here, because both editors take one shared position.
    EXPECT_EQ(w.d.eds[0]->scroll.y, w.d.eds[1]->scroll.y);
}

TEST(DiffDivider, AFindBarOfTheOldEditorCoversTheOldPaneOnly) {
    DiffWidget w;
    // An empty renderer keeps the bar's contents out of the test; only the box that holds the bars
    // matters.
    w.d.RenderFindBar = [](ui::Context&, ui::El, FindBar&) {};
    w.show();
    w.d.eds[0]->find.open = true;
    // The find state is changed behind the UI's back, so nothing else would cause a build.
    w.h->window().rebuild();
    w.h->frame();
    const ui::Rect bars = w.h->rect(kViewKey / "diff bars 0");
    EXPECT_EQ(bars.x, 0);
    EXPECT_NEAR(bars.w, w.h->rect(kOldEditor).w, 1);
    EXPECT_EQ(w.h->find(kViewKey / "diff bars 1"), nullptr);
}

// Ten lines face two hundred, so the short side must scroll as far as the long one. A request of
// 1e9 ends at the larger of the two maxima on both sides.
TEST(DiffView, OneScrollForBothSidesClampedToTheLongerOne) {
    DiffWidget w(numbered(10), numbered(200, {5}));
    w.d.ExpandUnchanged = true;
    w.show();
    w.d.SetScrollY(1e9);
    w.h->frame();
    const double most = std::max(w.d.eds[0]->scrollMax(), w.d.eds[1]->scrollMax());
    EXPECT_GT(most, 0);
    EXPECT_EQ(w.d.eds[0]->scroll.y, most);
    EXPECT_EQ(w.d.eds[1]->scroll.y, most);
}

// The labels of the buttons in a separator's row, in order.
std::vector<std::string> separatorButtons(ui::Harness& h, ui::Key separator) {
    std::vector<std::string> out;
    // A key that isn't on screen gives an empty list, so a missing separator fails the comparison
    // instead of crashing.
    const ui::Node* row = h.find(separator / "row");
    if (!row) return out;
    for (const ui::Node* n = row->first; n; n = n->next)
        if (n->access && n->access->role == ui::Role::Button) out.emplace_back(n->access->label);
    return out;
}

TEST(DiffParts, SeparatorButtonsFollowTheirPlace) {
    DiffWidget w;
    // The window is tall enough to hold the whole diff, since only separators in view are built.
    w.show({800, 20000});
    EXPECT_EQ(separatorButtons(*w.h, kViewKey / "separator 0"),
              (std::vector<std::string>{"Expand up", "Expand 47 unmodified lines"}));
    EXPECT_EQ(
        separatorButtons(*w.h, kViewKey / "separator 51"),
        (std::vector<std::string>{"Expand down", "Expand up", "Expand 193 unmodified lines"}));
    EXPECT_EQ(separatorButtons(*w.h, kViewKey / "separator 251"),
              (std::vector<std::string>{"Expand down", "Expand 46 unmodified lines"}));
    const ui::Node* mid = w.h->find(kViewKey / "separator 51");
    ASSERT_TRUE(mid && mid->access);
    EXPECT_EQ(mid->access->value, "Lines 55 to 247");

    // One step of 500 would reveal all 193 lines, so the two arrows become a single button.
    w.d.ExpansionLines = 500;
    w.h->window().rebuild();
    w.h->frame();
    EXPECT_EQ(separatorButtons(*w.h, kViewKey / "separator 51"),
              (std::vector<std::string>{"Expand all", "Expand 193 unmodified lines"}));
}

TEST(DiffParts, ShiftClickOnAnArrowRevealsTheWholeRun) {
    DiffWidget w;
    w.show({800, 20000});
    const ui::Key up = kViewKey / "separator 0" / "row" / "Expand up";
    ASSERT_NE(w.h->find(up), nullptr);
    // Without Shift an arrow reveals one step; with it the whole run opens and the separator goes
    // away, leaving 0 hidden lines in its gap.
    w.h->click(ui::centerOf(w.h->rect(up)), ui::buttons::Primary, 1, ui::mods::Shift);
    w.h->frame();
    EXPECT_EQ(w.h->find(kViewKey / "separator 0"), nullptr);
    EXPECT_EQ(w.d.gapList[0].hidden, 0);
}

TEST(DiffParts, APatchHeaderHasNoLabelOrButtons) {
    diff::FilePatch p;
    p.Hunks.push_back({3, 1, 3, 1, "", {"-a", "+b"}});
    DiffWidget w;
    w.d.SetPatch(p);
    w.show();
    const ui::Node* header = w.h->find(kViewKey / "header 0");
    ASSERT_NE(header, nullptr);
    // Having no accessibility entry and having one with an empty label are both accepted.
    EXPECT_TRUE(!header->access || header->access->label.empty());
    EXPECT_TRUE(separatorButtons(*w.h, kViewKey / "header 0").empty());
}

TEST(DiffParts, AnnotationsStackAndTheSidesKeysNeverMeet) {
    DiffWidget w(numbered(20), numbered(20, {3}));
    w.d.ExpandUnchanged = true;
    w.d.Annotations = {{DiffSide::newSide, 1, 12, int64_t(7)},
                       {DiffSide::newSide, 1, 9, int64_t(7)},
                       {DiffSide::oldSide, 1, 12, int64_t(7)}};
    w.d.RenderAnnotation = [](ui::Context&, const DiffAnnotation&) { return ui::box(); };
    w.show();
    const ui::Rect first = w.h->rect(kViewKey / "new side" / "annotation 1 1 7 0");
    const ui::Rect second = w.h->rect(kViewKey / "new side" / "annotation 1 1 7 12");
    const ui::Rect other = w.h->rect(kViewKey / "old side" / "annotation 0 1 7 0");
    EXPECT_EQ(first.h, 12);
    EXPECT_EQ(second.y, first.y + 12);
    EXPECT_EQ(other.y, first.y);  // the sides stay aligned
    EXPECT_GT(second.x, other.x);
}

TEST(DiffParts, HunkActionsRevertTheActiveHunk) {
    DiffWidget w(numbered(20), numbered(20, {3}));
    w.d.HunkActions = true;
    w.d.Editable = true;
    w.d.ExpandUnchanged = true;
    w.show();
    Editor& ne = *w.d.eds[1];
    w.h->click(kNewEditor);
    ASSERT_TRUE(ne.focused);
    const int64_t at = ne.view.text.LineStart(3);
    ne.setSels({Sel{at, at, -1, ne.nextID++}}, Reveal::none);
    w.h->window().rebuild();
    w.h->frame();
    const ui::Key revert = kViewKey / "new side" / "hunk actions 0" / "revert";
    ASSERT_NE(w.h->find(revert), nullptr);
    w.h->click(ui::centerOf(w.h->rect(revert)));
    EXPECT_EQ(w.d.New->String(), numbered(20));
}

// A change sign as drawn: its text, where its baseline starts and its colour.
struct DrawnSign {
    std::string text;
    ui::Point at;
    Color color;
};

// Counts only text runs that are exactly "+" or "-", so a sign inside a line's text isn't picked
// up.
std::vector<DrawnSign> signsDrawn(const ui::Harness& h) {
    std::vector<DrawnSign> out;
    const ui::DisplayList& list = h.displayList();
    for (const ui::DrawOp& op : list.ops())
        if (const auto* t = std::get_if<ui::DrawText>(&op)) {
            const std::string_view s = list.textOf(*t);
            if (s == "+" || s == "-") out.push_back({std::string(s), t->origin, t->color});
        }
    return out;
}

TEST(DiffSides, SignsSitBetweenTheNumbersAndTheText) {
    // A changed line long enough to wrap: only its first row gets the sign.
    const std::string changed(300, 'y');
    struct Where {
        DiffSide side;
        int64_t line;
        size_t editor;  // that shows it
    };
    struct Case {
        DiffLayout layout;
        DiffIndicators indicators;
        std::vector<Where> signs;  // "-" for the old side, "+" for the new
    };
    const Case cases[] = {
        {DiffLayout::sideBySide,
         DiffIndicators::signs,
         {{DiffSide::oldSide, 1, 0}, {DiffSide::newSide, 1, 1}}},
        // The removed line drawn inside the new editor shares its column.
        {DiffLayout::unified,
         DiffIndicators::signs,
         {{DiffSide::oldSide, 1, 1}, {DiffSide::newSide, 1, 1}}},
        {DiffLayout::sideBySide, DiffIndicators::bars, {}},
        {DiffLayout::unified, DiffIndicators::bars, {}},
        {DiffLayout::sideBySide, DiffIndicators::none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.layout) << " " << int(c.indicators));
        DiffWidget w("a\nb\nc\n", "a\n" + changed + "\nc\n");
        w.d.Layout = c.layout;
        w.d.Indicators = c.indicators;
        w.d.Wrap = true;
        w.show();
        const bool on = c.indicators == DiffIndicators::signs;
        for (size_t i = c.layout == DiffLayout::unified ? 1 : 0; i < 2; i++) {
            const Editor& e = *w.d.eds[i];
            EXPECT_EQ(e.options.signs, on);
            // Signs get a column two characters wide before the text. Where they are off, the text
            // starts 4 pixels after the gutter with no empty column.
            const float column = on ? 2 * e.view.charWidth : 0;
            EXPECT_EQ(e.frame.textX, e.frame.gutterW + 4 + column);
        }
        const std::vector<DrawnSign> drawn = signsDrawn(*w.h);
        // The exact count matters: a sign repeated on each wrapped row of the long line would make
        // the list longer.
        ASSERT_EQ(drawn.size(), c.signs.size());
        for (const Where& at : c.signs) {
            const bool old = at.side == DiffSide::oldSide;
            const Editor& e = *w.d.eds[at.editor];
            const ui::Rect box = w.h->rect(at.editor == 0 ? kOldEditor : kNewEditor);
            const float cw = e.view.charWidth;
            const auto it = std::ranges::find(drawn, old ? "-" : "+", &DrawnSign::text);
            ASSERT_NE(it, drawn.end());
            EXPECT_EQ(it->color, old ? e.theme.Deleted : e.theme.Added);
            // The sign starts one and a half characters before the text, leaving half a character
            // free on its right. With 8 pixel characters the text starts 20 pixels after the
            // gutter and the sign covers 8 to 16.
            EXPECT_FLOAT_EQ(it->at.x, box.x + e.frame.textX - 1.5F * cw);
            // Clear of the numbers on the left and of the text on the right.
            EXPECT_GE(it->at.x, box.x + e.frame.gutterW);
            EXPECT_LE(it->at.x + cw, box.x + e.frame.textX);
            const double top = box.y + w.d.LineTop(at.side, at.line) - e.scroll.y;
            // The baseline must fall in the first row of the line, not in a later wrapped one.
            EXPECT_GE(it->at.y, top);
            EXPECT_LT(it->at.y, top + e.view.lineHeight);
        }
    }
}

// Lines of about a hundred characters, "n" and its number first; the listed
// lines start with "x" instead.
std::string longLines(int n, const std::vector<int>& changed = {}) {
    std::string s;
    for (const char c : numbered(n, changed)) {
        if (c == '\n') s += std::string(100, 'w');
        s += c;
    }
    return s;
}

// The side editors show nothing: no painting measures wrapped rows behind
// the layout's back.
struct UnpaintedEditors {
    // The slot is shared by the whole process, so the destructor empties it again; otherwise later
    // tests would show blank editors.
    UnpaintedEditors() {
        setDiffEditorElement([](ui::Context&, Editor&) { return ui::box(); });
    }
    ~UnpaintedEditors() { setDiffEditorElement({}); }
};

TEST(DiffView, SidesWrappedAtTwoWidthsCountTheRowsInViewBeforeAligningThem) {
    UnpaintedEditors unpainted;
    DiffWidget w(longLines(20000), longLines(20000, {19990}));
    w.d.Wrap = true;
    w.d.SplitPercent = 30;
    w.d.ExpandUnchanged = true;
    w.show();
    Editor& oe = *w.d.eds[0];
    Editor& ne = *w.d.eds[1];
    ASSERT_NE(oe.view.wrapWidth, ne.view.wrapWidth);
    // The lines at the top of the view, then after a scroll far down.
    for (const int64_t top : {int64_t(0), int64_t(15000)}) {
        SCOPED_TRACE(top);
        w.d.SetScrollY(w.d.LineTop(DiffSide::newSide, top));
        w.h->window().rebuild();
        w.h->frame();
        for (int64_t line = top; line < top + 10; line++) {
            EXPECT_GT(rowsOfLine(oe.view, line), rowsOfLine(ne.view, line)) << line;
            EXPECT_GT(rowsOfLine(ne.view, line), 1) << line;
            EXPECT_EQ(oe.lineHeights().geometry(line).textTop,
                      ne.lineHeights().geometry(line).textTop)
                << line;
        }
    }
}

TEST(DiffView, FitContentTakesTheTallerSidesHeight) {
    DiffWidget w(numbered(10), numbered(30, {2}));
    w.d.FitContent = true;
    w.d.ExpandUnchanged = true;
    // Uses its own harness, not `show`, because the widget must sit in a column that lets it
    // choose its height. The 30 lines of the new side decide it, not the 10 of the old.
    ui::Harness h([&](ui::Context& c) { return ui::column().child(DiffView(c, w.d)); },
                  {800, 2000});
    h.frame();
    const float lh = w.d.eds[1]->view.lineHeight;
    EXPECT_EQ(h.rect(kViewKey).h, 30 * lh);
    EXPECT_EQ(w.d.eds[1]->scroll.y, 0);
}

TEST(DiffView, UnifiedShowsOneEditorWithTheRemovedLines) {
    DiffWidget w("a\nb\nc\n", "a\nc\n");
    w.d.Layout = DiffLayout::unified;
    w.show();
    EXPECT_EQ(w.h->find(kOldEditor), nullptr);
    EXPECT_NE(w.h->find(kNewEditor), nullptr);
    // Line "b" exists only in the old text, so the new editor holds one block for it between its
    // own lines.
    ASSERT_EQ(w.d.sides[1]->blks.size(), 1U);
    EXPECT_EQ(w.d.sides[1]->blks[0].kind, uint8_t(DiffBlock::removed));
}

TEST(DiffView, UnifiedFillsTheRemovedLinesChangedWordsInTheirOwnColour) {
    DiffWidget w("a\nkeep old words\nc\n", "a\nkeep new words\nc\n");
    w.d.Layout = DiffLayout::unified;
    w.show();
    const Editor& e = *w.d.eds[1];
    const Color removed = diffColorsOf(e).deletedWords;
    const ui::Rect line{0, float(w.d.LineTop(DiffSide::oldSide, 1) - e.scroll.y), 800,
                        e.view.lineHeight};
    std::vector<ui::Rect> fills;
    // The fills are picked by the changed words' colour alone, so the band behind the whole
    // removed line must use a different one or the count of 1 fails.
    for (const ui::DrawOp& op : w.h->displayList().ops())
        if (const auto* r = std::get_if<ui::DrawRect>(&op); r && r->color == removed)
            fills.push_back(r->rect);
    // "old" alone, on the removed line's row.
    ASSERT_EQ(fills.size(), 1U);
    // Three characters wide is "old" by itself; "keep" and "words" are equal in both texts and
    // stay unfilled.
    EXPECT_NEAR(fills[0].w, 3 * e.view.charWidth, 1);
    EXPECT_GE(fills[0].y, w.h->rect(kNewEditor).y + line.y);
    EXPECT_LE(fills[0].h, e.view.lineHeight);
}

}  // namespace
}  // namespace tolva::editor
