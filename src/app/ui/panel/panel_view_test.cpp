/*
 * Tests the panel through a whole window view in a harness of 1000 by 700 px. The fixture wires
 * the panel in as the program does, opens it through the model and draws a frame; the tests then
 * send keys, text, clicks and presses. Results are read from the laid-out nodes, the accessibility
 * tree, the model and what the callbacks recorded. Most steps need a further frame before the
 * drawn state can be checked.
 */
#include "app/ui/panel/panel_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/ui/panel/install.h"
#include "app/ui/panel/panel.h"
#include "platform/ui/harness.h"

namespace tolva::app::panel {
namespace {

namespace ui = platform::ui;
namespace keys = ui::keys;

// Members are destroyed in reverse order, so the harness goes before the view that its build
// callback uses, and the view before the workspace.
struct PanelViewFixture : ::testing::Test {
    fake::Workspace ws;
    App& a = *ws.w;
    std::unique_ptr<window::WindowView> view;
    std::unique_ptr<ui::Harness> h;
    std::vector<std::string> picked;
    int cancels = 0;

    // The slots are filled before the first frame builds the view, and the view is attached only
    // once the harness has a window to give it. That first frame also comes before any panel
    // opens, as `panelView` draws nothing until the window's scheme is stored.
    PanelViewFixture() {
        initPackage();
        view = std::make_unique<window::WindowView>(ws.w);
        installPanel(view->core().slots, ws.w, *view);
        wirePanel(*ws.tolva);
        h = std::make_unique<ui::Harness>([this](ui::Context& c) { return view->build(c); },
                                          ui::Size{1000, 700});
        view->attach(h->window());
        h->frame();
    }
    std::shared_ptr<Panel> openRows(std::vector<std::string> labels) {
        std::vector<Item> rows;
        for (const std::string& l : labels) {
            Item i;
            i.label = l;
            i.detail = "detail of " + l;
            i.hint = l == "beta" ? "Ctrl+B" : "";
            i.pick = [this, l] { picked.push_back(l); };
            rows.push_back(std::move(i));
        }
        Panel p;
        // Filters by substring. An empty query is found at position 0 of any label, so the first
        // listing holds all the rows.
        p.list = [rows](std::string_view q) {
            std::vector<Item> out;
            for (const Item& i : rows)
                if (i.label.find(q) != std::string::npos) out.push_back(i);
            return Rows(out);
        };
        p.cancel = [this] { ++cancels; };
        // Needed for the first listing: `query` and `listed` both start empty, so `refresh` would
        // see no change.
        p.stale = true;
        auto stored = openPanel(a, std::move(p));
        redraw();
        return stored;
    }
    void redraw() {
        h->window().rebuild();
        h->frame();
    }
    ui::Node* rowNode(const Panel& p, int i) { return h->find(ui::Key::within(p.key, i)); }
};

// The width is min(600, 1000 - 32) = 600, which leaves (1000 - 600) / 2 = 200 at the left. Row 0
// has the selected colour because `start` is 0.
TEST_F(PanelViewFixture, PlacedCentredBelowTheTopWithRowsAndTheInputFocused) {
    auto p = openRows({"alpha", "beta", "gamma"});
    const ui::Rect box = h->rect(ui::Key::within(p->key, "panel"));
    EXPECT_FLOAT_EQ(box.w, 600);
    EXPECT_FLOAT_EQ(box.x, 200);
    EXPECT_FLOAT_EQ(box.y, 40);
    EXPECT_NE(h->findByLabel("Quick panel"), nullptr);
    EXPECT_EQ(h->window().focusedNode(), h->findByLabel("Quick panel"));
    EXPECT_FALSE(h->findByText("Ctrl+B").empty());
    EXPECT_FALSE(h->findByText("detail of gamma").empty());
    ASSERT_NE(rowNode(*p, 0), nullptr);
    const theme::Chrome chrome = theme::chrome(*view->scheme);
    EXPECT_EQ(rowNode(*p, 0)->background, ui::mix(chrome.panel, view->scheme->accent, 0.28f));
}

// Up wraps from 0 to 2, the first Down wraps back to 0 and the second reaches 1, which is "beta".
// An input that kept the arrow keys would leave the selection at 0.
TEST_F(PanelViewFixture, UpAndDownBeatTheInputAndEnterPicks) {
    auto p = openRows({"alpha", "beta", "gamma"});
    h->key(keys::Up);
    EXPECT_EQ(p->sel, 2);
    h->key(keys::Down);
    h->key(keys::Down);
    EXPECT_EQ(p->sel, 1);
    // Assistive technology (and the end-to-end scenarios) read the chosen row.
    h->frame();
    const ui::AccessNode* row = h->window().accessibility().findByLabel("beta");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role, ui::Role::ListItem);
    EXPECT_TRUE(row->states & ui::states::Selected);
    h->key(keys::Enter);
    h->frame();
    EXPECT_EQ(picked, std::vector<std::string>{"beta"});
    EXPECT_FALSE(panelOpen(a));
}

// A pick that opens a tab beside the one shown: what is typed next goes
// into the new tab.
TEST_F(PanelViewFixture, APickThatOpensATabGivesItTheTypedText) {
    const auto shown = ws.open("/p/shown.txt", "shown");
    redraw();
    std::shared_ptr<Doc> opened;
    Item row;
    row.label = "target";
    // Runs inside the Enter key's event, after a frame that built the editor of the tab shown
    // before.
    row.pick = [this, &opened] { opened = ws.open("/p/target.txt", "target"); };
    Panel p;
    p.list = [row](std::string_view) { return Rows(std::vector<Item>{row}); };
    p.stale = true;
    openPanel(a, std::move(p));
    redraw();
    h->key(keys::Enter);
    h->frame();
    ASSERT_TRUE(opened);
    h->type("x");
    h->frame();
    // The typed letter comes first because the new document's caret is at its start; the other
    // document must stay as it was.
    EXPECT_EQ(opened->state.Document->String(), "xtarget");
    EXPECT_EQ(shown->state.Document->String(), "shown");
}

// No label contains "zz", so the listing is empty and Enter has no row to pick. The pick then ends
// as a cancel, which the counter shows.
TEST_F(PanelViewFixture, TypingListsAndNoMatchesShows) {
    auto p = openRows({"alpha", "beta"});
    h->type("zz");
    h->frame();
    EXPECT_EQ(p->query, "zz");
    EXPECT_FALSE(h->findByText("No matches").empty());
    h->key(keys::Enter);
    h->frame();
    EXPECT_EQ(cancels, 1);
}

// The panel spans x from 200 to 800, so a press at x = 20 is outside it. Both panels count into
// the same `cancels`, hence 2.
TEST_F(PanelViewFixture, EscapeAndAPressOutsideDismiss) {
    openRows({"alpha"});
    h->key(keys::Escape);
    h->frame();
    EXPECT_FALSE(panelOpen(a));
    auto p = openRows({"alpha"});
    h->press({20, 650});
    h->frame();
    EXPECT_FALSE(panelOpen(a));
    EXPECT_EQ(cancels, 2);
}

// Row 2 is clicked while row 0 is selected, so "gamma" shows that the click moved the selection
// before it picked.
TEST_F(PanelViewFixture, AClickOnARowChoosesIt) {
    auto p = openRows({"alpha", "beta", "gamma"});
    h->click(ui::Key::within(p->key, 2));
    h->frame();
    EXPECT_EQ(picked, std::vector<std::string>{"gamma"});
}

TEST_F(PanelViewFixture, APromptShowsItsCaptionAndNoRows) {
    std::string got;
    openPrompt(a, "New name", "old.txt", [&](std::string_view t) { got = t; });
    redraw();
    EXPECT_FALSE(h->findByText("New name").empty());
    EXPECT_TRUE(h->findByText("No matches").empty());
    // Must do nothing: a prompt has no rows to move through, and Enter still submits the prefilled
    // text.
    h->key(keys::Down);
    h->key(keys::Enter);
    h->frame();
    EXPECT_EQ(got, "old.txt");
}

// Goes through the application's slots instead of keys, which shows that `wirePanel` bound them to
// the panel of the window passed in.
TEST_F(PanelViewFixture, TheModelSlotsReachThePanel) {
    openRows({"alpha"});
    ASSERT_TRUE(ws.tolva->slots.panelOpen(a));
    ws.tolva->slots.cancelPanel(a);
    EXPECT_FALSE(panelOpen(a));
    EXPECT_EQ(cancels, 1);
}

}  // namespace
}  // namespace tolva::app::panel
