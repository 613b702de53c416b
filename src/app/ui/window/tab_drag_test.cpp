/*
 * Plays presses, moves and releases into a built window and checks tab order, scrolling, drag
 * state and new windows. The fixture fills two groups and installs a dragger over a fake platform.
 * Harness events carry window coordinates, while the fake's screen pointer is set separately by a
 * test that needs it. A release only queues the drop, so its effects show after runPosted();
 * dragTo() does the whole sequence and settles the layout.
 */
#include "app/ui/window/tab_drag.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/services/closing/close.h"
#include "app/ui/window/bars_testing.h"
#include "app/ui/window/element_keys.h"

namespace tolva::app::window {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;

// Must match the key the bar builds the tab under, since the harness finds the tab's rectangle by
// it.
ui::Key tabKey(Doc& d) {
    return ui::Key("tab") / elementKey(key(d));
}

// The windowing system of a test: every window native, the pointer where
// the test puts it, drops queued until the test runs them.
struct FakePlatform : DragPlatform {
    // Empty until a test sets it. Until then no window counts as a single-tab one, and the dragger
    // follows the event positions alone.
    std::optional<ui::Point> pointer;
    // Stays true so that a drag ends through the harness's release event; false would make
    // dragTab() end a running drag by itself.
    bool held = true;
    std::map<const App*, ui::Rect> placed;
    std::vector<std::function<void()>> posted;
    std::vector<const App*> focused;
    std::vector<ui::Point> moves;

    bool native(const App&) const override { return true; }
    std::optional<ui::Point> pointerOnScreen() const override { return pointer; }
    bool primaryHeld() const override { return held; }
    // At scale 1, screen and window coordinates differ only by the window's corner.
    float scale() const override { return 1; }
    ui::Rect bounds(const App& a) const override {
        const auto it = placed.find(&a);
        // A window not yet moved lies at the origin, so several such windows overlap completely.
        return it == placed.end() ? ui::Rect{0, 0, 1200, 800} : it->second;
    }
    float decorationHeight(const App&) const override { return 0; }
    void move(App& a, ui::Point at) override {
        moves.push_back(at);
        placed[&a] = {at.x, at.y, 1200, 800};
    }
    void post(App&, std::function<void()> update) override { posted.push_back(std::move(update)); }
    void focus(App& a) override { focused.push_back(&a); }
    // Without strips barUnder() finds no bar, so in these tests a drop cannot merge into another
    // window.
    TabStrips* strips(const App&) const override { return nullptr; }
    void runPosted() {
        // The queue is emptied before running, so a task that posts another adds to a fresh list
        // instead of changing the one being walked.
        auto tasks = std::move(posted);
        for (auto& t : tasks)
            t();
    }
};

// A window 1200 wide with two groups side by side and a dragger.
struct DragFixture {
    fake::Bars::Package package;
    fake::Workspace ws;
    ImageStore store;
    IconCache icons{store};
    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
    std::shared_ptr<TabDragger> dragger;
    std::unique_ptr<WindowView> view;
    // Declared last and so destroyed first, while the view its build callback uses still exists.
    std::unique_ptr<ui::Harness> h;

    explicit DragFixture(int left, int right = 2) {
        ws.w->side = SidePanel::none;
        ws.w->setLayout(*layoutNamed("Columns: 2"));
        for (int i = 0; i < left; ++i)
            ws.open("/p/l" + std::to_string(i) + ".txt", "text");
        // Documents open in the focused group, so the focus moves right for the second batch and
        // back to the left afterwards.
        ws.w->focusGroup(1);
        for (int i = 0; i < right; ++i)
            ws.open("/p/r" + std::to_string(i) + ".txt", "text");
        ws.w->focusGroup(0);
        view = std::make_unique<WindowView>(ws.w);
        BarsSlots bars;
        bars.icons = &icons;
        // The icons must be set before this call, which copies the bars for the floating tab, and
        // the call must come before the bars are moved away, since it fills their drag slot.
        dragger = installTabDrag(view->core().slots, bars, *view, platform);
        installBars(*view, std::move(bars));
        h = std::make_unique<ui::Harness>([this](ui::Context& c) { return view->build(c); },
                                          ui::Size{1200, 800});
        view->attach(h->window());
        h->focusWindow(true);
        settle();
    }
    Group& g(int i) { return *ws.w->groups[size_t(i)]; }
    TabStrip& strip(int i) { return view->core().tabs.of(*ws.w, g(i)); }
    Doc& doc(int group, int i) { return *g(group).docs[size_t(i)]; }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            h->window().rebuild();
            h->frame();
        }
        h->step(1s);
    }
    ui::Point centre(Doc& d) { return ui::centerOf(h->rect(tabKey(d))); }
    // Presses on `from`, moves to `to` in steps, releases, runs the drop.
    void dragTo(ui::Point from, ui::Point to, int steps = 8) {
        h->drag(from, to, steps);
        platform->runPosted();
        settle();
    }
    std::vector<std::string> names(int group) {
        std::vector<std::string> out;
        for (const auto& d : g(group).docs)
            out.push_back(d->path.substr(3, 2));
        return out;
    }
};

