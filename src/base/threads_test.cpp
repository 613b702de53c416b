/*
 * Runs `ThreadGroup` with real threads and checks what holds once `join` has returned: the tasks
 * have run, their captures are gone, and waits tied to the group's token have woken. Atomics carry
 * the results between threads.
 */
#include "base/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tolva {
namespace {

// Counts the captures still alive: a join that returns with one left would
// let a task's captures outlive what they point at.
struct Capture {
    explicit Capture(std::atomic<int>& alive) : alive(alive) { ++alive; }
    Capture(const Capture& other) : alive(other.alive) { ++alive; }
    ~Capture() { --alive; }
    std::atomic<int>& alive;
};

TEST(ThreadGroupTest, JoinWaitsForEveryTaskAndItsCaptures) {
    std::atomic<int> alive = 0;
    std::atomic<int> ran = 0;
    {
        ThreadGroup group;
        std::mutex gate;
        // Holds the eight tasks back until just before `join`, so that it is likely to begin with
        // work still pending.
        std::unique_lock held(gate);
        for (int i = 0; i < 8; i++) {
            group.start([&, c = Capture(alive)] {
                std::lock_guard wait(gate);
                ++ran;
            });
        }
        // A task that starts another as the join begins: both are waited for.
        group.start([&, c = Capture(alive)] {
            while (!group.ending().ended())
                std::this_thread::yield();
            // Started before this task returns, so `join` sees one of the two running throughout.
            // With the eight above, that makes 8 + 1 + 1 = 10 runs.
            group.start([&, c = Capture(alive)] { ++ran; });
            ++ran;
        });
        held.unlock();
        group.join();
        EXPECT_EQ(ran, 10);
        EXPECT_EQ(alive, 0);
    }
    EXPECT_EQ(alive, 0);
}

TEST(ThreadGroupTest, JoinEndsTheWaitsOfItsToken) {
    ThreadGroup group;
    std::atomic<bool> woke = false;
    group.start([&] {
        std::mutex mu;
        std::condition_variable cv;
        bool ended = false;
        // Registered before this thread locks `mu`, because the callback takes `mu` itself.
        auto wake = group.ending().onCancel([&] {
            std::lock_guard lock(mu);
            ended = true;
            cv.notify_all();
        });
        std::unique_lock lock(mu);
        // The predicate covers a callback that ran before the wait began, whose notification would
        // otherwise be missed.
        cv.wait(lock, [&] { return ended; });
        woke = true;
    });
    EXPECT_FALSE(group.ending().ended());
    group.join();
    EXPECT_TRUE(woke);
    EXPECT_TRUE(group.ending().ended());
}

TEST(ThreadGroupTest, ReturnedThreadsAreJoinedAsNewOnesStart) {
    ThreadGroup group;
    std::atomic<int> ran = 0;
    // With this many short tasks, later `start` calls can find handles in `done_` and join them;
    // the final `join` takes the rest.
    for (int i = 0; i < 200; i++)
        group.start([&] { ++ran; });
    group.join();
    EXPECT_EQ(ran, 200);
}

}  // namespace
}  // namespace tolva
