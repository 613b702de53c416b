/*
 * Tests the panel's model without drawing anything. A table drives `refresh` on a bare `Panel`
 * through the ways a new listing can settle the selection. The window tests then open panels in a
 * fake workspace and call `movePanel`, `pickPanel`, `cancelPanel` and `scrollBack` directly,
 * standing in for the keys and the frame loop. Counters captured by the callbacks show which of
 * them ran.
 */
#include "app/ui/panel/panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"

namespace tolva::app::panel {
namespace {

// Rows "label|detail", each counting its previews into `previews`.
std::vector<Item> panelRows(std::initializer_list<const char*> rows, int* previews = nullptr) {
    std::vector<Item> out;
    for (std::string row : rows) {
        Item i;
        const auto bar = row.find('|');
        // Without a bar, `find` returns npos and the substring is the whole text, so "a" becomes a
        // label with no detail.
        i.label = row.substr(0, bar);
        if (bar != std::string::npos) i.detail = row.substr(bar + 1);
        if (previews) i.preview = [previews] { ++*previews; };
        out.push_back(std::move(i));
    }
    return out;
}

// One listing made by `refresh`, with the state before it and the selection and preview count
// expected after it. With `listedBefore` false the panel keeps its defaults, and `before`,
// `selBefore` and `listedQuery` are not read.
struct RefreshCase {
    const char* name;
    bool listedBefore;  // a listing was made before (`before` may still be none)
    bool beforeRows;    // that listing had rows (else it returned none)
    std::vector<const char*> before;
    int selBefore;
    const char* listedQuery;
    const char* query;
    bool afterRows;
    std::vector<const char*> after;
    int start;
    int wantSel;
    int wantPreviews;
};

// Keeps "no listing" (none) apart from "no rows" (an empty vector), which `refresh` treats
// differently for the old rows.
Rows rowsFrom(bool some, const std::vector<const char*>& rows, int* previews) {
    if (!some) return std::nullopt;
    std::vector<Item> out;
    for (const char* s : rows) {
        auto one = panelRows({s}, previews);
        out.push_back(std::move(one.front()));
    }
    return out;
}

class PanelRefresh : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(PanelRefresh, ChoosesTheSelection) {
    const RefreshCase& c = GetParam();
    int previews = 0;
    Panel p;
    p.start = c.start;
    if (c.listedBefore) {
        // The old rows get no preview counter, so a count can only come from a row of the new
        // listing.
        p.shown = rowsFrom(c.beforeRows, c.before, nullptr);
        p.listed = c.listedQuery;
        p.sel = c.selBefore;
    }
    p.query = c.query;
    // Forces a listing in the cases where the query equals the listed one; otherwise `refresh`
    // would return at once.
    p.stale = true;
    Rows after = rowsFrom(c.afterRows, c.after, &previews);
    p.list = [&](std::string_view) { return after; };
    p.refresh();
    EXPECT_EQ(p.sel, c.wantSel);
    EXPECT_EQ(previews, c.wantPreviews);
    EXPECT_TRUE(p.reveal);
    EXPECT_FALSE(p.stale);
    EXPECT_EQ(p.listed, c.query);
}

// The first three cases have no earlier listing, so `start` is clamped to the rows: 5 of 3 rows
// gives 2, and no rows give 0. A changed query selects row 0, previewing it only when the query is
// not empty. The stale cases keep the query "q" and follow the old row by label and detail,
// falling back to 0 when it is gone. "StaleShrinksBelowSelection" starts from 9, outside the old
// rows, so there is no row to follow and the index is clamped.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelRefresh,
    ::testing::Values(
        RefreshCase{"StartBeyondRows", false, false, {}, 0, "", "", true, {"a", "b", "c"}, 5, 2, 0},
        RefreshCase{"StartWithNoRows", false, false, {}, 0, "", "", true, {}, 3, 0, 0},
        RefreshCase{"StartWithNone", false, false, {}, 0, "", "", false, {}, 3, 0, 0},
        RefreshCase{"ChangedQueryPreviewsFirst",
                    true,
                    true,
                    {"a", "b"},
                    1,
                    "",
                    "b",
                    true,
                    {"b", "a"},
                    0,
                    0,
                    1},
        RefreshCase{
            "ClearedQueryNoPreview", true, true, {"b"}, 0, "b", "", true, {"a", "b"}, 0, 0, 0},
        RefreshCase{"StaleKeepsRow",
                    true,
                    true,
                    {"a|1", "b|2", "c|3"},
                    2,
                    "q",
                    "q",
                    true,
                    {"x|0", "c|3"},
                    0,
                    1,
                    0},
        RefreshCase{"StaleSameLabelOtherDetail",
                    true,
                    true,
                    {"a|1", "c|3"},
                    1,
                    "q",
                    "q",
                    true,
                    {"c|4", "c|3"},
                    0,
                    1,
                    0},
        RefreshCase{
            "StaleLosesRow", true, true, {"a", "b"}, 1, "q", "q", true, {"a", "c"}, 0, 0, 0},
        RefreshCase{
            "NoneThenRowsTakesStart", true, false, {}, 0, "q", "q", true, {"a", "b"}, 1, 1, 0},
        RefreshCase{"StaleShrinksBelowSelection",
                    true,
                    true,
                    {"a", "b", "c"},
                    9,
                    "q",
                    "q",
                    true,
                    {"a"},
                    0,
                    0,
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first call lists because of `stale` and clears it; the second finds neither a flag nor a new
// query. Changing the query alone is then enough for the second listing.
TEST(Panel, UnchangedQueryDoesNotList) {
    Panel p;
    int lists = 0;
    p.list = [&](std::string_view) {
        ++lists;
        return Rows(std::vector<Item>{});
    };
    p.stale = true;
    p.refresh();
    p.refresh();
    EXPECT_EQ(lists, 1);
    p.query = "x";
    p.refresh();
    EXPECT_EQ(lists, 2);
}

// `a` refers into `ws`, so `ws` has to stay declared before it.
struct PanelWindow : ::testing::Test {
    fake::Workspace ws;
    App& a = *ws.w;

    // Lists at once, as no view runs here to call `refresh`; without it `shown` would stay none
    // and moving would do nothing.
    std::shared_ptr<Panel> open(std::vector<Item> rows) {
        Panel p;
        p.list = [rows](std::string_view) { return Rows(rows); };
        p.stale = true;
        auto stored = openPanel(a, std::move(p));
        stored->refresh();
        return stored;
    }
};

// From 0 of three rows: -1 wraps to 2, +1 wraps to 0, and +4 lands on 4 % 3 = 1. Each move
// previews once, and the first listing adds no preview, which makes three.
TEST_F(PanelWindow, MovingWrapsBothWaysAndPreviews) {
    int previews = 0;
    auto p = open(panelRows({"a", "b", "c"}, &previews));
    movePanel(a, -1);
    EXPECT_EQ(p->sel, 2);
    movePanel(a, 1);
    EXPECT_EQ(p->sel, 0);
    movePanel(a, 4);
    EXPECT_EQ(p->sel, 1);
    EXPECT_EQ(previews, 3);
}

// The refused pick must leave the panel in place, so that the same panel can be picked from once
// loading ends.
TEST_F(PanelWindow, EnterWhileLoadingKeepsThePanel) {
    int picks = 0;
    auto rows = panelRows({"a"});
    rows[0].pick = [&] { ++picks; };
    auto p = open(rows);
    p->loading = true;
    pickPanel(a);
    EXPECT_TRUE(panelOpen(a));
    EXPECT_EQ(picks, 0);
    p->loading = false;
    pickPanel(a);
    EXPECT_FALSE(panelOpen(a));
    EXPECT_EQ(picks, 1);
}

// If the window's slot were cleared after the pick, the panel opened by it would be lost.
TEST_F(PanelWindow, ChoosingClearsFirstSoThePickMayOpenAnother) {
    auto rows = panelRows({"a"});
    rows[0].pick = [this] { open(panelRows({"next"})); };
    open(rows);
    pickPanel(a);
    ASSERT_TRUE(panelOpen(a));
    EXPECT_EQ(windowPanel(a).panel->shown->front().label, "next");
}

// Both ways end in the cancel: a row with an empty `pick`, and an empty listing, for which
// `selected` returns null.
TEST_F(PanelWindow, RowWithoutPickOrNoRowsCancels) {
    for (const bool withRow : {true, false}) {
        int cancels = 0;
        auto p = open(withRow ? panelRows({"a"}) : std::vector<Item>{});
        p->cancel = [&] { ++cancels; };
        pickPanel(a);
        EXPECT_EQ(cancels, 1);
        EXPECT_FALSE(panelOpen(a));
    }
}

TEST_F(PanelWindow, PromptSubmitsItsText) {
    std::string got;
    openPrompt(a, "Name", "old", [&](std::string_view t) { got = t; });
    // Stands in for typing; the submit must get this text and not the prefilled one.
    windowPanel(a).panel->query = "new";
    pickPanel(a);
    EXPECT_EQ(got, "new");
}

// The counter belongs to the first panel only. The later `cancelPanel` closes the second, which
// has no cancel, so 0 shows that neither the replacement nor the closing ran the first one's.
TEST_F(PanelWindow, ReplacingRunsNoCancel) {
    int cancels = 0;
    auto first = open(panelRows({"a"}));
    first->cancel = [&] { ++cancels; };
    open(panelRows({"b"}));
    cancelPanel(a);
    EXPECT_EQ(cancels, 0);
}

// The 400 lines make 3490 characters (10 of 7, 90 of 8 and 300 of 9), so the offsets 2000 to 2004
// used below lie inside the text.
std::shared_ptr<Doc> longDoc(fake::Workspace& ws) {
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i) + "\n";
    return ws.open("/tmp/tolva-panel/long.txt", text);
}

TEST_F(PanelWindow, EscapePutsSelectionsBackAtOnceAndScrollNextFrame) {
    auto d = longDoc(ws);
    d->state.Select(5, 7);
    d->state.SetScrollY(30);
    // Read back, so the test compares with the offset the state really holds.
    const double y = d->state.ScrollY();
    auto rows = panelRows({"far"});
    rows[0].preview = [this, d] {
        // The peek has to be taken before the preview changes the document, or it would save the
        // previewed state.
        keepPeek(a, *d);
        d->state.Select(2000, 2004);
        d->state.SetScrollY(0);
    };
    auto p = open(rows);
    p->sel = 0;
    // With one row the step wraps to the same row, (0 + 1) % 1 = 0, and still runs its preview.
    movePanel(a, 1);
    ASSERT_EQ(d->state.Selection().Anchor, 2000);
    cancelPanel(a);
    EXPECT_EQ(d->state.Selection().Anchor, 5);
    EXPECT_EQ(d->state.Selection().Head, 7);
    // The offset is still the preview's here; only `scrollBack` restores it.
    EXPECT_EQ(d->state.ScrollY(), 0);
    scrollBack(a);
    EXPECT_EQ(d->state.ScrollY(), y);
    EXPECT_FALSE(windowPanel(a).scroll);
}

// The pick first has selections 5 to 7 put back, then selects 2000 to 2004 itself. `scrollBack`
// finds selections unlike the peek's and drops the saved offset, so the scroll stays at 0.
TEST_F(PanelWindow, APickThatMovedTheCaretKeepsItsScroll) {
    auto d = longDoc(ws);
    d->state.Select(5, 7);
    d->state.SetScrollY(30);
    auto rows = panelRows({"far"});
    rows[0].preview = [this, d] {
        keepPeek(a, *d);
        d->state.Select(2000, 2004);
    };
    rows[0].pick = [d] { d->state.Select(2000, 2004); };
    open(rows);
    movePanel(a, 1);
    d->state.SetScrollY(0);
    pickPanel(a);
    scrollBack(a);
    EXPECT_EQ(d->state.Selection().Anchor, 2000);
    EXPECT_EQ(d->state.ScrollY(), 0);
}

}  // namespace
}  // namespace tolva::app::panel
