/*
 * Checks the comparison state without a window: the tests set two texts or a patch, call prepare
 * where they need a layout, and read the results from the gap list, the sides' bands and hidden
 * spans, or the editors. The DiffState tests cover hunks, caret, selection and revealing; the
 * others cover layout, line looks and patches. Line numbers are 0-based, apart from those in patch
 * hunks and in the numbers a patch's gutter shows.
 */
#include "editor/diffview/diff_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/diffview/diff_decor.h"
#include "editor/diffview/diff_testing.h"
#include "platform/ui/palette.h"

namespace tolva::editor {
namespace {

// Lines "0" to "n-1", each ending with a line break; the listed lines read
// "x" instead.
using testing::numbered;

// Assigns the buffers directly, as a host does; the model notices at the next ensure.
void compareTexts(DiffState& d, std::string oldText, std::string newText) {
    d.Old = NewBuffer(std::move(oldText));
    d.New = NewBuffer(std::move(newText));
}

// Call prepare first: the sides do not exist until their editors are made, and prepare fills their
// bands.
std::vector<LineBlock> bandsOf(const DiffState& d, int side, DiffBlock kind) {
    std::vector<LineBlock> out;
    for (const LineBlock& b : d.sides[size_t(side)]->blks)
        if (b.kind == uint8_t(kind)) out.push_back(b);
    return out;
}

TEST(DiffState, ZeroStateWorksBeforeAnyFrame) {
    DiffState d;
    // The first call already needs ensure to create both buffers, as none were set.
    EXPECT_TRUE(d.Hunks().empty());
    EXPECT_EQ(d.Stats(), (std::pair<int64_t, int64_t>{0, 0}));
    EXPECT_FALSE(d.Comparing());
    d.prepare();
    EXPECT_EQ(d.CurrentHunk(), (std::pair<int64_t, bool>{-1, false}));
    EXPECT_EQ(d.ActiveSide(), DiffSide::newSide);
    EXPECT_EQ(d.Cursor(), 0);
    EXPECT_EQ(d.LineTop(DiffSide::oldSide, 5), 0);
    // With no hunks each index is outside, so both calls must do nothing.
    d.GoToHunk(0);
    d.Revert(3);
    EXPECT_TRUE(d.Old && d.New);
}

TEST(DiffState, StatsCountAReplacedLineOnBothSides) {
    DiffState d;
    compareTexts(d, "a\nb\nc\n", "a\nB\nc\n");
    EXPECT_EQ(d.Stats(), (std::pair<int64_t, int64_t>{1, 1}));
    EXPECT_EQ(d.Hunks(), (std::vector<DiffHunk>{{1, 2, 1, 2}}));
}

TEST(DiffState, GoToHunkIgnoresBadIndexesAndUsesTheActiveSide) {
    DiffState d;
    // A changed line 2 and an insertion before old line 6.
    compareTexts(d, numbered(10), "0\n1\nx2\n3\n4\n5\nnew\n6\n7\n8\n9\n");
    ASSERT_EQ(d.Hunks().size(), 2U);
    // With two hunks, -1 and 2 are the nearest indexes outside; the caret stays at the start.
    d.GoToHunk(-1);
    d.GoToHunk(2);
    EXPECT_EQ(d.CursorPos(), (Pos{0, 0}));
    d.GoToHunk(1);
    EXPECT_EQ(d.CursorPos().Line, 6);
    // Set by hand, in place of a focus change to the old pane.
    d.oldActive = true;
    EXPECT_EQ(d.ActiveSide(), DiffSide::oldSide);
    d.GoToHunk(1);
    EXPECT_EQ(d.CursorPos().Line, 6);  // the old line before which lines went in
    d.GoToHunk(0);
    EXPECT_EQ(d.CursorPos().Line, 2);
    // The jump asks for a reveal on the side it moved, here the old one.
    EXPECT_EQ(d.editorOf(DiffSide::oldSide).reveal.level, Reveal::centre);
}

TEST(DiffState, CurrentHunkBetweenHunksIsTheEarlierOne) {
    DiffState d;
    compareTexts(d, numbered(20), numbered(20, {5, 12}));
    struct Case {
        int64_t line;
        std::pair<int64_t, bool> want;
    };
    for (const Case& c : {Case{2, {-1, false}}, Case{5, {0, true}}, Case{8, {0, false}},
                          Case{12, {1, true}}, Case{18, {1, false}}}) {
        Editor& e = d.editorOf(DiffSide::newSide);
        const int64_t at = e.view.text.LineStart(c.line);
        // The caret is set in the same editor CurrentHunk reads, since the new side is active by
        // default.
        e.setSels({Sel{at, at, -1, e.nextID++}}, Reveal::none);
        EXPECT_EQ(d.CurrentHunk(), c.want) << "line " << c.line;
    }
}

TEST(DiffState, LineSelectionOrdersExtendsAndClears) {
    DiffState d;
    int calls = 0;
    d.OnLineSelection = [&](const DiffLineRange&) { calls++; };
    // Given backwards, 9 to 4, and stored as 4 to 9; the callback must stay silent for a change
    // the host made itself.
    d.SetSelectedLines({DiffSide::newSide, 9, 4}, true);
    EXPECT_EQ(d.SelectedLines().first, (DiffLineRange{DiffSide::newSide, 4, 9}));
    EXPECT_EQ(calls, 0);

    // This plain selection sets the anchor at 3; extending to 1 leaves the anchor there.
    d.selectLine(DiffSide::oldSide, 3, false);
    d.selectLine(DiffSide::oldSide, 1, true);  // above: the new start
    EXPECT_EQ(d.SelectedLines().first, (DiffLineRange{DiffSide::oldSide, 1, 3}));
    d.dragLine(DiffSide::oldSide, 6);  // from the anchor at 3
    EXPECT_EQ(d.SelectedLines().first, (DiffLineRange{DiffSide::oldSide, 3, 6}));
    // Two selectLine calls and one drag each reported once.
    EXPECT_EQ(calls, 3);

    d.selectLine(DiffSide::oldSide, 7, false);
    d.selectLine(DiffSide::oldSide, 7, false);  // the only selected line again
    EXPECT_FALSE(d.SelectedLines().second);
    // Over these two calls the count rises by one, from 3 to 4.
    EXPECT_EQ(calls, 4);
}

// `context` goes into ContextLines as it stands, so 0 and negative values test its special
// meanings. `hidden` uses inclusive line ranges, without the empty line after the final break.
struct DiffGapCase {
    const char* name;
    int context;
    std::vector<int> changed;  // of 40 lines
    bool expandAll;
    // Hidden new lines [from, to] of each collapsed run.
    std::vector<LineSpan> hidden;
};

TEST(DiffLayout, GapsFollowTheContextRules) {
    const DiffGapCase cases[] = {
        {"a run of 2 x 3 + 1 shows whole", 3, {10, 18}, false, {{0, 6}, {22, 39}}},
        {"a run of 8 hides 2", 3, {10, 19}, false, {{0, 6}, {14, 15}, {23, 39}}},
        {"context 0 means 3", 0, {10, 19}, false, {{0, 6}, {14, 15}, {23, 39}}},
        {"negative context keeps none", -1, {10, 19}, false, {{0, 9}, {11, 18}, {20, 39}}},
        {"expanded hides nothing", 3, {10, 19}, true, {}},
        {"one hidden line is shown", 3, {10, 17}, false, {{0, 6}, {21, 39}}},
    };
    for (const DiffGapCase& c : cases) {
        DiffState d;
        compareTexts(d, numbered(40), numbered(40, c.changed));
        d.ContextLines = c.context;
        d.ExpandUnchanged = c.expandAll;
        d.prepare();
        std::vector<LineSpan> got;
        // The gap stores a start and a length; subtracting 1 gives the inclusive end the cases
        // use.
        for (const DiffGap& g : d.gapList)
            if (g.hidden > 0) got.push_back({g.hideB, g.hideB + g.hidden - 1});
        EXPECT_EQ(got, c.hidden) << c.name;
        // The empty line after the final break is hidden too.
        std::vector<LineSpan> spans = c.hidden;
        if (!spans.empty() && spans.back().to == 39)
            spans.back().to = 40;
        else
            spans.push_back({40, 40});
        EXPECT_EQ(d.sides[1]->hide, spans) << c.name;
        EXPECT_EQ(bandsOf(d, 1, DiffBlock::separator).size(), c.hidden.size()) << c.name;
    }
}

TEST(DiffLayout, SeparatorsSitAboveTheNextLineOrBelowTheLast) {
    DiffState d;
    compareTexts(d, numbered(30), numbered(30, {10}));
    d.prepare();
    const std::vector<LineBlock> seps = bandsOf(d, 0, DiffBlock::separator);
    ASSERT_EQ(seps.size(), 2U);
    EXPECT_EQ(seps[0].line, 7);  // lines 0-6 hidden
    EXPECT_FALSE(seps[0].below);
    EXPECT_EQ(seps[0].id, (std::variant<std::monostate, int64_t, std::string>{int64_t(0)}));
    EXPECT_EQ(seps[1].line, 13);  // lines 14-29 hidden, nothing after them
    EXPECT_TRUE(seps[1].below);
    EXPECT_TRUE(seps[1].sticky);
}

TEST(DiffLayout, FillersStandForTheOtherSidesLines) {
    DiffState d;
    // Two lines inserted before old line 3, and one at the very end.
    compareTexts(d, "0\n1\n2\n3\n4", "0\n1\n2\nn1\nn2\n3\n4\nn3");
    // Editable compares lines without their ends, so the old "4" without a break still equals the
    // new "4" with one, and "n3" is a pure insertion.
    d.Editable = true;
    d.ExpandUnchanged = true;
    d.prepare();
    const float lh = d.editorOf(DiffSide::newSide).view.lineHeight;
    const std::vector<LineBlock> fill = bandsOf(d, 0, DiffBlock::filler);
    ASSERT_EQ(fill.size(), 2U);
    EXPECT_EQ(fill[0].line, 3);
    EXPECT_FALSE(fill[0].below);
    EXPECT_EQ(fill[0].height, 2 * lh);
    EXPECT_EQ(fill[0].from, 1);
    EXPECT_EQ(fill[1].line, 4);  // past the last old line: below it
    EXPECT_TRUE(fill[1].below);
    // Nothing was removed, so the new side has no lines to make room for.
    EXPECT_TRUE(bandsOf(d, 1, DiffBlock::filler).empty());

    // Read-only, the empty line after the final break is hidden: lines
    // added at the end stand below the last shown old line.
    DiffState r;
    compareTexts(r, "a\nb\n", "a\nb\nc\nd\n");
    r.prepare();
    const std::vector<LineBlock> end = bandsOf(r, 0, DiffBlock::filler);
    ASSERT_EQ(end.size(), 1U);
    EXPECT_EQ(end[0].line, 1);
    EXPECT_TRUE(end[0].below);
}

TEST(DiffLayout, ASecondPrepareLeavesTheCountersAlone) {
    DiffState d;
    compareTexts(d, numbered(30), numbered(30, {10, 20}));
    d.prepare();
    const int64_t blocks = d.blocksV, hide0 = d.sides[0]->hideV, hide1 = d.sides[1]->hideV;
    // An equal key could let prepare return early; clearing it forces a full layout, whose
    // unchanged result must not raise the counters.
    d.prepared = {};
    d.prepare();
    EXPECT_EQ(d.blocksV, blocks);
    EXPECT_EQ(d.sides[0]->hideV, hide0);
    EXPECT_EQ(d.sides[1]->hideV, hide1);
}

TEST(DiffLayout, UnifiedBandsHoldTheRemovedLinesAndTheirNotes) {
    DiffState d;
    d.Layout = DiffLayout::unified;
    compareTexts(d, "a\nb\nc\nd\n", "a\nd\n");
    // The fields are side, line, height and key. The first note is on the removed line "c", the
    // second on "d", which both texts hold.
    d.Annotations = {{DiffSide::oldSide, 2, 7, int64_t(1)}, {DiffSide::oldSide, 3, 5, int64_t(2)}};
    d.prepare();
    const float lh = d.editorOf(DiffSide::newSide).view.lineHeight;
    const std::vector<LineBlock> bands = bandsOf(d, 1, DiffBlock::removed);
    ASSERT_EQ(bands.size(), 1U);
    EXPECT_EQ(bands[0].line, 1);
    EXPECT_EQ(bands[0].from, 1);
    EXPECT_EQ(bands[0].to, 3);
    // Two rows plus the 7 of the note on a removed line, which is drawn inside the band.
    EXPECT_EQ(bands[0].height, 2 * lh + 7);
    // One top for each removed line, then the band's full height; the note under the second line
    // shows in the last value alone.
    EXPECT_EQ(d.deletedTops[0], (std::vector<double>{0, lh, 2 * lh + 7}));
    // The note of the unchanged old line 3 shows under new line 1.
    const std::vector<LineBlock> notes = bandsOf(d, 1, DiffBlock::annotation);
    ASSERT_EQ(notes.size(), 1U);
    EXPECT_EQ(notes[0].line, 1);
    EXPECT_EQ(notes[0].height, 5);
    // A removed line's top lies inside its band; an unchanged old line's is
    // its new counterpart's.
    EXPECT_EQ(d.LineTop(DiffSide::oldSide, 2), lh + lh);
    EXPECT_EQ(d.LineTop(DiffSide::oldSide, 3), d.LineTop(DiffSide::newSide, 1));
    // A height just past the first row is the second removed line; a height far below the band
    // still gives the last one.
    EXPECT_EQ(d.deletedLineAt(bands[0], lh + 1), 2);
    EXPECT_EQ(d.deletedLineAt(bands[0], 1000), 2);
}

TEST(DiffState, ExpandRevealsStepsAndAll) {
    DiffState d;
    compareTexts(d, numbered(300), numbered(300, {1, 290}));
    d.prepare();
    ASSERT_EQ(d.gapList.size(), 3U);
    const DiffGap mid = d.gapList[1];
    EXPECT_EQ(mid.hidden, 282);
    d.expand(mid.a, 1, false);  // ExpansionLines 0: 100 lines
    d.prepare();
    EXPECT_EQ(d.gapList[1].hidden, 182);
    d.ExpansionLines = 10;
    // The same `mid.a` still finds the gap: it is the run's first old line, which revealing does
    // not move. This step comes from the other direction and takes 10 more, 182 to 172.
    d.expand(mid.a, -1, false);
    d.prepare();
    EXPECT_EQ(d.gapList[1].hidden, 172);
    d.expand(d.gapList[2].a, 1, true);
    d.prepare();
    EXPECT_EQ(d.gapList[2].hidden, 0);
    const int64_t v = d.expandV;
    d.expand(d.gapList[2].a, 1, true);  // hides nothing now
    // An expand that reveals nothing must not raise the counter, or the layout would be made again
    // for no change.
    EXPECT_EQ(d.expandV, v);
    d.CollapseAll();
    d.prepare();
    // Both earlier steps are forgotten, so the gap hides its full 282 lines again.
    EXPECT_EQ(d.gapList[1].hidden, 282);
}

TEST(DiffState, RevealedSpansFollowOldSideEdits) {
    DiffState d;
    compareTexts(d, numbered(300), numbered(300, {1, 290}));
    d.prepare();
    d.expand(d.gapList[1].a, 1, true);
    // The hidden part of run 2-289 with 3 lines of context at each end.
    ASSERT_EQ(d.revealed, (std::vector<LineSpan>{{5, 286}}));
    // Two whole lines go in at offset 0, so both ends of the span move by 2.
    d.Old->Edit(std::vector<Edit>{{0, 0, "a\nb\n"}});
    d.ensure();
    EXPECT_EQ(d.revealed, (std::vector<LineSpan>{{7, 288}}));
    // Past the log, the spans go.
    for (int i = 0; i < 300; i++)
        d.Old->Edit(std::vector<Edit>{{0, 0, "z"}});
    d.ensure();
    EXPECT_TRUE(d.revealed.empty());
}

TEST(DiffSides, LooksFollowTheOptions) {
    DiffState d;
    compareTexts(d, "a\nb\n", "a\nB\n");
    d.prepare();
    const DiffDecor& oldSide = *d.sides[0];
    const DiffDecor& newSide = *d.sides[1];
    const Theme& t = d.editorOf(DiffSide::newSide).theme;
    LineLook o = oldSide.lineStyle(1), n = newSide.lineStyle(1);
    EXPECT_EQ(o.bar, t.Deleted);
    EXPECT_TRUE(o.stripes);
    EXPECT_EQ(o.sign, "-");
    EXPECT_EQ(n.bar, t.Added);
    EXPECT_EQ(n.sign, "+");
    EXPECT_TRUE(n.bg.set());
    EXPECT_FALSE(newSide.lineStyle(0).bg.set());
    // The sides read these options from the state when asked; no prepare is needed for the next
    // look to change.
    d.Indicators = DiffIndicators::signs;
    d.NoBackground = true;
    n = newSide.lineStyle(1);
    EXPECT_FALSE(n.bar.set());
    EXPECT_FALSE(n.bg.set());
    // With signs there is no bar, and the line number takes the colour instead.
    EXPECT_EQ(n.number, t.Added);
    // A selected unchanged line is tinted over the background.
    d.SetSelectedLines({DiffSide::newSide, 0, 0}, true);
    EXPECT_EQ(newSide.lineStyle(0).bg, mixLab(t.Background, t.Modified, 0.18F));
    // The selection names the new side, so the same line on the old side stays plain.
    EXPECT_FALSE(oldSide.lineStyle(0).bg.set());
    // The changed words of "B" are marked until Inline is None.
    EXPECT_FALSE(newSide.words(1).empty());
    d.Inline = DiffInline::None;
    EXPECT_TRUE(newSide.words(1).empty());
}

// Two comparisons in other themes painted in turn each get their own tints.
TEST(DiffSides, TintsFollowEachEditorsTheme) {
    DiffState dark, light;
    compareTexts(dark, "a\n", "A\n");
    compareTexts(light, "a\n", "A\n");
    dark.prepare();
    light.prepare();
    Editor& lightEditor = light.editorOf(DiffSide::newSide);
    lightEditor.theme = DefaultTheme(platform::ui::defaultTheme(false));
    lightEditor.theme.Background = Color::rgb(0xFAFAFA);
    Editor& darkEditor = dark.editorOf(DiffSide::newSide);
    darkEditor.theme = DefaultTheme(platform::ui::defaultTheme(true));
    // The second round asks each side again after the other theme was used, so a tint carried over
    // between editors would show.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        EXPECT_EQ(light.sides[1]->lineStyle(0).bg, lightEditor.theme.diff(false).addedBg);
        EXPECT_EQ(dark.sides[1]->lineStyle(0).bg, darkEditor.theme.diff(true).addedBg);
    }
}

TEST(DiffSides, APressOnRemovedLinesIsTakenAndKeepsTheCaret) {
    DiffState d;
    d.Layout = DiffLayout::unified;
    d.LineSelection = true;
    compareTexts(d, "a\nb\nc\n", "a\nc\n");
    d.prepare();
    Editor& e = d.editorOf(DiffSide::newSide);
    // No frame has been painted, so the gutter's width is set by hand: x 100 lies in the text and
    // x 10 in the gutter.
    e.frame.gutterW = 30;
    const LineBlock band = bandsOf(d, 1, DiffBlock::removed).at(0);
    const Sel before = e.primary();
    platform::ui::PointerDown text;
    text.pos = {100, 5};
    // The press is taken, so the editor does not place its caret, yet it selects nothing.
    EXPECT_TRUE(d.sides[1]->blockInput(e, &band, text, {0, 20, 400, 20}));
    EXPECT_FALSE(d.SelectedLines().second);
    platform::ui::PointerDown gutter;
    gutter.pos = {10, 25};
    EXPECT_TRUE(d.sides[1]->blockInput(e, &band, gutter, {0, 20, 400, 20}));
    EXPECT_EQ(d.SelectedLines().first, (DiffLineRange{DiffSide::oldSide, 1, 1}));
    EXPECT_EQ(e.primary(), before);
}

TEST(DiffPatch, APatchShowsAloneWithItsOwnNumbers) {
    diff::FilePatch p;
    p.NewName = "main.go";
    // Old start and count, new start and count, the section, then the lines with their signs.
    p.Hunks.push_back({40, 2, 41, 2, "func f()", {" a", "-b", "+B"}});
    DiffState d;
    d.Editable = true;
    d.SetPatch(p);
    // SetPatch turns editing off, whatever the host had set.
    EXPECT_FALSE(d.Editable);
    d.prepare();
    // Row 0 of the built texts shows the file's own 1-based number, taken from the hunk header; on
    // the new side the rows read 41 and 42.
    EXPECT_EQ(d.sides[0]->number(0), 40);
    EXPECT_EQ(d.sides[1]->number(0), 41);
    EXPECT_EQ(d.sides[1]->number(1), 42);
    const std::vector<LineBlock> heads = bandsOf(d, 1, DiffBlock::header);
    ASSERT_EQ(heads.size(), 1U);
    EXPECT_EQ(heads[0].id, (std::variant<std::monostate, int64_t, std::string>{
                               std::string("@@ -40,2 +41,2 @@ func f()")}));
    // A patch alone brings just its own context, so there is no unchanged run to collapse.
    EXPECT_TRUE(d.gapList.empty());
    // The context line "a" is row 0 on both sides, so the change covers row 1.
    EXPECT_EQ(d.Hunks(), (std::vector<DiffHunk>{{1, 2, 1, 2}}));
    // The language comes from the patch's file name, and the old side gets it too.
    EXPECT_NE(d.Old->Language(), nullptr);
}

TEST(DiffPatch, EmptyAndBlankSidesAndTheEndMarks) {
    DiffState d;
    diff::FilePatch added;
    // A new file: the old side has no lines, and the marker after "+x" concerns the new side
    // alone.
    added.Hunks.push_back({0, 0, 1, 1, "", {"+x", "\\ No newline at end of file"}});
    d.SetPatch(added);
    d.prepare();
    EXPECT_EQ(d.sides[0]->number(0), -1);  // the old side shows no lines
    EXPECT_TRUE(d.sides[0]->empty());
    EXPECT_TRUE(d.noNewlineAtEnd(d.New->textAndVersion().first, false));
    const auto& inlays = d.editorOf(DiffSide::newSide).view.inlays;
    ASSERT_EQ(inlays.size(), 1U);
    EXPECT_EQ(inlays[0].kind, InlayKind::endMark);

    diff::FilePatch blank;
    // Here the removed line is itself empty. The old text is "" as in the case above, but it
    // counts as one shown line, not as an empty side.
    blank.Hunks.push_back({1, 1, 1, 1, "", {"-", "+y"}});
    d.SetPatch(blank);
    d.prepare();
    EXPECT_FALSE(d.sides[0]->empty());
    EXPECT_EQ(d.shownLines(d.Old->textAndVersion().first, true), 1);
}

TEST(DiffPatch, PatchFilesRefuseWithoutChangingTheComparison) {
    DiffState d;
    compareTexts(d, "keep\n", "keep2\n");
    // Holding the pointer lets the test see that a refusal keeps the very same buffer, not one
    // with equal text.
    const auto before = d.Old;
    diff::FilePatch p;
    p.Hunks.push_back({1, 1, 1, 1, "", {"-a", "+b"}});
    struct Case {
        const char* oldText;
        const char* newText;
        bool binary;
        const char* error;
    };
    // In turn: the patch applies but makes "b" instead of "c"; its removed line does not match the
    // old text; the texts fit but the patch is marked binary. The last two errors come from Apply
    // and are passed on unchanged.
    for (const Case& c :
         {Case{"a\n", "c\n", false, "ui: the patch does not make the new file from the old"},
          Case{"z\n", "b\n", false, "ui: hunk at line 1 does not match line 1"},
          Case{"a\n", "b\n", true, "ui: binary patch"}}) {
        p.Binary = c.binary;
        const Result<void> r = d.SetPatchFiles(c.oldText, c.newText, p);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, c.error);
        EXPECT_EQ(d.Old, before);
    }
    p.Binary = false;
    ASSERT_TRUE(d.SetPatchFiles("a\n", "b\n", p));
    EXPECT_EQ(d.Old->String(), "a\n");
    EXPECT_EQ(d.Hunks(), (std::vector<DiffHunk>{{0, 1, 0, 1}}));
    // Whole files need no table of hunk places, so showPatch leaves `partial` empty.
    EXPECT_EQ(d.partial, nullptr);
}

TEST(DiffLayout, AnnotationsKeyIgnoresTheElementKey) {
    // The lists differ in the key alone, a number in one and a string in the other; the band's
    // place and size are equal, so the layout can stay.
    std::vector<DiffAnnotation> a{{DiffSide::newSide, 3, 10, int64_t(1)}};
    std::vector<DiffAnnotation> b{{DiffSide::newSide, 3, 10, std::string("x")}};
    EXPECT_EQ(annotationsKey(a), annotationsKey(b));
    // A height moves the lines below, so it must change the hash.
    b[0].Height = 11;
    EXPECT_NE(annotationsKey(a), annotationsKey(b));
    EXPECT_NE(annotationsKey({}), annotationsKey(a));
}

}  // namespace
}  // namespace tolva::editor
