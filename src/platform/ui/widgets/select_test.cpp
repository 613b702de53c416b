/*
 * Drives the selection widgets through a harness that builds a small UI from a lambda, sends it
 * clicks and keys, and inspects the resulting nodes and accessibility tree. The chosen value lives
 * in a local variable captured by reference, so a widget's change shows up both in that variable
 * and in the next build. The steps within a test depend on each other: focus, selection and
 * pointer position carry over from one to the next.
 */
#include "platform/ui/widgets/select.h"

#include <gtest/gtest.h>

#include "platform/ui/harness.h"
#include "platform/ui/widgets/test_helpers.h"
#include "platform/ui/widgets/toggle_switch.h"

namespace tolva::platform::ui::widgets {
namespace {

// The tests rely on this order and spelling: "Apple" and "Pineapple" share "app", and "Banana"
// alone holds "an".
const std::vector<std::string> kFruit = {"Apple", "Banana", "Cherry", "Pineapple"};

TEST(Select, ClickOpensMarkedOptionsAndAChoiceCallsBack) {
    // Starts at "Banana" rather than the first option, so the checks on the marked item cannot
    // pass merely because index 0 is the default.
    std::size_t chosen = 1;
    int calls = 0;
    Harness h([&](Context& c) {
        return column().padding(20).child(select(c, "fruit", kFruit, kFruit[chosen],
                                                 [&](std::size_t i) { chosen = i, ++calls; },
                                                 {.label = "Fruit"}));
    });
    EXPECT_EQ(h.accessibility().findByLabel("Fruit")->value, "Banana");
    h.click("fruit");
    auto items = inOrder(h.findByRole(Role::MenuItem));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[1]->access->states & states::Checked);
    EXPECT_FALSE(items[0]->access->states & states::Checked);
    // The menu opens under the select, as wide as it.
    Rect field = h.rect("fruit");
    h.click(centerOf(items[2]->rect));
    EXPECT_EQ(chosen, 2u);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(inOrder(h.findByRole(Role::MenuItem)).empty());
    // Focus is back on the select after the choice, which the arrow keys below need in order to
    // reach it.
    EXPECT_EQ(h.window().focusedId(), Key("fruit").hash());
    // Up and Down step through the options while focused.
    h.key(keys::Down);
    EXPECT_EQ(chosen, 3u);
    // Index 3 is the last option, so this press must neither wrap round nor call back.
    h.key(keys::Down);  // at the end
    EXPECT_EQ(chosen, 3u);
    h.key(keys::Up);
    EXPECT_EQ(chosen, 2u);
    // Escape closes the open list without a choice.
    h.key(keys::Enter);
    ASSERT_EQ(inOrder(h.findByRole(Role::MenuItem)).size(), 4u);
    EXPECT_GE(inOrder(h.findByRole(Role::MenuItem))[0]->rect.y, field.bottom());
    h.key(keys::Escape);
    EXPECT_TRUE(inOrder(h.findByRole(Role::MenuItem)).empty());
    // A click on the select while open closes it.
    h.click("fruit");
    h.click("fruit");
    EXPECT_TRUE(inOrder(h.findByRole(Role::MenuItem)).empty());
    // The three calls are the menu choice, one Down and one Up. The Down at the end, the Escape
    // and the closing click add none.
    EXPECT_EQ(calls, 3);
}

TEST(ComboBox, TypingFiltersChoosingFillsFreeTextStays) {
    std::string value;
    int submits = 0;
    Harness h([&](Context& c) {
        TextInputResult r = comboBox(c, "combo", value, kFruit, {.placeholder = "Fruit"});
        if (r.submitted) ++submits;
        return column().padding(20).child(r.el).child(box().key("other").size(50, 50).focusable());
    });
    h.click("combo");
    // Focusing the empty field shows no list, although an empty filter matches every option; the
    // list waits for typing.
    EXPECT_TRUE(inOrder(h.findByRole(Role::ListItem)).empty());
    h.type("apP");
    auto items = inOrder(h.findByRole(Role::ListItem));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->access->label, "Apple");
    EXPECT_EQ(items[1]->access->label, "Pineapple");
    // Nothing is highlighted at first: the first Down goes to "Apple", the second to "Pineapple".
    h.key(keys::Down);
    h.key(keys::Down);
    h.key(keys::Enter);
    EXPECT_EQ(value, "Pineapple");
    EXPECT_TRUE(inOrder(h.findByRole(Role::ListItem)).empty());
    // Enter was used up by taking the highlighted entry, so it does not count as a submit as well.
    EXPECT_EQ(submits, 0);
    // Free text is kept; Enter with nothing highlighted submits it.
    h.key(keys::A, mods::Ctrl);
    h.type("Durian");
    EXPECT_TRUE(inOrder(h.findByRole(Role::ListItem)).empty());  // nothing matches
    h.key(keys::Enter);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(value, "Durian");
    // A click on an entry takes it and leaves the focus in the field.
    h.key(keys::A, mods::Ctrl);
    h.type("an");
    items = inOrder(h.findByRole(Role::ListItem));
    ASSERT_EQ(items.size(), 1u);
    h.click(centerOf(items[0]->rect));
    EXPECT_EQ(value, "Banana");
    EXPECT_EQ(h.window().focusedId(), Key("combo").hash());
    // Typing on straight after the click shows that the field still takes keys and that its caret
    // stands behind the filled-in text.
    h.type("!");
    EXPECT_EQ(value, "Banana!");
    // Escape closes the list first; losing the focus closes it too.
    h.key(keys::Backspace);
    // Removing the "!" leaves "Banana", which matches an option again, so the list comes back
    // without a new click.
    EXPECT_FALSE(inOrder(h.findByRole(Role::ListItem)).empty());
    h.key(keys::Escape);
    EXPECT_TRUE(inOrder(h.findByRole(Role::ListItem)).empty());
    h.type("x");
    h.click("other");
    EXPECT_TRUE(inOrder(h.findByRole(Role::ListItem)).empty());
    // An empty filter keeps all four options.
    EXPECT_EQ(filterOptions(kFruit, "").size(), 4u);
}

