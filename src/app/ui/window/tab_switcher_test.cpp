/*
 * Runs tab cycling in a fake window and checks what the switcher shows and which document each way
 * of ending the cycle leaves active. The tests note the expected document before they cycle or
 * click, hold Ctrl so that drawing a frame does not commit, and then end the cycle by a press, a
 * loss of focus, a row click or the release of Ctrl.
 */
#include "app/ui/window/tab_switcher.h"

#include <gtest/gtest.h>

#include <string>

#include "app/messages.h"
#include "app/ui/window/bars_testing.h"
#include "app/ui/window/element_keys.h"

namespace tolva::app::window {
namespace {

namespace ui = platform::ui;

// Opens `n` documents spread over three folders, so s0 and s3 are both in dir0, and draws one
// frame. With n = 5 the last opened is s4.
struct SwitcherFixture : fake::Bars {
    explicit SwitcherFixture(int n) {
        for (int i = 0; i < n; ++i)
            ws.open("/p/dir" + std::to_string(i % 3) + "/s" + std::to_string(i) + ".txt", "x");
        redraw();
    }
    ui::Node* panel() { return h->find("tab switcher"); }
    // Ctrl as the keys that cycle leave it: held, or let go.
    void holdCtrl() { h->keyDown(ui::keys::None, ui::mods::Ctrl); }
    void releaseCtrl() { h->keyUp(ui::keys::None, ui::mods::None); }
    // Needs a running cycle, since it reads the document at `i` from the cycle's own list.
    ui::Rect rowRect(int i) {
        return h->rect(ui::Key("switcher row") / elementKey(key(*(*ws.w->cycle)[size_t(i)])));
    }
};

TEST(TabSwitcher, NoneForOneDocument) {
    SwitcherFixture f(1);
    f.ws.w->cycleTabs(1);
    f.redraw();
    EXPECT_FALSE(f.ws.w->cycle);
    EXPECT_EQ(f.panel(), nullptr);
}

TEST(TabSwitcher, APressOutsideOrLosingFocusKeepsThePick) {
    SwitcherFixture f(4);
    // Cycling starts from the active document at index 0, so two steps forward reach index 2.
    auto picked = f.ws.w->mru[2];
    f.holdCtrl();
    f.ws.w->cycleTabs(1);
    f.ws.w->cycleTabs(1);
    f.redraw();
    ASSERT_NE(f.panel(), nullptr);
    EXPECT_EQ(std::string(f.panel()->access->label), "Switch Tab");
    EXPECT_EQ(f.panel()->rect.y, 48);
    // The full width, as the fake window is at least 512 wide; a narrower one would give its width
    // less 32.
    EXPECT_EQ(f.panel()->rect.w, 480);
    // Near the left edge and far below the panel, whose list is at most 360 high from a top near
    // 48.
    f.h->click({5, 790});
    EXPECT_FALSE(f.ws.w->cycle);
    EXPECT_EQ(f.ws.w->current(), picked);
    f.redraw();
    EXPECT_EQ(f.panel(), nullptr);

    // Read again, because the commit above has made another document active.
    picked = f.ws.w->mru[1];
    f.holdCtrl();
    f.ws.w->cycleTabs(1);
    f.redraw();
    // Ctrl is still held here, so it is the loss of focus that ends the cycle.
    f.h->focusWindow(false);
    f.redraw();
    EXPECT_FALSE(f.ws.w->cycle);
    EXPECT_EQ(f.ws.w->current(), picked);
}

TEST(TabSwitcher, ARowClickCommitsAndThePickIsRevealed) {
    SwitcherFixture f(40);
    f.holdCtrl();
    f.ws.w->cycleTabs(-1);  // the last, far below the list's top
    f.redraw();
    // A second frame, so that the rectangles are read after the scroll that the first one asked
    // for.
    f.redraw();
    const ui::Rect list = f.h->rect("tab switcher list");
    const ui::Rect pick = f.rowRect(f.ws.w->cycleAt);
    EXPECT_LE(list.h, 360);
    EXPECT_GE(pick.y, list.y);
    EXPECT_LE(pick.bottom(), list.bottom() + 0.5f);
    EXPECT_FALSE(f.ws.w->cycleReveal);
    // Next to the pick at 39, so its row is in the scrolled view. Taken before the click, which
    // ends the cycle and its list.
    auto target = (*f.ws.w->cycle)[38];
    // The click carries Ctrl, so it cannot pass for a release of the key.
    f.h->click(ui::centerOf(f.rowRect(38)), ui::buttons::Primary, 1, ui::mods::Ctrl);
    EXPECT_FALSE(f.ws.w->cycle);
    EXPECT_EQ(f.ws.w->current(), target);
}

// Ctrl held keeps the switcher up; the first frame after Ctrl is let go
// commits the pick, so one quick Ctrl+Tab goes straight to the previous tab.
TEST(TabSwitcher, LettingGoOfCtrlCommitsThePick) {
    struct Case {
        const char* label;
        int steps;
        bool framesWhileHeld;  // frames are drawn between the steps
        int picked;            // the index in the recent order before
    };
    const Case cases[] = {
        {"one quick Ctrl+Tab", 1, false, 1},
        {"one Ctrl+Tab held a while", 1, true, 1},
        {"two steps held", 2, true, 2},
        {"three quick steps", 3, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SwitcherFixture f(5);
        const auto picked = f.ws.w->mru[size_t(c.picked)];
        f.holdCtrl();
        // With `framesWhileHeld` the panel must show after each step. Without it no frame is drawn
        // until Ctrl is up, so the steps must count without ever being shown.
        for (int i = 0; i < c.steps; ++i) {
            f.ws.w->cycleTabs(1);
            if (c.framesWhileHeld) {
                f.redraw();
                EXPECT_NE(f.panel(), nullptr);
            }
        }
        f.releaseCtrl();
        f.redraw();
        EXPECT_FALSE(f.ws.w->cycle);
        EXPECT_EQ(f.ws.w->current(), picked);
        // The frame before committed the pick; this one must draw no panel.
        f.redraw();
        EXPECT_EQ(f.panel(), nullptr);
    }
}

}  // namespace
}  // namespace tolva::app::window
