/*
 * Tests cancellation tokens: ending by hand, by deadline and through a parent, and registrations
 * dropped before or during their wake-up. Wake-ups run on the thread that ends the token, so after
 * a direct cancel() a plain counter can be checked at once. The deadline test is woken from the
 * timer's thread instead and waits through Flag.
 */
#include "base/cancel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace tolva {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until a wake-up has run, from whatever thread ran it.
class Flag {
public:
    void set() {
        std::lock_guard lock(mu_);
        // Changed under the lock, so a waiter cannot miss the notification between testing the
        // flag and going to sleep.
        set_ = true;
        cv_.notify_all();
    }
    bool waitFor(std::chrono::milliseconds limit) {
        std::unique_lock lock(mu_);
        // The predicate is tested before sleeping, so a set() that came earlier still counts.
        // False means the limit passed.
        return cv_.wait_for(lock, limit, [&] { return set_; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool set_ = false;
};

TEST(CancelTest, NeverEnds) {
    CancelToken never = CancelToken::never();
    bool woken = false;
    // A token without state returns an empty registration and drops the callback without calling
    // it.
    auto registration = never.onCancel([&] { woken = true; });
    EXPECT_FALSE(never.canEnd());
    EXPECT_FALSE(never.ended());
    EXPECT_FALSE(never.deadline());
    EXPECT_FALSE(woken);
}

TEST(CancelTest, CancelEndsOnceAndWakesOnce) {
    CancelSource source;
    CancelToken token = source.token();
    int woken = 0;
    auto registration = token.onCancel([&] { ++woken; });
    EXPECT_TRUE(token.canEnd());
    EXPECT_FALSE(token.ended());
    source.cancel();
    // The second call finds a reason already recorded and returns before touching the wake-ups.
    source.cancel();
    EXPECT_EQ(token.reason(), CancelReason::cancelled);
    EXPECT_EQ(token.error().message, "cancelled");
    EXPECT_EQ(woken, 1);

    int late = 0;
    auto after = token.onCancel([&] { ++late; });
    EXPECT_EQ(late, 1) << "an ended token wakes a new registration at once";
}

TEST(CancelTest, DroppedRegistrationIsNotCalled) {
    CancelSource source;
    int woken = 0;
    {
        auto registration = source.token().onCancel([&] { ++woken; });
    }
    auto moved = source.token().onCancel([&] { ++woken; });
    // The move hands the registration's id to `target`; assigning an empty registration then
    // unregisters it. With the block above, this covers dropping by scope and by assignment.
    CancelRegistration target = std::move(moved);
    target = CancelRegistration();
    source.cancel();
    EXPECT_EQ(woken, 0);
}

TEST(CancelTest, DerivedTokensFollowTheirParent) {
    CancelSource root;
    CancelSource child(root.token());
    CancelSource grandchild(child.token());
    CancelSource sibling(root.token());
    int woken = 0;
    auto registration = grandchild.token().onCancel([&] { ++woken; });

    sibling.cancel();
    EXPECT_FALSE(root.token().ended()) << "a child never ends its parent";
    EXPECT_FALSE(grandchild.token().ended());

    // The cancellation travels through the wake-up that each derived source registered with its
    // parent: root ends child, and child ends grandchild, passing the reason along.
    root.cancel();
    EXPECT_EQ(child.token().reason(), CancelReason::cancelled);
    EXPECT_EQ(grandchild.token().reason(), CancelReason::cancelled);
    EXPECT_EQ(woken, 1);

    // Registering with an ended parent calls the wake-up at once, so this source has ended before
    // its constructor returns.
    CancelSource late(root.token());
    EXPECT_TRUE(late.token().ended()) << "derived from an ended token";
}

TEST(CancelTest, DeadlineEndsTheTokenAndWakesItsWaiters) {
    auto source = CancelSource::withTimeout(CancelToken::never(), 50ms);
    // The child takes over the deadline and also links to its parent, so either the timer or the
    // parent may end it first; the reason is the same both ways.
    CancelSource child(source.token());
    Flag woken;
    auto registration = child.token().onCancel([&] { woken.set(); });
    EXPECT_EQ(child.token().deadline(), source.token().deadline()) << "inherited";
    EXPECT_FALSE(child.token().ended());
    // The 10 s is only an upper bound for slow machines; the wait returns as soon as the flag is
    // set.
    ASSERT_TRUE(woken.waitFor(10s));
    EXPECT_EQ(source.token().reason(), CancelReason::deadline);
    EXPECT_EQ(child.token().reason(), CancelReason::deadline);
    EXPECT_EQ(child.token().error().message, "deadline exceeded");
}

TEST(CancelTest, EarliestDeadlineWins) {
    auto now = CancelClock::now();
    CancelSource outer(CancelToken::never(), now + 1h);
    CancelSource later(outer.token(), now + 2h);
    CancelSource sooner(outer.token(), now + 1min);
    // The earlier of the own and the inherited deadline is kept: 2 h under a parent of 1 h gives 1
    // h, while 1 min stays 1 min.
    EXPECT_EQ(later.token().deadline(), now + 1h);
    EXPECT_EQ(sooner.token().deadline(), now + 1min);
    // reason() compares the deadline with the clock itself, so a past deadline shows without
    // waiting for the timer's thread.
    CancelSource past(outer.token(), now - 1s);
    EXPECT_EQ(past.token().reason(), CancelReason::deadline);
    sooner.cancel();
    EXPECT_EQ(sooner.token().reason(), CancelReason::cancelled) << "the first reason stays";
}

// A registration destroyed while its wake-up runs on another thread waits
// for it, so the wake-up may use what the registering code owns.
TEST(CancelTest, DroppingARegistrationWaitsForItsRunningWakeUp) {
    CancelSource source;
    std::promise<void> started;
    std::atomic<bool> finished = false;
    auto registration = source.token().onCancel([&] {
        started.set_value();
        // Holds the wake-up open, so that a drop that did not wait would find `finished` still
        // false.
        std::this_thread::sleep_for(100ms);
        finished = true;
    });
    std::thread canceller([&] { source.cancel(); });
    // The drop must come after the wake-up has started; earlier, it would just remove the entry
    // and nothing would be waited for.
    started.get_future().wait();
    registration = CancelRegistration();
    EXPECT_TRUE(finished);
    canceller.join();
}

TEST(CancelTest, AWakeUpMayDropItsOwnRegistration) {
    CancelSource source;
    CancelRegistration registration;
    bool woken = false;
    registration = source.token().onCancel([&] {
        woken = true;
        // Unregistering sees that this thread is the one running the wake-up and returns; waiting
        // for the call to finish here would deadlock.
        registration = CancelRegistration();
    });
    source.cancel();
    EXPECT_TRUE(woken);
}

}  // namespace
}  // namespace tolva
