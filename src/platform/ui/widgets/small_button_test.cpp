/*
 * Checks the text colour choice at its switching point, the button sizes for several theme fonts,
 * and the colours at rest and under the pointer. The expected colours are computed with the same
 * mix and textOn functions, so they follow the theme.
 */
#include "platform/ui/widgets/small_button.h"

#include <gtest/gtest.h>

#include "platform/ui/harness.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::platform::ui::widgets {
namespace {

TEST(TextOn, WhiteOnDarkBlackOnLightAtTheBoundary) {
    const Color white = Color::rgb(0xFFFFFF), black = Color::rgb(0x000000);
    EXPECT_EQ(textOn(Color::rgb(0x0000FF)), white);
    EXPECT_EQ(textOn(Color::rgb(0xFFFF00)), black);
    // The neighbouring greys 117 and 118 have luminances of about 0.178 and 0.181, on either side
    // of the 0.179 limit.
    EXPECT_EQ(textOn(Color::rgb(0x757575)), white);     // grey 117
    EXPECT_EQ(textOn(Color::rgb(0x767676)), black);     // grey 118
    EXPECT_EQ(textOn(Color::rgb(0x767676, 1)), black);  // alpha plays no part
}

TEST(SmallButton, SizesFollowTheThemeFontAndFocusStays) {
    struct Case {
        float font, label, height;
    };
    // Font 13 gives label 12 and height 24, where both height rules meet. Font 20 gives 19 and 19
    // + 12 = 31. Font 6 would give 5, is raised to 8, and 8 + 12 = 20 is raised to 24.
    for (Case k : {Case{13, 12, 24}, Case{20, 19, 31}, Case{6, 8, 24}}) {
        std::string field;
        int clicks = 0;
        Harness h([&](Context& c) {
            return column()
                .child(textInput(c, "field", field).el)
                .child(smallButton(c, "small", "Reset", false, [&] { ++clicks; }));
        });
        Theme t = h.window().theme();
        t.fontSize = k.font;
        h.window().setTheme(t);
        // A new frame rebuilds the buttons with the changed font size before they are measured.
        h.frame();
        EXPECT_EQ(h.rect("small").h, k.height) << k.font;
        Node* label = h.find("small")->first;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text->font.size, k.label);
        // The text field takes the focus first, so the last check can tell that clicking the
        // button did not move it.
        h.click("field");
        h.click("small");
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(h.window().focusedId(), Key("field").hash());
    }
}

TEST(SmallButton, PrimaryUsesTheAccentAndHoverMixesTowardTheText) {
    Harness h([&](Context& c) {
        return column()
            .child(smallButton(c, "go", "Go", true, [] {}))
            .child(iconButton(c, "close", 9, "Close", [] {}));
    });
    const Theme& t = h.window().theme();
    Node* go = h.find("go");
    EXPECT_EQ(go->background, t.accent);
    EXPECT_EQ(go->first->text->color, textOn(t.accent));
    h.move(centerOf(h.rect("go")));
    EXPECT_EQ(h.find("go")->background, mix(t.accent, textOn(t.accent), 0.08f));
    EXPECT_EQ(h.rect("close").w, 22);
    // Without hover the icon button has no background set at all, rather than one equal to the
    // surface.
    EXPECT_FALSE(h.find("close")->background.set());
    h.move(centerOf(h.rect("close")));
    EXPECT_EQ(h.find("close")->background, mix(t.surface, t.text, 0.08f));
    EXPECT_EQ(h.find("close")->tooltip, "Close");
    EXPECT_EQ(h.accessibility().findByLabel("Close")->role, Role::Button);
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
