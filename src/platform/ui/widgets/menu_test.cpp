#include "platform/ui/widgets/menu.h"

#include <gtest/gtest.h>

#include "platform/ui/harness.h"
#include "platform/ui/widgets/test_helpers.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::platform::ui::widgets {
namespace {

// A target with a context menu whose builder counts its runs and whose
// entries' enabled states come from the test.
struct MenuForm {
    int builds = 0;
    int closes = 0, others = 0, deep = 0;
    bool closeEnabled = true;
    bool radioA = true;
    std::string field;
    Harness h{[this](Context& c) {
        return column().child(
            contextMenu(c, "menu", textInput(c, "field", field).el, [this](Menu& m) {
                ++builds;
                m.item("Close", [this] { ++closes; }).enable(closeEnabled).tip("Closes it");
                m.item("Other", [this] { ++others; }).keys("Ctrl+O");
                m.separator();
                m.item("A", [this] { radioA = true; }).radio(radioA);
                m.item("B", [this] { radioA = false; }).radio(!radioA);
                m.submenu("More", [this](Menu& sub) { sub.item("Deep", [this] { ++deep; }); });
            }));
    }};

    void open() { h.click(centerOf(h.rect("field")), buttons::Secondary); }
    Node* item(std::string_view label) { return h.findByLabel(label); }
};

TEST(Menu, BuilderRunsOnOpenAndAgainForTheChoiceWhoseActionRunsOnce) {
    MenuForm f;
    EXPECT_EQ(f.builds, 0);
    f.open();
    EXPECT_EQ(f.builds, 1);
    ASSERT_NE(f.item("Close"), nullptr);
    EXPECT_EQ(f.h.findByRole(Role::MenuItem).size(), 5u);
    f.h.frame();
    f.h.window().rebuild();
    f.h.frame();
    EXPECT_EQ(f.builds, 1);  // frames while open reuse the entries
    f.h.click(centerOf(f.item("Close")->rect));
    EXPECT_EQ(f.builds, 2);
    EXPECT_EQ(f.closes, 1);
    EXPECT_EQ(f.others, 0);
    EXPECT_EQ(f.item("Close"), nullptr);  // closed
}

TEST(Menu, DisabledEntriesDoNothingAndStateIsCheckedAgainOnChoice) {
    MenuForm f;
    f.closeEnabled = false;
    f.open();
    EXPECT_TRUE(f.item("Close")->access->states & states::Disabled);
    f.h.click(centerOf(f.item("Close")->rect));
    EXPECT_EQ(f.closes, 0);
    ASSERT_NE(f.item("Close"), nullptr);  // still open
    f.h.key(keys::Escape);
    EXPECT_EQ(f.item("Close"), nullptr);
    // Enabled when the menu opened, disabled by the time it is chosen.
    f.closeEnabled = true;
    f.open();
    f.closeEnabled = false;
    f.h.click(centerOf(f.item("Close")->rect));
    EXPECT_EQ(f.closes, 0);
}

TEST(Menu, RadioMarksKeysSubmenusAndFocus) {
    MenuForm f;
    f.h.click("field");
    f.open();
    EXPECT_EQ(f.h.window().focusedId(), Key("field").hash());  // the menu takes no focus
    EXPECT_TRUE(f.item("A")->access->states & states::Checked);
    EXPECT_FALSE(f.item("B")->access->states & states::Checked);
    auto texts = f.h.displayList().texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Ctrl+O"), texts.end());
    // Keys: Down skips the separator and wraps; Enter chooses.
    f.h.key(keys::Down);  // Close
    f.h.key(keys::Down);  // Other
    f.h.key(keys::Down);  // A
    f.h.key(keys::Down);  // B
    f.h.key(keys::Enter);
    EXPECT_FALSE(f.radioA);
    EXPECT_EQ(f.field, "");  // the keys never reached the field
    // Hovering a submenu entry opens it; its entry runs.
    f.open();
    EXPECT_TRUE(f.item("B")->access->states & states::Checked);
    f.h.move(centerOf(f.item("More")->rect));
    ASSERT_NE(f.item("Deep"), nullptr);
    EXPECT_GE(f.item("Deep")->rect.x, f.item("More")->rect.right());
    f.h.move(centerOf(f.item("Deep")->rect));
    f.h.click(centerOf(f.item("Deep")->rect));
    EXPECT_EQ(f.deep, 1);
    EXPECT_EQ(f.item("Deep"), nullptr);
    // A press outside closes it.
    f.open();
    f.h.click(Point{700, 500});
    f.h.click("field");
    EXPECT_EQ(f.item("Close"), nullptr);
    EXPECT_EQ(f.closes + f.others, 0);
}

// Keys that arrive in one batch, with no frame between them, after one of
// them closed the menu.
TEST(Menu, KeysAfterTheMenuClosedInTheSameBatchDoNothing) {
    MenuForm f;
    f.open();
    Window& w = f.h.window();
    w.dispatch(KeyDown{keys::Down});
    w.dispatch(KeyDown{keys::Enter});  // chooses "Close" and closes the menu
    w.dispatch(KeyDown{keys::Down});
    w.dispatch(KeyDown{keys::Right});
    w.dispatch(KeyDown{keys::Enter});
    w.dispatch(KeyDown{keys::Escape});
    f.h.frame();
    EXPECT_EQ(f.closes, 1);
    EXPECT_EQ(f.item("Close"), nullptr);
}

TEST(Menu, PerItemTooltips) {
    MenuForm f;
    f.open();
    f.h.move(centerOf(f.item("Close")->rect));
    f.h.step(std::chrono::milliseconds(f.h.window().theme().tooltipDelayMs + 1));
    auto tips = inOrder(f.h.findByRole(Role::Tooltip));
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->access->label, "Closes it");
}

