/*
 * Tests the helpers that move work off a thread and bring its result back: a step returns a
 * continuation, and a PostQueue runs that continuation on the thread that drains it. Loop plays
 * the run loop: the queue's wake-up sets a flag under a mutex, and drainOnce waits for the flag,
 * then drains on the calling thread. Tests that post for a window open it on the queue first. The
 * Generation and JobSlot tests use no other thread.
 */
#include "platform/shell/background.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/ui_thread.h"

namespace tolva::platform::shell {
namespace {

using namespace std::chrono_literals;

// A real post queue whose wake-up the test can wait for, as the run loop does.
class Loop {
public:
    Loop()
        : queue(std::make_shared<PostQueue>([this] {
              std::lock_guard lock(mu);
              woken = true;
              cv.notify_all();
          })) {}

    // Waits until something was posted, then runs it here.
    bool drainOnce(std::vector<WindowId>* updated) {
        {
            std::unique_lock lock(mu);
            if (!cv.wait_for(lock, 10s, [&] { return woken; })) return false;
            // Cleared before the drain, so a post that arrives while draining sets it again and
            // the next drainOnce does not miss it.
            woken = false;
        }
        // Runs with mu released: a continuation that posts would call the wake-up, which locks mu
        // on this same thread.
        queue->drain([&](WindowId id) { updated->push_back(id); });
        return true;
    }

    std::mutex mu;
    std::condition_variable cv;
    bool woken = false;
    // Declared last, so mu, cv and woken already exist when the queue receives a callback that
    // uses them.
    std::shared_ptr<PostQueue> queue;
};

TEST(BackgroundTest, WithoutAWindowStepAndContinuationRunBeforeReturning) {
    markUiThread();
    std::vector<std::string> log;
    background(Poster(), [&]() -> Continuation {
        log.push_back(mayBlockHere() ? "step may block" : "step must not block");
        return [&] { log.push_back("continuation"); };
    });
    // Nothing waits here, so both entries must have been written by the time background returned.
    EXPECT_EQ(log, (std::vector<std::string>{"step may block", "continuation"}));
    background(Poster(), [] { return Continuation(); });  // no continuation
}

TEST(BackgroundTest, ContinuationRunsOnTheLoopAndMarksTheWindow) {
    Loop loop;
    loop.queue->windowOpened(3);
    const auto loopThread = std::this_thread::get_id();
    std::thread::id stepThread, continuationThread;
    background(Poster(loop.queue, 3), [&]() -> Continuation {
        stepThread = std::this_thread::get_id();
        return [&] { continuationThread = std::this_thread::get_id(); };
    });
    std::vector<WindowId> updated;
    ASSERT_TRUE(loop.drainOnce(&updated));
    EXPECT_NE(stepThread, loopThread);
    EXPECT_EQ(continuationThread, loopThread);
    EXPECT_EQ(updated, std::vector<WindowId>{3});
}

TEST(BackgroundTest, AClosedWindowsContinuationIsDropped) {
    Loop loop;
    loop.queue->windowOpened(3);
    std::mutex mu;
    std::condition_variable cv;
    bool closed = false, destroyed = false, ran = false;
    // Set when the continuation is destroyed, run or not.
    auto guard = std::shared_ptr<void>(nullptr, [&](void*) {
        // A shared_ptr given a deleter runs it even for a null pointer, so this fires once, when
        // the last owner goes.
        std::lock_guard lock(mu);
        destroyed = true;
        cv.notify_all();
    });
    background(Poster(loop.queue, 3), [&, guard = std::move(guard)]() mutable -> Continuation {
        std::unique_lock lock(mu);
        // Holds the step back until the window is closed, so its continuation cannot be posted
        // while window 3 is open.
        cv.wait(lock, [&] { return closed; });
        return [&, guard = std::move(guard)] { ran = true; };
    });
    {
        std::lock_guard lock(mu);
        loop.queue->windowClosed(3);
        closed = true;
        cv.notify_all();
    }
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return destroyed; }));
    lock.unlock();
    EXPECT_EQ(loop.queue->drain(), 0);
    EXPECT_FALSE(ran);
}

TEST(BackgroundTest, GenerationKnowsTheLatestRun) {
    Generation g;
    uint64_t first = g.next();
    EXPECT_TRUE(g.isCurrent(first));
    uint64_t second = g.next();
    EXPECT_FALSE(g.isCurrent(first));
    EXPECT_TRUE(g.isCurrent(second));
}

TEST(BackgroundTest, JobSlotKeepsOneRun) {
    JobSlot job;
    EXPECT_FALSE(job.running());
    CancelToken first = job.start();
    CancelToken second = job.start();
    // Both runs began without a finish between them; the second start alone ended the first token.
    EXPECT_TRUE(first.ended()) << "a new run cancels the previous one";
    EXPECT_FALSE(job.finish(first)) << "stale";
    EXPECT_TRUE(job.running()) << "a stale finish changes nothing";
    EXPECT_TRUE(job.finish(second));
    EXPECT_FALSE(job.running());
    EXPECT_TRUE(second.ended()) << "finishing releases the token";

    CancelToken third = job.start();
    job.stop();
    EXPECT_TRUE(third.ended());
    EXPECT_FALSE(job.running());
    EXPECT_FALSE(job.finish(third));
    job.stop();  // idle: nothing to do
}

}  // namespace
}  // namespace tolva::platform::shell