TEST(TabDrag, AShortPressIsAClick) {
    DragFixture f(3);
    const ui::Point at = f.centre(f.doc(0, 1));
    // Three pixels give a squared distance of 9, below the 16 that turns the drag on, so the
    // release clears the record and posts nothing.
    f.dragTo(at, {at.x + 3, at.y}, 3);
    EXPECT_EQ(f.names(0), (std::vector<std::string>{"l0", "l1", "l2"}));
    EXPECT_EQ(f.g(0).activeDoc().get(), &f.doc(0, 1));
    EXPECT_FALSE(f.dragger->drag());
    EXPECT_TRUE(f.platform->posted.empty());
}

TEST(TabDrag, TheThirdOfFiveMovedOnePointSixWidthsBecomesTheFifth) {
    DragFixture f(5);
    Doc& third = f.doc(0, 2);
    const float w = f.strip(0).tabW;
    ASSERT_GT(w, 0);
    const ui::Point at = f.centre(third);
    f.h->press(at);
    // The tab's left edge goes from 2 to 3.6 widths; makeWay() adds half a width and truncates 4.1
    // to slot 4, the fifth.
    for (int i = 1; i <= 8; ++i)
        f.h->move({at.x + 1.6f * w * float(i) / 8, at.y});
    f.h->window().rebuild();  // the bar makes way for where the last frame saw it
    f.h->frame();
    ASSERT_TRUE(f.dragger->drag() && f.dragger->drag()->on);
    EXPECT_FALSE(f.dragger->drag()->out);
    EXPECT_EQ(f.names(0), (std::vector<std::string>{"l0", "l1", "l3", "l4", "l2"}));
    EXPECT_EQ(f.g(0).activeDoc().get(), &third) << "the dragged tab is shown and stays so";
    EXPECT_EQ(f.strip(0).at, f.g(0).active);
    ASSERT_NE(f.view->core().slots.draggedTab, nullptr);
    f.h->release({at.x + 1.6f * w, at.y});
    EXPECT_FALSE(f.dragger->drag());
    ASSERT_EQ(f.platform->posted.size(), 1u);
    f.platform->runPosted();
    // The order changed during the drag. The drop finds the tab still in its bar and returns
    // without moving anything.
    EXPECT_EQ(f.names(0), (std::vector<std::string>{"l0", "l1", "l3", "l4", "l2"}));
}

// Held near the right end of an overflowing strip the tabs scroll at 600
// pixels a second, frame after frame while the pointer rests, up to the end.
TEST(TabDrag, EdgeScrollingRunsAt600PixelsASecond) {
    DragFixture f(20);
    Group& g = f.g(0);
    TabStrip& s = f.strip(0);
    // Showing the first tab brings the strip to its start, leaving the whole range to scroll
    // through.
    f.ws.w->show(g.docs[0]);
    f.settle();
    ASSERT_FLOAT_EQ(s.scroll, 0);
    const ui::Point at = f.centre(f.doc(0, 1));
    f.h->press(at);
    // By the end position expected below, the strip is the bar less 102 pixels. This point is 8
    // pixels short of its end, past the threshold 40 pixels before it.
    const float right = s.bar.x + s.bar.w - 110;  // inside the strip's last 40 pixels
    for (int i = 1; i <= 4; ++i)
        f.h->move({at.x + (right - at.x) * float(i) / 4, at.y});
    ASSERT_TRUE(f.dragger->drag() && f.dragger->drag()->on);
    f.h->step(100ms);
    // The baseline is read after one step because the first edge frame only records its time and
    // scrolls nothing. From here 100 ms add 60 pixels and the next 250 ms add 150, 210 in all.
    const float first = s.scroll;
    f.h->step(100ms);
    EXPECT_NEAR(s.scroll - first, 60, 0.5);
    f.h->step(250ms);
    EXPECT_NEAR(s.scroll - first, 210, 0.5);
    // Ten seconds would cover 6000 pixels, far more than the 1840 of all twenty tabs, so the limit
    // is surely reached.
    for (int i = 0; i < 100; ++i)
        f.h->step(100ms);
    EXPECT_FLOAT_EQ(s.scroll, 20 * 92 - (s.bar.w - 28 - 74)) << "stops at the end";
    f.h->release({right, at.y});
}

