/*
 * Drives plain, toggle and bare buttons through a harness and checks what a user would meet: the
 * callbacks that run, the focus, the role and states told to accessibility, and the theme colours.
 * Each test gives the harness a build function that captures locals by reference, so those locals
 * are the application's state. A test that changes one itself has to call `rebuild()` and then
 * `frame()` before it looks again.
 */
#include "platform/ui/widgets/button.h"

#include <gtest/gtest.h>

#include "platform/ui/harness.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::platform::ui::widgets {
namespace {

TEST(Button, ClickEnterAndSpaceActDisabledDoesNot) {
    int ok = 0, off = 0;
    bool disabled = true;
    Harness h([&](Context& c) {
        return column()
            .child(button(c, "ok", "OK", [&] { ++ok; }, {.tooltip = "Accept"}))
            .child(button(c, "off", "Off", [&] { ++off; }, {.disabled = disabled}));
    });
    h.click("ok");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(h.window().focusedId(), Key("ok").hash());
    // The click left the focus on "ok", so both keys go there: one click, Enter and Space make
    // three.
    h.key(keys::Enter);
    h.key(keys::Space);
    EXPECT_EQ(ok, 3);
    h.click("off");
    h.key(keys::Enter);
    EXPECT_EQ(off, 0);
    const AccessNode* a = h.accessibility().findByLabel("Off");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role, Role::Button);
    EXPECT_TRUE(a->states & states::Disabled);
    // The tree already built keeps the old value; the build function reads this one only on the
    // rebuild.
    disabled = false;
    h.window().rebuild();
    h.frame();
    h.click("off");
    EXPECT_EQ(off, 1);
    // The tooltip shows after the theme's delay.
    h.move(centerOf(h.rect("ok")));
    // 10 ms short of the delay nothing shows; the next 20 ms end 10 ms past it.
    h.step(std::chrono::milliseconds(h.window().theme().tooltipDelayMs - 10));
    EXPECT_TRUE(h.findByRole(Role::Tooltip).empty());
    h.step(std::chrono::milliseconds(20));
    EXPECT_EQ(h.findByRole(Role::Tooltip).size(), 1u);
}

TEST(Button, LooksFollowTheThemeAndPointer) {
    Harness h([&](Context& c) {
        return column()
            .child(button(c, "plain", "Plain", [] {}))
            .child(button(c, "primary", "Go", [] {}, {.primary = true}));
    });
    const Theme& t = h.window().theme();
    EXPECT_EQ(h.find("plain")->background, t.surface);
    EXPECT_EQ(h.find("primary")->background, t.accent);
    h.move(centerOf(h.rect("plain")));
    EXPECT_EQ(h.find("plain")->background, t.surfaceHovered);
    h.press(centerOf(h.rect("primary")));
    EXPECT_EQ(h.find("primary")->background, t.accentPressed);
    // The pointer still rests on the button after the release, so the hovered colour is due, not
    // the plain accent.
    h.release(centerOf(h.rect("primary")));
    EXPECT_EQ(h.find("primary")->background, t.accentHovered);
}

TEST(Button, ToggleFlipsAndKeepFocusLeavesTheInput) {
    bool on = false;
    std::string text;
    int small = 0;
    Harness h([&](Context& c) {
        return column()
            .child(textInput(c, "in", text).el)
            .child(toggleButton(c, "wrap", "Wrap", on))
            .child(button(c, "keep", "Keep", [&] { ++small; }, {.keepFocus = true}));
    });
    h.click("wrap");
    EXPECT_TRUE(on);
    EXPECT_TRUE(h.accessibility().findByLabel("Wrap")->states & states::Checked);
    EXPECT_EQ(h.accessibility().findByLabel("Wrap")->role, Role::Toggle);
    h.click("wrap");
    EXPECT_FALSE(on);
    // The input gets the focus first, so that `keepFocus` has something to leave in place.
    h.click("in");
    h.click("keep");
    EXPECT_EQ(small, 1);
    EXPECT_EQ(h.window().focusedId(), Key("in").hash());
}

TEST(Button, BareButtonHasNoLookAndTakesContent) {
    int n = 0;
    Harness h([&](Context& c) {
        return column().child(bareButton(c, "bare", text("icon"), [&] { ++n; },
                                         {.label = "Close", .tooltip = "Close"})
                                  .size(22, 22));
    });
    EXPECT_FALSE(h.find("bare")->background.set());
    EXPECT_EQ(h.accessibility().findByLabel("Close")->role, Role::Button);
    h.click("bare");
    EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