TEST(Switch, FlipsByClickAndKeysAndShowsItsState) {
    bool on = false;
    bool locked = true;
    Harness h([&](Context& c) {
        return column()
            .child(toggleSwitch(c, "wrap", on, "Word wrap"))
            .child(toggleSwitch(c, "locked", locked, "Locked", true));
    });
    h.click("wrap");
    EXPECT_TRUE(on);
    const AccessNode* a = h.accessibility().findByLabel("Word wrap");
    EXPECT_EQ(a->role, Role::Switch);
    EXPECT_TRUE(a->states & states::Checked);
    // The click above left the focus on the switch, so Space reaches it and flips it back.
    h.key(keys::Space);
    EXPECT_FALSE(on);
    EXPECT_FALSE(h.accessibility().findByLabel("Word wrap")->states & states::Checked);
    h.click("locked");
    EXPECT_TRUE(locked);
    EXPECT_TRUE(h.accessibility().findByLabel("Locked")->states & states::Disabled);
}

TEST(Segmented, SelectsOneSegmentWithPerStateLooks) {
    std::size_t selected = 0;
    const Segment segs[] = {
        {.text = "Left"}, {.text = "Center"}, {.text = "Right", .label = "Align right"}};
    // Six different colours, so a background identifies the state it was taken from.
    SegmentStyles styles{{Color::rgb(0x111111), Color::rgb(0xAAAAAA)},
                         {Color::rgb(0x222222), Color::rgb(0xBBBBBB)},
                         {Color::rgb(0x333333), Color::rgb(0xCCCCCC)}};
    Harness h(
        [&](Context& c) { return column().child(segmented(c, "align", segs, selected, &styles)); });
    auto buttons = inOrder(h.findByRole(Role::Button));
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->background, styles.selected.background);
    EXPECT_EQ(buttons[1]->background, styles.normal.background);
    h.click(centerOf(buttons[2]->rect));
    EXPECT_EQ(selected, 2u);
    // The third segment shows "Right" but is found under its separate accessible label.
    EXPECT_TRUE(h.accessibility().findByLabel("Align right")->states & states::Selected);
    // After the click the pointer still rests on the third segment. Moving it to the second shows
    // the hovered look there and the selected look on the third at the same time.
    h.move(centerOf(inOrder(h.findByRole(Role::Button))[1]->rect));
    EXPECT_EQ(inOrder(h.findByRole(Role::Button))[1]->background, styles.hovered.background);
    EXPECT_EQ(inOrder(h.findByRole(Role::Button))[2]->background, styles.selected.background);
    EXPECT_EQ(inOrder(h.findByRole(Role::SegmentedControl)).size(), 1u);
}

TEST(SideList, BoundToAKeyByClickAndArrows) {
    // `page` holds the key of an entry, not its index or its visible label: choosing "Shortcuts"
    // stores "keys".
    std::string page = "general";
    const SideEntry entries[] = {{"general", "General"}, {"fonts", "Fonts"}, {"keys", "Shortcuts"}};
    Harness h([&](Context& c) { return column().child(sideList(c, "pages", page, entries)); });
    EXPECT_TRUE(h.accessibility().findByLabel("General")->states & states::Selected);
    h.click(centerOf(h.findByLabel("Fonts")->rect));
    EXPECT_EQ(page, "fonts");
    h.key(keys::Down);
    EXPECT_EQ(page, "keys");
    // "keys" is the last entry, so a further Down leaves the page alone. The two Ups then lead
    // through "fonts" to "general".
    h.key(keys::Down);
    EXPECT_EQ(page, "keys");
    h.key(keys::Up);
    h.key(keys::Up);
    EXPECT_EQ(page, "general");
    EXPECT_EQ(h.accessibility().findByRole(Role::SideList).size(), 1u);
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
