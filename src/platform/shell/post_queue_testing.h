#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/shell/post_queue.h"

namespace tolva::platform::shell::testing {

// A run loop's queue whose closures a test runs on its own thread. It waits
// for the queue's wake instead of polling, so a loaded machine only makes it
// slower, never wrong.
class WaitingQueue {
    // Declared first: the queue's wake holds it.
    struct Wake {
        std::mutex mu;
        std::condition_variable cv;
        bool rung = false;
        void ring() {
            {
                std::lock_guard lock(mu);
                rung = true;
            }
            cv.notify_all();
        }
        void take() {
            std::lock_guard lock(mu);
            rung = false;
        }
        bool wait(std::chrono::milliseconds limit) {
            std::unique_lock lock(mu);
            return cv.wait_for(lock, limit, [&] { return rung; });
        }
    };
    std::shared_ptr<Wake> wake_ = std::make_shared<Wake>();

public:
    WaitingQueue() : queue(std::make_shared<PostQueue>([w = wake_] { w->ring(); })) {}

    std::shared_ptr<PostQueue> queue;
    // How many closures `drainUntil` has run.
    int ran = 0;

    // Waits until something is queued or `limit` passes, running nothing.
    // Returns whether something was queued.
    bool waitPosted(std::chrono::milliseconds limit) { return wake_->wait(limit); }

    // Drains until `done` holds, waiting for each post, for at most `limit`.
    // Returns `done()`.
    bool drainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            wake_->take();
            const int now = queue->drain();
            ran += now;
            if (now == 0) wake_->wait(left);
        }
        return done();
    }
};

}  // namespace tolva::platform::shell::testing
