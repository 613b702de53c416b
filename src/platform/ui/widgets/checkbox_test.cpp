/*
 * Checks the checkbox from its callback to its colours, then the contrast arithmetic its outline
 * rests on. The tests play the owner: they hold `checked`, change it themselves, and rebuild to
 * see the box follow. Colours are read from the built nodes, reached from the keyed element
 * through its children.
 */
#include "platform/ui/widgets/checkbox.h"

#include <gtest/gtest.h>

#include "platform/ui/harness.h"
#include "platform/ui/palette.h"
#include "platform/ui/widgets/contrast.h"
#include "platform/ui/widgets/small_button.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::platform::ui::widgets {
namespace {

TEST(Checkbox, ReportsTogglesAndLeavesTheStateToItsOwner) {
    // The same steps run for both cases; only the number of toggles and the disabled state may
    // differ.
    for (bool disabled : {false, true}) {
        bool checked = false;
        int toggles = 0;
        std::string field;
        Harness h([&](Context& c) {
            return column()
                .child(textInput(c, "field", field).el)
                .child(checkbox(c, "box", checked, [&] { ++toggles; },
                                {.label = "Stage all", .tooltip = "Stage", .disabled = disabled}));
        });
        h.frame();
        auto* node = h.accessibility().findByLabel("Stage all");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role, Role::Checkbox);
        EXPECT_EQ(h.find("box")->tooltip, "Stage");
        // The text input is focused first: a click on the box, enabled or disabled, must leave the
        // focus there.
        h.click("field");
        h.click("box");
        EXPECT_EQ(toggles, disabled ? 0 : 1) << disabled;
        EXPECT_FALSE(checked);  // the box changes nothing by itself
        EXPECT_EQ(h.window().focusedId(), Key("field").hash());
        checked = true;
        h.window().rebuild();
        h.frame();
        // The node is looked up again, since the rebuild made a new tree.
        node = h.accessibility().findByLabel("Stage all");
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->states & states::Checked);
        EXPECT_EQ((node->states & states::Disabled) != 0, disabled);
    }
}

TEST(Checkbox, CheckedFillsTheBoxWithTheAccent) {
    bool checked = false;
    Harness h([&](Context& c) {
        return column().child(checkbox(c, "box", checked, [] {}, {.text = "Amend"}));
    });
    const Theme& t = h.window().theme();
    h.frame();
    // The keyed element is the button, its first child the content row, and the row's first child
    // the box that is drawn.
    Node* mark = h.find("box")->first->first;
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->background, t.background);
    // Unchecked, the box is empty; checked, it holds one small square in the colour that reads on
    // the accent.
    EXPECT_EQ(mark->first, nullptr);
    EXPECT_EQ(h.accessibility().findByLabel("Amend")->role, Role::Checkbox);
    checked = true;
    h.window().rebuild();
    h.frame();
    mark = h.find("box")->first->first;
    EXPECT_EQ(mark->background, t.accent);
    ASSERT_NE(mark->first, nullptr);
    EXPECT_EQ(mark->first->background, textOn(t.accent));
}

// The outline of an unchecked box on a ground whose lines are darker than it
// (as dark schemes derive them) is lifted until it stands 3:1 off the
// ground; a light theme keeps its line.
TEST(Checkbox, AnUncheckedOutlineStandsOffADarkGround) {
    struct Case {
        Theme theme;
        bool lifted;
    };
    Theme dark = defaultTheme(true);
    // The border is darker than the background in each channel, so only lifting it towards the
    // light text can reach the ratio.
    dark.background = Color::rgb(0x0A0E12);
    dark.border = Color::rgb(0x080B0E);
    dark.text = Color::rgb(0xE6EDF3);
    const Case cases[] = {{dark, true}, {defaultTheme(true), true}, {defaultTheme(false), false}};
    for (const Case& k : cases) {
        Harness h([&](Context& c) { return column().child(checkbox(c, "box", false, [] {})); });
        h.window().setTheme(k.theme);
        h.frame();
        const Node* mark = h.find("box")->first->first;
        ASSERT_NE(mark, nullptr);
        const Color outline = mark->borderColor[0];
        if (k.lifted) {
            EXPECT_GE(contrastRatio(outline, k.theme.background), 3.0) << k.theme.dark;
            // The lift goes in twentieths and stops at the first that reaches 3, so it overshoots
            // by little; the upper bound would catch a jump straight to the text colour.
            EXPECT_LT(contrastRatio(outline, k.theme.background), 4.0) << "no brighter than needed";
        } else {
            EXPECT_EQ(outline, k.theme.border);
        }
    }
}

TEST(Contrast, RatiosAndLifting) {
    // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21; equal
    // colours give 1.
    EXPECT_DOUBLE_EQ(contrastRatio(Color::rgb(0x000000), Color::rgb(0xFFFFFF)), 21);
    EXPECT_DOUBLE_EQ(contrastRatio(Color::rgb(0x777777), Color::rgb(0x777777)), 1);
    const Color ground = Color::rgb(0x202020);
    // The first step mixes in nothing, so a line that stands off already comes back unchanged,
    // even with black to move towards.
    EXPECT_EQ(liftedOff(Color::rgb(0xFFFFFF), ground, Color::rgb(0x000000), 3),
              Color::rgb(0xFFFFFF));  // already far enough
    EXPECT_EQ(liftedOff(ground, ground, ground, 3), ground) << "nothing to lift towards";
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
