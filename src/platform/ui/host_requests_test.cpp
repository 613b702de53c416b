#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {
using std::chrono::milliseconds;

// A custom painter needs no captured context: it reads this frame's boxes
// and asks for the frames it wants through its paint arguments.
TEST(HostRequests, PaintersReadThisFramesBoxesAndAskForFrames) {
    float side = 100;
    Rect seen;
    enum class Ask { Nothing, Frame, Rebuild } ask = Ask::Nothing;
    int builds = 0;
    Harness h([&](Context&) {
        ++builds;
        return row()
            .child(box().key("side").width(side).height(10))
            .child(painter([&](Painter&, const PaintArgs& a) {
                       seen = a.boundsOf("side");
                       if (ask == Ask::Frame) a.requestFrame();
                       if (ask == Ask::Rebuild) a.rebuild();
                   }).grow());
    });
    Window& w = h.window();
    EXPECT_EQ(seen, (Rect{0, 0, 100, 10}));
    EXPECT_FALSE(w.needsFrame());

    // The box of this frame, not of the one before.
    side = 140;
    w.rebuild();
    h.frame();
    EXPECT_EQ(seen, (Rect{0, 0, 140, 10}));

    ask = Ask::Frame;
    h.frame();
    EXPECT_TRUE(w.needsFrame());
    EXPECT_FALSE(w.needsBuild());
    ask = Ask::Rebuild;
    h.frame();
    EXPECT_TRUE(w.needsBuild());
    int before = builds;
    ask = Ask::Nothing;
    h.frame();
    EXPECT_EQ(builds, before + 1);
    EXPECT_FALSE(w.needsFrame());
}

TEST(HostRequests, ATimedFrameFromPaintComesDueOnTheClock) {
    std::optional<Time> askAt;
    int builds = 0;
    Harness h([&](Context&) {
        ++builds;
        return painter([&](Painter&, const PaintArgs& a) {
            if (askAt) a.requestFrameAt(*askAt);
        });
    });
    Window& w = h.window();
    askAt = h.clock().now() + milliseconds(250);
    h.frame();
    EXPECT_EQ(w.wakeAt(), askAt);
    EXPECT_FALSE(w.needsFrame());
    askAt.reset();
    int before = builds;
    h.step(milliseconds(249));
    EXPECT_EQ(builds, before) << "not due yet: the last tree is painted again";
    h.step(milliseconds(1));
    EXPECT_EQ(builds, before + 1);
    EXPECT_EQ(w.wakeAt(), std::nullopt);
}

// Work that can wait for a later frame shares one budget per frame across
// the window's painters, and each frame brings it back.
TEST(HostRequests, PaintersShareTheFramesSpareTime) {
    bool spend = true;
    Time first{}, second{}, secondAt{};
    Harness h([&](Context&) {
        return column()
            .child(painter([&](Painter&, const PaintArgs& a) {
                       first = a.spare();
                       while (spend && a.spare() > Time::zero()) {
                       }
                   }).height(10))
            .child(painter([&](Painter&, const PaintArgs& a) {
                       second = a.spare();
                       secondAt = Clock::system().now();
                   }).height(10));
    });
    EXPECT_LE(first, Window::kSpareWork);
    EXPECT_EQ(second, Time::zero());
    spend = false;
    h.window().requestFrame();
    const Time before = Clock::system().now();
    h.frame();
    // The frame began after `before`: whatever it took since is all that is gone.
    EXPECT_GE(second, std::max(before + Window::kSpareWork - secondAt, Time::zero()));
    EXPECT_LE(second, Window::kSpareWork);
    EXPECT_EQ(PaintArgs{}.spare(), Window::kSpareWork) << "painted outside a window";
}

// Requests from other threads reach the host's wake-up on their own thread
// and the window at its next frame; once the window is gone they do nothing.
TEST(HostRequests, InvalidatorsWorkFromAnyThreadAndOutliveTheirWindow) {
    Invalidator kept;
    std::atomic<int> rebuilds{0}, repaints{0};
    int builds = 0;
    {
        Harness h([&](Context& c) {
            ++builds;
            kept = c.invalidator();
            return box();
        });
        Window& w = h.window();
        w.onInvalidate([&](bool rebuild) { ++(rebuild ? rebuilds : repaints); });
        EXPECT_FALSE(kept.expired());
        std::thread job([copy = kept] {
            copy.repaint();
            copy.rebuild();
        });
        job.join();
        EXPECT_EQ(rebuilds.load(), 1);
        EXPECT_EQ(repaints.load(), 1);
        EXPECT_TRUE(w.needsBuild());
        int before = builds;
        h.frame();
        EXPECT_EQ(builds, before + 1);
        EXPECT_FALSE(w.needsFrame());

        kept.repaint();
        EXPECT_TRUE(w.needsFrame());
        EXPECT_FALSE(w.needsBuild());
        h.frame();
        EXPECT_FALSE(w.needsFrame());
        w.onInvalidate(nullptr);
        kept.rebuild();
        EXPECT_EQ(rebuilds.load(), 1) << "no wake-up once the host let go";
        EXPECT_TRUE(w.needsBuild());
    }
    EXPECT_TRUE(kept.expired());
    kept.rebuild();
    EXPECT_TRUE(Invalidator().expired());
    Invalidator().repaint();
}

// A frame's times count the builds since the frame before, also the one an
// event made ahead of itself; a repaint builds and lays out nothing.
TEST(HostRequests, FrameTimesCountTheBuildsSinceTheLastFrame) {
    bool slow = false;
    Harness h([&](Context&) {
        if (slow) std::this_thread::sleep_for(milliseconds(3));
        return box().width(10).height(10);
    });
    Window& w = h.window();
    slow = true;
    w.rebuild();
    h.frame();
    EXPECT_GE(w.frameTimes().build, milliseconds(3));

    w.requestFrame();
    h.frame();
    EXPECT_EQ(w.frameTimes().build.count(), 0);
    EXPECT_EQ(w.frameTimes().layout.count(), 0);

    w.rebuild();
    h.move({1, 1});
    EXPECT_GE(w.frameTimes().build, milliseconds(3));
}

}  // namespace
}  // namespace tolva::platform::ui