TEST(TabDrag, DroppedOnTheOtherGroupsBarItLandsAtTheSlotOrAtTheEnd) {
    DragFixture f(3, 2);
    // The filler beyond the other bar's last tab appends.
    const TabStrip& other = f.strip(1);
    f.dragTo(f.centre(f.doc(0, 0)), {other.bar.x + other.bar.w - 40, other.bar.y + 10});
    EXPECT_EQ(f.names(0), (std::vector<std::string>{"l1", "l2"}));
    EXPECT_EQ(f.names(1), (std::vector<std::string>{"r0", "r1", "l0"}));
    EXPECT_EQ(f.ws.w->focus, 1);

    // Just inside its second tab: that tab's slot.
    const ui::Rect second = f.h->rect(tabKey(f.doc(1, 1)));
    // Five pixels into the second tab truncates to slot 1, so l1 goes before r1 and pushes it and
    // l0 along.
    f.dragTo(f.centre(f.doc(0, 0)), {second.x + 5, second.y + second.h / 2});
    EXPECT_EQ(f.names(0), (std::vector<std::string>{"l2"}));
    EXPECT_EQ(f.names(1), (std::vector<std::string>{"r0", "l1", "r1", "l0"}));
}

TEST(TabDrag, ADocumentClosedMidDragEndsTheDrag) {
    DragFixture f(3);
    Doc& d = f.doc(0, 1);
    const ui::Point at = f.centre(d);
    f.h->press(at);
    f.h->move({at.x + 10, at.y + 60});
    // The pointer counts as out once it is more than one bar height below the bar's middle, where
    // the press was.
    f.h->move({at.x + 20, at.y + 120});
    ASSERT_TRUE(f.dragger->drag() && f.dragger->drag()->on);
    EXPECT_TRUE(f.dragger->drag()->out);
    closeDoc(*f.ws.w, d.shared_from_this());
    // The rebuilt frame runs dropStale(), which clears the record, so the later release has no
    // drag to post.
    f.h->window().rebuild();
    f.h->frame();
    EXPECT_FALSE(f.dragger->drag());
    f.h->release({at.x + 20, at.y + 120});
    EXPECT_TRUE(f.platform->posted.empty());
}

// Away from every bar the tab opens alone in a new window of this one's
// size under the pointer; the only tab of a window moves the window.
TEST(TabDrag, TearOffAndTheSingleTabWindow) {
    // The right group stays empty so that tearing off one of the two tabs leaves the window with a
    // single one.
    DragFixture f(2, 0);
    Doc& torn = f.doc(0, 1);
    const ui::Point at = f.centre(torn);
    const ui::Rect tab = f.h->rect(tabKey(torn));
    // The drop places the new window by this screen position; whether the tab is out of the bar is
    // judged from the event position instead.
    f.platform->pointer = ui::Point{900, 700};
    f.dragTo(at, {at.x + 100, at.y + 400});
    ASSERT_EQ(f.ws.tolva->wins.size(), 2u);
    const auto& w = f.ws.tolva->wins[1];
    EXPECT_EQ(w->groups[0]->docs, (std::vector<std::shared_ptr<Doc>>{torn.shared_from_this()}));
    EXPECT_EQ(f.names(0), (std::vector<std::string>{"l0"}));
    ASSERT_EQ(f.ws.log->madeAt.size(), 1u);
    const ui::Rect made = f.ws.log->madeAt[0];
    const ui::Rect bar = f.strip(0).bar;  // where the new window's bar is taken to lie
    // The pointer held the tab at its centre, so the corner lies left of the pointer by that grab
    // offset plus the bar's own x.
    EXPECT_FLOAT_EQ(made.x, 900 - (at.x - tab.x) - bar.x);
    EXPECT_FLOAT_EQ(made.y, 700 - (at.y - tab.y) - bar.y);
    EXPECT_FLOAT_EQ(made.w, 1200);
    EXPECT_FLOAT_EQ(made.h, 800);

    // One tab left: dragging it moves the window by the pointer's way.
    const ui::Point last = f.centre(f.doc(0, 0));
    f.platform->pointer = ui::Point{500, 300};
    f.h->press(last);
    f.h->move({last.x + 1, last.y});
    // Six pixels pass the threshold. With the window at the origin the offset becomes 500, 300, so
    // the pointer at 520, 340 later puts the corner at 20, 40.
    f.h->move({last.x + 6, last.y});  // on: the pointer's offset is taken
    ASSERT_TRUE(f.dragger->drag() && f.dragger->drag()->on);
    f.platform->pointer = ui::Point{520, 340};
    f.h->move({last.x + 20, last.y + 40});
    ASSERT_FALSE(f.platform->moves.empty());
    EXPECT_EQ(f.platform->moves.back().x, 20);
    EXPECT_EQ(f.platform->moves.back().y, 40);
    f.h->release({last.x + 20, last.y + 40});
    f.platform->runPosted();
    EXPECT_EQ(f.ws.tolva->wins.size(), 2u) << "dropped nowhere: the window just moved";
}

}  // namespace
}  // namespace tolva::app::window
