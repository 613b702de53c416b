/*
 * Tests three parts of a run loop: the queue of posted closures, the timers and the frame
 * scheduler. The timer tests move a manual clock and the scheduler test passes the time in, so
 * nothing here sleeps. One randomized test compares the timers with a simple model, while the
 * others are fixed scenarios. Only the first test starts threads, and it joins them before it
 * drains.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "base/random_testing.h"
#include "platform/shell/frame_scheduler.h"
#include "platform/shell/post_queue.h"
#include "platform/shell/timers.h"

namespace tolva::platform::shell {
namespace {
using std::chrono::milliseconds;

// All 2000 posts come before the drain, so only the first finds no wake pending. The threads may
// interleave in any way; just the order within each one is checked.
TEST(PostQueue, KeepsEachThreadsOrderAndWakesOncePerDrain) {
    std::atomic<int> wakes{0};
    PostQueue q([&] { wakes++; });
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        // The posted closures touch `seen` only when drain runs them on this thread, so the
        // vectors need no lock. `t` is captured by value because the loop goes on changing it.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; i++)
                q.post([&seen, t, i] { seen[t].push_back(i); });
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_EQ(q.drain(), kThreads * kEach);
    for (int t = 0; t < kThreads; t++) {
        ASSERT_EQ(seen[t].size(), size_t(kEach));
        for (int i = 0; i < kEach; i++)
            EXPECT_EQ(seen[t][i], i);
    }
    // The drain re-armed the wake, so this post rings a second time.
    q.post([] {});
    EXPECT_EQ(wakes.load(), 2);
}

TEST(PostQueue, DropsWindowClosuresAfterTheWindowCloses) {
    PostQueue q(nullptr);
    std::vector<std::string> log;
    std::vector<WindowId> updated;
    q.windowOpened(1);
    q.windowOpened(2);
    q.post(1, [&] { log.push_back("w1 a"); });
    q.post(2, [&] {
        log.push_back("w2 closes w1");
        q.windowClosed(1);
    });
    q.post(1, [&] { log.push_back("w1 b"); });  // queued, then its window closes
    q.post([&] { log.push_back("main"); });
    // Refused by the post itself, since window 3 is not open.
    q.post(3, [&] { log.push_back("never opened"); });
    // The whole batch has left the queue by the time window 1 closes, so "w1 b" is stopped by the
    // check made just before each closure runs. Neither it nor the main loop's closure is reported
    // to the callback, which leaves 1 and 2.
    q.drain([&](WindowId w) { updated.push_back(w); });
    EXPECT_EQ(log, (std::vector<std::string>{"w1 a", "w2 closes w1", "main"}));
    EXPECT_EQ(updated, (std::vector<WindowId>{1, 2}));

    q.post(1, [&] { log.push_back("after close"); });
    EXPECT_EQ(q.drain(), 0);
}

// The inner post goes into the queue that the first drain has already emptied, so two drains run
// one closure each.
TEST(PostQueue, ClosuresPostedWhileDrainingRunNextTime) {
    PostQueue q(nullptr);
    int runs = 0;
    q.post([&] {
        runs++;
        q.post([&] { runs++; });
    });
    EXPECT_EQ(q.drain(), 1);
    EXPECT_EQ(q.drain(), 1);
    EXPECT_EQ(runs, 2);
    q.shutDown();
    q.post([&] { runs++; });
    EXPECT_EQ(q.drain(), 0);
}

TEST(Timers, OneShotAndPeriodicFollowTheClock) {
    ManualClock clock;
    int wakes = 0;
    Timers timers(clock, [&] { wakes++; });
    std::vector<std::string> log;
    timers.after(milliseconds(100), [&] { log.push_back("once"); });
    auto tick = timers.every(milliseconds(30), [&] { log.push_back("tick"); });
    EXPECT_EQ(wakes, 2);  // each became the earliest
    EXPECT_EQ(timers.nextDeadline(), milliseconds(30));

    clock.advance(milliseconds(29));
    EXPECT_EQ(timers.runDue(), 0);
    // Exactly 30: a timer is due at its deadline, not after it. The next tick moves to 60.
    clock.advance(milliseconds(1));
    EXPECT_EQ(timers.runDue(), 1);
    clock.advance(milliseconds(70));  // 100: tick at 60 and 90 missed, once due
    // The tick due at 60 runs once, ahead of the one due at 100. Its following time, 90, has
    // passed as well, so it is set to 100 + 30 = 130.
    timers.runDue();
    EXPECT_EQ(log, (std::vector<std::string>{"tick", "tick", "once"}));
    // Late ticks do not come as a burst: the next is one period after now.
    EXPECT_EQ(timers.nextDeadline(), milliseconds(130));
    timers.cancel(tick);
    EXPECT_EQ(timers.nextDeadline(), std::nullopt);
    // Cancelling twice, or with an id that was never given out, must do no harm.
    timers.cancel(tick);
    timers.cancel(12345);
}

TEST(Timers, ACallbackMayCancelAnotherDueTimerOrItself) {
    ManualClock clock;
    Timers timers(clock, nullptr);
    std::vector<int> ran;
    // Declared ahead of the callbacks, which capture them by reference: the ids are known only
    // once the timers exist.
    TimerId second = 0, self = 0;
    timers.after(milliseconds(10), [&] {
        ran.push_back(1);
        timers.cancel(second);
    });
    second = timers.after(milliseconds(10), [&] { ran.push_back(2); });
    self = timers.every(milliseconds(10), [&] {
        ran.push_back(3);
        timers.cancel(self);
    });
    // All three are due at 10 and run in the order they were created: the first cancels the second
    // before its turn, and the third runs once and cancels its own repeats.
    clock.advance(milliseconds(10));
    timers.runDue();
    clock.advance(milliseconds(100));
    timers.runDue();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(Timers, ANonPositivePeriodDoesNotSpin) {
    ManualClock clock;
    Timers timers(clock, nullptr);
    int n = 0;
    timers.every(Clock::Duration{0}, [&] { n++; });
    clock.advance(milliseconds(5));
    EXPECT_EQ(timers.runDue(), 1);
    // One millisecond after now, 5 + 1 = 6. If the period stayed 0, the timer would be due again
    // at once.
    EXPECT_EQ(timers.nextDeadline(), milliseconds(6));
}

// Random starts, cancels and clock steps against a plain list of deadlines.
TEST(Timers, MatchesAModelUnderRandomUse) {
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        ManualClock clock;
        Timers timers(clock, nullptr);
        struct Model {
            Clock::Duration due;
            Clock::Duration period;
        };
        std::map<TimerId, Model> model;
        for (int step = 0; step < 2000; step++) {
            // About 30% starts, 20% cancels and 50% clock steps; a cancel drawn while no timer is
            // left becomes a clock step.
            int op = rng() % 10;
            if (op < 3) {
                auto delay = milliseconds(rng() % 50);
                bool periodic = rng() % 3 == 0;
                TimerId id = 0;
                if (periodic) {
                    // At least 1, because the model uses a period of 0 to mark a one-shot.
                    auto period = milliseconds(1 + rng() % 40);
                    id = timers.every(period, [] {});
                    model[id] = {clock.now() + period, period};
                } else {
                    id = timers.after(delay, [] {});
                    model[id] = {clock.now() + delay, Clock::Duration{0}};
                }
            } else if (op < 5 && !model.empty()) {
                auto it = std::next(model.begin(), rng() % model.size());
                timers.cancel(it->first);
                model.erase(it);
            } else {
                clock.advance(milliseconds(rng() % 30));
                int expect = 0;
                // Each due timer counts once per step, however many periods the clock jumped over.
                for (auto it = model.begin(); it != model.end();) {
                    if (it->second.due <= clock.now()) {
                        expect++;
                        if (it->second.period.count() == 0) {
                            // erase returns the following element, so the increment at the end of
                            // the loop must be skipped.
                            it = model.erase(it);
                            continue;
                        }
                        // With due 40, period 10 and now 65, the next time of 50 has passed, so it
                        // becomes 65 + 10 = 75. With due 60 it is 70, still ahead, and is kept.
                        auto next = it->second.due + it->second.period;
                        it->second.due =
                            next <= clock.now() ? clock.now() + it->second.period : next;
                    }
                    ++it;
                }
                ASSERT_EQ(timers.runDue(), expect) << "step " << step;
            }
            // Compared after every step, starts and cancels included; an empty model must match a
            // missing deadline.
            std::optional<Clock::Duration> earliest;
            for (auto& [id, m] : model) {
                if (!earliest || m.due < *earliest) earliest = m.due;
            }
            ASSERT_EQ(timers.nextDeadline(), earliest) << "step " << step;
        }
    }
}

TEST(FrameScheduler, DrawsOnlyWhatWasAskedForAndWhenItIsDue) {
    using K = FrameKind;
    FrameScheduler idle;
    EXPECT_EQ(idle.take(milliseconds(0)), std::nullopt);
    EXPECT_FALSE(idle.immediate());

    FrameScheduler f;
    f.requestRepaint();
    f.requestRebuild();
    EXPECT_TRUE(f.immediate());
    EXPECT_EQ(f.take(milliseconds(0)), K::rebuild);  // covers the repaint too
    EXPECT_EQ(f.take(milliseconds(0)), std::nullopt);

    f.requestAt(milliseconds(500), K::repaint);
    f.requestAt(milliseconds(600), K::rebuild);
    f.requestAt(milliseconds(700), K::rebuild);  // the earlier one wins
    EXPECT_FALSE(f.immediate());
    EXPECT_EQ(f.deadline(), milliseconds(500));
    EXPECT_EQ(f.take(milliseconds(499)), std::nullopt);
    f.requestRepaint();  // an unrelated frame leaves the timed ones pending
    EXPECT_EQ(f.take(milliseconds(499)), K::repaint);
    EXPECT_EQ(f.take(milliseconds(500)), K::repaint);
    EXPECT_EQ(f.deadline(), milliseconds(600));
    // The rebuild asked for at 600 is overdue and is taken. No deadline remains, so the request
    // for 700 was not kept as a second one.
    EXPECT_EQ(f.take(milliseconds(650)), K::rebuild);
    EXPECT_EQ(f.deadline(), std::nullopt);

    // Only a request that changes what a sleeping loop waits for wakes it.
    FrameScheduler w;
    EXPECT_TRUE(w.requestAt(milliseconds(100), K::rebuild));
    // The loop already wakes at 100, so neither 150 nor a repaint at 120 changes its sleep; 90
    // does.
    EXPECT_FALSE(w.requestAt(milliseconds(150), K::rebuild));
    EXPECT_FALSE(w.requestAt(milliseconds(120), K::repaint));
    EXPECT_TRUE(w.requestAt(milliseconds(90), K::repaint));
    EXPECT_TRUE(w.requestRepaint());
    // A frame is already wanted at once, so no further wake is needed, yet the request still
    // raises that frame from repaint to rebuild.
    EXPECT_FALSE(w.requestRebuild());
    EXPECT_EQ(w.take(milliseconds(0)), K::rebuild);
    // take used up the immediate request, so a new one counts as a change again.
    EXPECT_TRUE(w.requestRepaint());

    // A due rebuild also settles a due timed repaint, not a later one.
    f.requestAt(milliseconds(800), K::repaint);
    f.requestAt(milliseconds(900), K::repaint);
    f.requestRebuild();
    EXPECT_EQ(f.take(milliseconds(700)), K::rebuild);
    // Neither repaint was due at 700, and the earlier of the two times is the one that stands.
    EXPECT_EQ(f.deadline(), milliseconds(800));
}

}  // namespace
}  // namespace tolva::platform::shell
