/*
 * Tests the tab bar in a fake window, partly through its pure functions and partly by sending
 * wheel, click and key input and then reading the element tree, the strip and the group.
 * TabsFixture opens the documents and redraws until the measured widths have settled. Handlers
 * change the strip or the group at once, whereas looks such as a disabled button or the mark's
 * glyph follow with a redraw, so the tests redraw before they check those.
 */
#include "app/ui/window/tab_bar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/messages.h"
#include "app/model/workspace/group.h"
#include "app/services/closing/close.h"
#include "app/ui/window/bars_testing.h"
#include "app/ui/window/element_keys.h"

namespace tolva::app::window {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;

// Must be composed just as in tabBar, and tabElemKey as in tab; otherwise lookups find nothing.
ui::Key tabBarKey(Group& g) {
    return ui::Key("tab bar") / elementKey(key(g));
}

ui::Key tabElemKey(Doc& d) {
    return ui::Key("tab") / elementKey(key(d));
}

// A window 800 wide with `n` tabs in its one group, the first active.
struct TabsFixture : fake::Bars {
    explicit TabsFixture(int n, ui::Size size = {800, 600}) : fake::Bars({}, size) {
        for (int i = 0; i < n; ++i)
            ws.open("/p/f" + std::to_string(i) + ".txt", "text");
        show(0);
    }
    Group& g() { return *ws.w->groups[0]; }
    TabStrip& strip() { return view->core().tabs.of(*ws.w, g()); }
    void show(int i) {
        ws.w->show(g().docs[size_t(i)]);
        settle();
    }
    // A few frames: the bar's width is known from the second layout on.
    void settle() {
        for (int i = 0; i < 3; ++i)
            redraw();
        // Gives running transitions a second to play out before rectangles are read.
        h->step(1s);
    }
    ui::Node* button(const char* name) { return h->find(tabBarKey(g()) / name); }
    // Also false for a button that is not in the tree, so its presence needs a check of its own.
    bool disabled(const char* name) {
        ui::Node* n = button(name);
        return n && n->access && (n->access->states & ui::states::Disabled);
    }
};

// The limits follow from 800 − 28 = 772: 8 tabs need 736, 9 need 828. A bar of 20 is narrower than
// the new-tab button's room, which leaves less than nothing.
TEST(TabBar, OverflowNumbers) {
    EXPECT_FALSE(tabsOverflow(800, 8)) << "772 holds 8 × 92";
    EXPECT_TRUE(tabsOverflow(800, 9));
    EXPECT_FALSE(tabsOverflow(20, 9)) << "no room at all is no overflow";

    TabsFixture eight(8);
    EXPECT_FLOAT_EQ(eight.strip().bar.w, 800);
    EXPECT_EQ(eight.button("left"), nullptr);
    EXPECT_NE(eight.button("new"), nullptr);

    TabsFixture nine(9);
    ASSERT_NE(nine.button("left"), nullptr);
    nine.show(8);
    EXPECT_FLOAT_EQ(nine.strip().scroll, 130) << "9 × 92 − 698";
    EXPECT_NEAR(nine.h->rect(tabBarKey(nine.g()) / "strip").w, 698, 0.5);
    // Overflowing tabs shrink to their minimum of 92; 91 leaves some slack for rounding.
    EXPECT_GT(nine.strip().tabW, 91);
}

// With 20 tabs the largest offset is 1840 − 698 = 1142. Tab 15 spans 1380 to 1472, inside the view
// of 1142 to 1840, so nothing moves. Tab 3 lies to the left and gives 276. Tab 12 then lies to the
// right of the view and gives 1196 − 698 = 498.
TEST(TabBar, TheRevealMovesTheLeastAndNotAtAllWhenInView) {
    TabsFixture f(20);
    f.show(19);
    const float max = 20 * kTabSlot - 698;
    EXPECT_FLOAT_EQ(f.strip().scroll, max);
    f.show(15);  // in view
    EXPECT_FLOAT_EQ(f.strip().scroll, max);
    f.show(3);
    EXPECT_FLOAT_EQ(f.strip().scroll, 3 * kTabSlot) << "its left edge at the strip's";
    f.show(12);
    EXPECT_FLOAT_EQ(f.strip().scroll, 13 * kTabSlot - 698) << "its right edge at the strip's";
}

// The first tab stays active throughout, so no reveal interferes with the offsets set by wheel,
// button or hand.
TEST(TabBar, WheelAndButtonsStopAtBothEnds) {
    TabsFixture f(20);
    const float max = 20 * kTabSlot - 698;
    const ui::Point over = ui::centerOf(f.h->rect(tabBarKey(f.g()) / "strip"));
    EXPECT_TRUE(f.disabled("left"));
    EXPECT_FALSE(f.disabled("right"));
    f.h->wheel(over, {0, 40});
    EXPECT_FLOAT_EQ(f.strip().scroll, 40) << "a vertical wheel scrolls sideways";
    f.h->wheel(over, {10, -4000});
    EXPECT_FLOAT_EQ(f.strip().scroll, 0);
    f.h->wheel(over, {4000, 3});
    EXPECT_FLOAT_EQ(f.strip().scroll, max) << "the larger axis";
    // The handler has already written the offset, but the disabled state is worked out during a
    // build.
    f.redraw();
    EXPECT_TRUE(f.disabled("right"));
    f.strip().scroll = max - 0.4f;
    f.redraw();
    EXPECT_TRUE(f.disabled("right")) << "within half a pixel";
    EXPECT_FALSE(f.disabled("left"));
    f.h->click(tabBarKey(f.g()) / "left");
    // One click goes back 698 − 92 = 606, from 1141.6 to 535.6. The next would pass the left end
    // and stops at 0.
    EXPECT_NEAR(f.strip().scroll, max - 0.4f - (698 - kTabSlot), 0.01);
    f.h->click(tabBarKey(f.g()) / "left");
    EXPECT_FLOAT_EQ(f.strip().scroll, 0);
}

// The cases cover nothing hidden, no width, a range within the half-pixel tolerance, then the
// right side, both sides and the left side hidden. In the last, 16 / 40 is capped at 0.2.
TEST(TabBar, EdgeMaskStops) {
    struct Case {
        float s, m, w;
        std::vector<ui::MaskStop> want;
    } cases[] = {
        {0, 0, 500, {}},
        {0, 100, 0, {}},
        {0.4f, 0.8f, 500, {}},
        {0, 100, 500, {{0, 1}, {1 - 0.032f, 1}, {1, 0}}},
        {50, 100, 500, {{0, 0}, {0.032f, 1}, {1 - 0.032f, 1}, {1, 0}}},
        {100, 100, 500, {{0, 0}, {0.032f, 1}, {1, 1}}},
        {10, 100, 40, {{0, 0}, {0.2f, 1}, {0.8f, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.s << " " << c.m << " " << c.w);
        const TabMask mask = tabEdgeMask(c.s, c.m, c.w);
        ASSERT_EQ(mask.count, c.want.size());
        for (std::size_t i = 0; i < mask.count; ++i) {
            EXPECT_NEAR(mask.stops[i].at, c.want[i].at, 1e-5);
            EXPECT_EQ(mask.stops[i].alpha, c.want[i].alpha);
        }
    }
}

TEST(TabBar, SameNamesShowTheirFoldersAndTheTabList) {
    // Eight tabs fit; the two opened next make 10 × 92 = 920, more than 772, and bring up the list
    // button.
    TabsFixture f(8);
    auto a = f.ws.open("/p/left/main.go", "a");
    auto b = f.ws.open("/p/right/main.go", "b");
    f.settle();
    EXPECT_FALSE(f.h->findByText("left").empty());
    EXPECT_FALSE(f.h->findByText("right").empty());
    ASSERT_NE(f.button("list"), nullptr);
    // The edit must come before the list opens, since the entries' texts are fixed at that point.
    b->state.Insert("x");
    f.h->click(tabBarKey(f.g()) / "list");
    ui::Node* item = f.h->findByLabel("main.go \u2014 right \u2022");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->access->states & ui::states::Checked);
    ui::Node* other = f.h->findByLabel("main.go \u2014 left");
    ASSERT_NE(other, nullptr);
    // Put back to 0 so that the last check means something: the chosen tab spans 736 to 828, which
    // the former offset of 222 already showed, and it would have stayed above 0 without a reveal.
    f.strip().scroll = 0;
    f.h->click(ui::centerOf(other->rect));
    EXPECT_EQ(f.g().activeDoc(), a);
    f.settle();
    EXPECT_GT(f.strip().scroll, 0) << "the chosen tab is scrolled into view";
}

TEST(TabBar, AModifiedMarkTurnsIntoCloseUnderThePointer) {
    TabsFixture f(2);
    Doc& d = *f.g().docs[0];
    d.state.Insert("x");
    f.redraw();
    ui::Node* mark = f.h->find(tabElemKey(d) / "mark");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(fake::textOf(mark->first), "\u25cf");
    EXPECT_EQ(std::string(mark->access->label), "Close f0.txt");
    // The pointer goes to the middle of the tab, not onto the mark, because hovering the tab is
    // what swaps the glyph.
    f.h->move(ui::centerOf(f.h->rect(tabElemKey(d))));
    f.redraw();
    EXPECT_EQ(fake::textOf(f.h->find(tabElemKey(d) / "mark")->first), "\u00d7");
}

TEST(TabBar, MiddleButtonClosesOnlyWhenReleasedInside) {
    TabsFixture f(3);
    auto d = f.g().docs[1];
    const ui::Rect r = f.h->rect(tabElemKey(*d));
    f.h->press(ui::centerOf(r), ui::buttons::Middle);
    // Released 200 pixels below the tab's top edge. Nothing closes, so the rectangle read before
    // still holds for the click that follows.
    f.h->release({r.x + r.w / 2, r.y + 200}, ui::buttons::Middle);
    EXPECT_EQ(f.g().indexOf(d.get()), 1) << "released outside";
    f.h->click(ui::centerOf(r), ui::buttons::Middle);
    EXPECT_EQ(f.g().indexOf(d.get()), -1);
}

TEST(TabBar, AClickOnATabLeavesItsEditorFocused) {
    TabsFixture f(3);
    f.h->click(ui::centerOf(f.h->rect(tabElemKey(*f.g().docs[1]))));
    f.settle();
    EXPECT_EQ(f.g().active, 1);
    EXPECT_TRUE(f.g().docs[1]->state.Focused()) << "the shown editor takes the focus";
    // A second click on the tab already shown runs the same handler and must not take the focus
    // from the editor.
    f.h->click(ui::centerOf(f.h->rect(tabElemKey(*f.g().docs[1]))));
    f.redraw();
    EXPECT_TRUE(f.g().docs[1]->state.Focused()) << "and keeps it";
    f.h->click(tabBarKey(f.g()) / "new");
    f.settle();
    EXPECT_EQ(f.g().docs.size(), 4u);
    EXPECT_TRUE(f.g().activeDoc()->state.Focused());
}

// While a tab's context menu is open, that tab and no other is outlined.
TEST(TabBar, TheTabAMenuIsForIsOutlined) {
    TabsFixture f(3);
    auto outlined = [&] {
        std::vector<int> at;
        for (int i = 0; i < 3; ++i) {
            const ui::Node* n = f.h->find(tabElemKey(*f.g().docs[size_t(i)]));
            if (n && n->borderWidth.top > 0) at.push_back(i);
        }
        return at;
    };
    EXPECT_TRUE(outlined().empty());
    // The second menu is requested while the first is still open. Both use the bar's one menu key,
    // so the outline has to move from tab 2 to tab 1 rather than appear on both.
    for (int i : {2, 1}) {
        SCOPED_TRACE(i);
        f.h->click(ui::centerOf(f.h->rect(tabElemKey(*f.g().docs[size_t(i)]))),
                   ui::buttons::Secondary);
        f.redraw();
        EXPECT_EQ(outlined(), std::vector<int>{i});
    }
    f.h->key(ui::keys::Escape);
    f.redraw();
    EXPECT_TRUE(outlined().empty()) << "the menu closed";
}

TEST(TabBar, HandlersOfATabClosedMeanwhileDoNothing) {
    TabsFixture f(4);
    auto first = f.g().docs[0];
    // This pointer keeps the document alive after its removal, so the handler's weak reference
    // still locks and the membership test in TabRef is what stops it.
    auto second = f.g().docs[1];
    const ui::Point closeFirst = ui::centerOf(f.h->rect(tabElemKey(*first) / "mark"));
    const ui::Point closeSecond = ui::centerOf(f.h->rect(tabElemKey(*second) / "mark"));
    // The second tab goes while the tree still shows it: its close button
    // finds its document gone and closes nothing else.
    app::remove(*f.ws.w, second);
    f.h->click(closeSecond);
    EXPECT_EQ(f.g().docs.size(), 3u);
    EXPECT_EQ(f.g().indexOf(first.get()), 0);
    f.settle();
    // The point read at the start still hits the button: four tabs share 772 pixels at 193 each,
    // three have their full 200, and a shift of 7 stays within the 18-pixel button.
    f.h->click(closeFirst);
    f.settle();
    EXPECT_EQ(f.g().indexOf(first.get()), -1);
    EXPECT_EQ(f.g().docs.size(), 2u) << "nothing else closed";
}

TEST(TabBar, ThreeHundredTabsLeaveNoStateBehind) {
    TabsFixture f(1);
    f.settle();
    const std::size_t before = f.h->window().stateCount();
    for (int i = 0; i < 300; ++i)
        f.ws.open("/p/many" + std::to_string(i) + ".txt", "");
    f.settle();
    EXPECT_GT(f.h->window().stateCount(), before + 300);
    // Iterates over a copy, because closeDoc takes documents out of the list being walked.
    for (auto d : std::vector(f.g().docs.begin() + 1, f.g().docs.end()))
        closeDoc(*f.ws.w, d);
    f.settle();
    // Closed tabs leave with an animation and may hold state until it ends, so time passes and one
    // more frame is drawn before the count must be back exactly where it was.
    f.h->step(5s);
    f.redraw();
    EXPECT_EQ(f.h->window().stateCount(), before);
}

}  // namespace
}  // namespace tolva::app::window
