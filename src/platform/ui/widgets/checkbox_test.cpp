#include "platform/ui/widgets/checkbox.h"

#include <gtest/gtest.h>

#include "platform/ui/harness.h"
#include "platform/ui/widgets/small_button.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::platform::ui::widgets {
namespace {

TEST(Checkbox, ReportsTogglesAndLeavesTheStateToItsOwner) {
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
        h.click("field");
        h.click("box");
        EXPECT_EQ(toggles, disabled ? 0 : 1) << disabled;
        EXPECT_FALSE(checked);  // the box changes nothing by itself
        EXPECT_EQ(h.window().focusedId(), Key("field").hash());
        checked = true;
        h.window().rebuild();
        h.frame();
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
    Node* mark = h.find("box")->first->first;
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->background, t.background);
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

}  // namespace
}  // namespace tolva::platform::ui::widgets
