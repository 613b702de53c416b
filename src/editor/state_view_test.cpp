/*
 * Checks the State functions that read or steer the view: scrolling, line positions, folds,
 * diagnostics, hover cards, completions, inlays, decorations and popups. Where geometry matters, a
 * test calls ensure() so that the editor behind the state exists, then writes the frame or scroll
 * fields by hand instead of laying anything out. Results are read through the public functions or
 * straight from s.editor. Many inputs lie outside the text on purpose, to pin down which functions
 * clamp them and which drop them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "editor/editor.h"
#include "editor/state.h"
#include "editor/syntax/languages.h"
#include "platform/ui/element.h"

namespace tolva::editor {
namespace {

using Diags = std::vector<Diagnostic>;

// Lines of the zero font: 13 px at 1.5 on whole pixels, characters 8 px wide.
constexpr double kLine = 20;

// Sets only the document. The editor member stays null until ensure() or a call that needs it, so
// a test must make one of those before it looks through s.editor.
State stateWith(std::string text) {
    State s;
    s.Document = NewBuffer(std::move(text));
    return s;
}

std::string manyLines(int n) {
    std::string out;
    for (int i = 0; i < n; i++)
        out += "line " + std::to_string(i) + "\n";
    return out;
}

// Keeps the order of the list, so comparing the result checks sorting as well as offsets.
std::vector<std::pair<int64_t, int64_t>> ranges(const Diags& list) {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const Diagnostic& d : list)
        out.emplace_back(d.Start, d.End);
    return out;
}

// Another view's edit, made without the state.
void editElsewhere(Buffer& b, int64_t start, int64_t end, std::string text) {
    // Going straight to the buffer raises its version with no call on the state, which then has to
    // bring its stored offsets up to date by itself.
    const std::vector<Edit> batch{{start, end, std::move(text)}};
    b.Edit(batch);
}

TEST(StateView, PlainReadsLeaveAZeroStateAlone) {
    // A const state admits const reads only; the two null checks at the end show that none of them
    // created an editor or a document on the way.
    const State s;
    EXPECT_EQ(s.ScrollY(), 0);
    EXPECT_EQ(s.ViewportHeight(), 0);
    EXPECT_EQ(s.TextX(), 0);
    EXPECT_FALSE(s.Focused());
    EXPECT_EQ(s.VisibleLines(), (std::pair<int64_t, int64_t>{0, 0}));
    EXPECT_TRUE(s.Folded().empty());
    EXPECT_TRUE(s.Diagnostics().empty());
    EXPECT_TRUE(s.Replacements().empty());
    EXPECT_EQ(s.editor, nullptr);
    EXPECT_EQ(s.Document, nullptr);
}

TEST(StateView, ScrollToAndSetScrollYClampAndCancelTheReveal) {
    struct Row {
        int64_t line;
        double want;
    };
    // One hundred lines and the empty last one; the last may reach the top.
    for (const Row r : {Row{0, 0}, Row{10, 10 * kLine}, Row{-5, 0}, Row{100, 100 * kLine},
                        Row{1000, 100 * kLine}}) {
        // A new state for each row, so that GoTo leaves a reveal pending again for ScrollTo to
        // cancel.
        State s = stateWith(manyLines(100));
        s.ensure();
        s.editor->frame.viewH = 200;
        s.GoTo({50, 0});
        // Without a pending reveal the check after ScrollTo would pass without proving anything.
        ASSERT_NE(s.editor->reveal.level, Reveal::none);
        s.ScrollTo(r.line);
        EXPECT_EQ(s.editor->reveal.level, Reveal::none) << r.line;
        EXPECT_DOUBLE_EQ(s.ScrollY(), r.want) << r.line;
        EXPECT_DOUBLE_EQ(s.LineTop(r.line),
                         static_cast<double>(std::clamp<int64_t>(r.line, 0, 101)) * kLine)
            << r.line;
    }
    State s = stateWith(manyLines(100));
    s.ensure();
    s.editor->frame.viewH = 200;
    s.Select(0, 3);
    s.SetScrollY(95.5);
    EXPECT_EQ(s.editor->reveal.level, Reveal::none);
    EXPECT_DOUBLE_EQ(s.ScrollY(), 95.5);
    s.SetScrollY(-3);
    EXPECT_EQ(s.ScrollY(), 0);
    s.SetScrollY(1e9);
    EXPECT_DOUBLE_EQ(s.ScrollY(), 100 * kLine);
    s.NoScrollPastEnd = true;
    s.Document = NewBuffer(manyLines(100));
    s.SetScrollY(1e9);
    // The limit is now the height of the text less the viewport, 101 * 20 - 200 = 1820, so the
    // last line rests at the bottom of the view instead of its top.
    EXPECT_DOUBLE_EQ(s.ScrollY(), 101 * kLine - 200);
}

TEST(StateView, LineTopSkipsFoldedLines) {
    State s = stateWith("a {\n\tb\n\tc\n}\nd\n");
    s.Fold(0);
    ASSERT_EQ(s.Folded(), (std::vector<int64_t>{0}));
    EXPECT_DOUBLE_EQ(s.LineTop(1), kLine);
    EXPECT_DOUBLE_EQ(s.LineTop(3), kLine);
    EXPECT_DOUBLE_EQ(s.LineTop(4), 2 * kLine);
}

TEST(StateView, RectIsRelativeToTheEditor) {
    State s = stateWith("abc\ndefgh\n\tx {\n\t\ty\n}\n");
    s.ensure();
    s.editor->frame.textX = 40;
    s.editor->scroll.x = 5;
    s.editor->scroll.y = 10;
    struct Row {
        int64_t offset;
        float x, y;
    };
    for (const Row r :
         {Row{0, 35, -10}, Row{2, 51, -10}, Row{6, 51, static_cast<float>(kLine - 10)},
          Row{-7, 35, -10}, Row{1000, 35, 5 * kLine - 10}}) {
        const auto [rect, ok] = s.Rect(r.offset);
        EXPECT_TRUE(ok) << r.offset;
        EXPECT_EQ(rect.x, r.x) << r.offset;
        EXPECT_FLOAT_EQ(rect.y, r.y) << r.offset;
        EXPECT_FLOAT_EQ(rect.h, static_cast<float>(kLine)) << r.offset;
    }
    // A folded line has no rectangle.
    s.Fold(2);
    ASSERT_EQ(s.Folded(), (std::vector<int64_t>{2}));
    const auto [rect, ok] = s.Rect(16);
    EXPECT_FALSE(ok);
    EXPECT_EQ(rect, platform::ui::Rect{});
}

TEST(StateView, DiagnosticsOfTheCurrentVersionAreSortedStably) {
    State s = stateWith("0123456789");
    s.ensure();
    // The ranges arrive unsorted and partly outside the ten characters. Clamping turns {-4, 99}
    // into {0, 10}, and a range that ends before it starts becomes empty at its start: {8, 3}
    // gives {8, 8}.
    s.SetDiagnostics(s.Document->Version(), {{5, 6, Severity::error, "b", ""},
                                             {2, 3, Severity::warning, "a", ""},
                                             {5, 9, Severity::info, "c", ""},
                                             {-4, 99, Severity::hint, "whole", ""},
                                             {8, 3, Severity::error, "backwards", ""}});
    const Diags got = s.Diagnostics();
    EXPECT_EQ(ranges(got),
              (std::vector<std::pair<int64_t, int64_t>>{{0, 10}, {2, 3}, {5, 6}, {5, 9}, {8, 8}}));
    // Both of these start at 5, and the one given first stays first.
    EXPECT_EQ(got[2].Message, "b");
    EXPECT_EQ(got[3].Message, "c");
    EXPECT_EQ(got[0].Severity, Severity::hint);
    // Later edits carry them along.
    s.GoTo({0, 0});
    s.Insert("ab");
    EXPECT_EQ(ranges(s.Diagnostics())[1], (std::pair<int64_t, int64_t>{4, 5}));
}

TEST(StateView, DiagnosticsOfAnOlderVersionFollowTheEdits) {
    State s = stateWith("0123456789");
    s.ensure();
    // Read before the edits, because SetDiagnostics needs it to know which later edits to apply to
    // the incoming ranges.
    const uint64_t old = s.Document->Version();
    editElsewhere(*s.Document, 0, 0, "ab");    // before every range
    editElsewhere(*s.Document, 4, 4, "++");    // at the start of old [2, 4)
    editElsewhere(*s.Document, 12, 12, "--");  // at the end of old [6, 8)
    EXPECT_EQ(s.Document->String(), "ab01++234567--89");
    s.SetDiagnostics(old, {{2, 4, Severity::error, "starts at insertion", ""},
                           {6, 8, Severity::error, "ends at insertion", ""},
                           {3, 3, Severity::error, "empty", ""}});
    // Text inserted at the start of a range pushes it along, text at its end is left out. Old [2,
    // 4) moves to [4, 6) and then [6, 8); old [6, 8) ends up at [10, 12) without taking in the
    // "--".
    EXPECT_EQ(ranges(s.Diagnostics()),
              (std::vector<std::pair<int64_t, int64_t>>{{6, 8}, {7, 7}, {10, 12}}));
    EXPECT_EQ(s.Diagnostics()[0].Message, "starts at insertion");
}

TEST(StateView, DiagnosticsTooOldOrFromTheFutureAreIgnored) {
    State s = stateWith("x");
    s.ensure();
    const uint64_t first = s.Document->Version();
    s.SetDiagnostics(first, {{0, 1, Severity::error, "kept", ""}});
    for (int i = 0; i < 300; i++) {
        editElsewhere(*s.Document, 0, 0, "y");
        // Lets the state follow edit by edit, so the list it already holds stays current even when
        // the first version is too far back for a new list.
        s.ensure();
    }
    s.SetDiagnostics(first, {{0, 1, Severity::error, "too old", ""}});
    ASSERT_EQ(s.Diagnostics().size(), 1U);
    EXPECT_EQ(s.Diagnostics()[0].Message, "kept");
    // A version the buffer has not reached is ignored too, and an ignored list leaves the stored
    // one in place.
    s.SetDiagnostics(s.Document->Version() + 5, {{0, 1, Severity::error, "future", ""}});
    EXPECT_EQ(s.Diagnostics()[0].Message, "kept");
    // The kept one moved with the edits.
    EXPECT_EQ(ranges(s.Diagnostics())[0], (std::pair<int64_t, int64_t>{300, 301}));
    // An empty list for the current version is a real answer and clears the old one.
    s.SetDiagnostics(s.Document->Version(), {});
    EXPECT_TRUE(s.Diagnostics().empty());
}

TEST(StateView, ShowHoverAttachesTheDiagnosticsAtItsStart) {
    State s = stateWith("0123456789abcdef");
    s.ensure();
    s.SetDiagnostics(s.Document->Version(), {{2, 5, Severity::error, "spans", ""},
                                             {4, 4, Severity::warning, "empty at 4", ""},
                                             {3, 3, Severity::warning, "empty at 3", ""},
                                             {9, 12, Severity::info, "later", ""}});
    s.ShowHover(4, 6, "docs", {});
    const HoverState& h = s.editor->hover;
    EXPECT_TRUE(h.shown);
    EXPECT_EQ(h.start, 4);
    EXPECT_EQ(h.end, 6);
    EXPECT_EQ(h.text, "docs");
    std::vector<std::string> attached;
    for (const Diagnostic& d : h.diags)
        attached.push_back(d.Message);
    // The card starts at 4. [2, 5) covers that offset, and an empty diagnostic counts both at 4
    // and one character before it. The order is by start, not as given.
    EXPECT_EQ(attached, (std::vector<std::string>{"spans", "empty at 3", "empty at 4"}));

    // A card that carries diagnostics keeps them.
    s.editor->hover.diags = {{9, 12, Severity::info, "later", ""}};
    // "spans" covers offset 2 and would be attached if the card had no list of its own.
    s.ShowHover(2, 2, "", {});
    ASSERT_EQ(s.editor->hover.diags.size(), 1U);
    EXPECT_EQ(s.editor->hover.diags[0].Message, "later");
    // Offsets are kept inside the text.
    s.editor->hover.close();
    s.ShowHover(-5, 500, "clamped", {});
    EXPECT_EQ(s.editor->hover.start, 0);
    EXPECT_EQ(s.editor->hover.end, 16);
}

TEST(StateView, ShowCompletionsFiltersByTheWordAtTheCaret) {
    State s = stateWith("let va");
    s.GoTo({0, 6});
    // The text from offset 4 to the caret at 6 is "va", which "value" and "variable" match and
    // "other" does not.
    s.ShowCompletions(4, {{"value", "", 0, "", nullptr, "", ""},
                          {"other", "", 0, "", nullptr, "", ""},
                          {"variable", "", 0, "", nullptr, "", ""}});
    const Completions& c = s.editor->complete;
    EXPECT_TRUE(c.shown);
    EXPECT_EQ(c.at, 4);
    EXPECT_EQ(c.filtered.size(), 2U);
}

TEST(StateView, InlaysAreClampedSortedAndLeaveTheSuggestion) {
    State s = stateWith("abc\ndef");
    s.SetSuggestion(99, "ghost");
    s.SetInlays({{5, "b", false, ""}, {-3, "a", true, "..."}, {50, "c", false, ""}});
    std::vector<std::tuple<int64_t, std::string, InlayKind>> got;
    for (const ShownInlay& i : s.editor->view.inlays)
        got.emplace_back(i.at, i.text, i.kind);
    // The suggestion at 99 and the inlay at 50 both clamp to the text's end, 7, where the
    // suggestion comes first.
    EXPECT_EQ(got, (std::vector<std::tuple<int64_t, std::string, InlayKind>>{
                       {0, "a", InlayKind::hostTrailing},
                       {5, "b", InlayKind::host},
                       {7, "ghost", InlayKind::suggestion},
                       {7, "c", InlayKind::host}}));
    // Replaces the host's inlays only; the suggestion goes away when its own text is set to empty.
    s.SetInlays({});
    ASSERT_EQ(s.editor->view.inlays.size(), 1U);
    EXPECT_EQ(s.editor->view.inlays[0].kind, InlayKind::suggestion);
    s.SetSuggestion(0, "");
    EXPECT_TRUE(s.editor->view.inlays.empty());
}

TEST(StateView, DecorationsRoundTrip) {
    State s = stateWith("one\ntwo\nthree\n");
    // Given in the wrong order and with a negative start, which is clamped to 0 before sorting.
    s.SetReplacements({{4, 7, "2", {}, {}, 0, false, ""}, {-2, 2, "o", {}, {}, 0, false, ""}});
    const std::vector<Replacement> repls = s.Replacements();
    ASSERT_EQ(repls.size(), 2U);
    EXPECT_EQ(repls[0].Start, 0);
    EXPECT_EQ(repls[1].Text, "2");

    auto content = [](platform::ui::Context&, platform::ui::El, const Block&) {};
    s.SetBlocks({{2, false, content, 0, false, "below"},
                 {0, true, content, 0, false, "above"},
                 {9, true, content, 0, false, "off the text"}});
    std::vector<std::string> labels;
    for (const Block& b : s.Blocks())
        labels.push_back(b.Label);
    EXPECT_EQ(labels, (std::vector<std::string>{"above", "below"}));

    platform::text::TextStyle serif;
    serif.family = "serif";
    serif.size = 20;
    const std::vector<LineStyle> styles = {{1, serif, 1.2F}, {-1, {}, 2}};
    s.SetLineStyles(styles);
    // A style for a line outside the text is not kept.
    EXPECT_EQ(s.LineStyles(), std::vector<LineStyle>{styles[0]});
    s.SetLineStyles({});
    EXPECT_TRUE(s.LineStyles().empty());
}

TEST(StateView, PopupClampsItsAnchor) {
    State s = stateWith("short");
    EXPECT_FALSE(s.PopupShown());
    s.ShowPopup(99, [](platform::ui::Context&, platform::ui::El) {});
    EXPECT_TRUE(s.PopupShown());
    // The anchor clamps to the text's length. The version stored with it tells which text the
    // offset was measured in.
    EXPECT_EQ(s.editor->popup.at, 5);
    EXPECT_EQ(s.editor->popup.version, s.Document->Version());
    s.ClosePopup();
    EXPECT_FALSE(s.PopupShown());
}

}  // namespace
}  // namespace tolva::editor