// Two hundred entries in a 600-pixel window: the menu fits the window and
// the keys bring the highlighted entry into view.
TEST(Menu, ATallMenuScrollsToTheHighlightedEntry) {
    std::string chosen;
    Harness h([&](Context& c) {
        return column().child(
            contextMenu(c, "menu", box().key("area").size(200, 100), [&](Menu& m) {
                for (int i = 0; i < 200; ++i) {
                    std::string name = "Entry " + std::to_string(i);
                    m.item(name, [&chosen, name] { chosen = name; });
                }
            }));
    });
    h.click(Point{20, 20}, buttons::Secondary);
    auto panel = h.findByRole(Role::Menu);
    ASSERT_EQ(panel.size(), 1u);
    Rect menu = panel[0]->rect;
    EXPECT_LE(menu.h, 600);
    EXPECT_GE(menu.y, 0);
    auto inView = [&](std::string_view label) {
        Rect r = h.findByLabel(label)->rect;
        return r.y >= menu.y && r.bottom() <= menu.bottom();
    };
    EXPECT_TRUE(inView("Entry 0"));
    EXPECT_FALSE(inView("Entry 199"));
    h.key(keys::Up);  // round to the last
    EXPECT_TRUE(inView("Entry 199"));
    EXPECT_FALSE(inView("Entry 0"));
    h.key(keys::Down);
    EXPECT_TRUE(inView("Entry 0"));
    // The wheel scrolls it too, and a click picks what shows.
    h.wheel(centerOf(menu), {0, 2000});
    EXPECT_FALSE(inView("Entry 0"));
    std::string shown;
    for (Node* n : h.findByRole(Role::MenuItem))
        if (shown.empty() && n->rect.y >= menu.y + 10 && n->rect.bottom() <= menu.bottom())
            shown = std::string(n->access->label);
    ASSERT_FALSE(shown.empty());
    h.click(centerOf(h.findByLabel(shown)->rect));
    EXPECT_EQ(chosen, shown);
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
