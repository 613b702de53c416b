#include "platform/gfx/image_decode_async.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tolva::platform::gfx {
namespace {

// A stand-in for the UI thread's queue: closures posted from any thread, run
// where the test drains them.
class Queue {
public:
    PostTo poster() {
        return [this](std::move_only_function<void()> task) {
            std::lock_guard lock(mu_);
            tasks_.push_back({std::this_thread::get_id(), std::move(task)});
            cv_.notify_all();
        };
    }
    // Waits for one closure and runs it here; returns the posting thread.
    std::thread::id runOne() {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return !tasks_.empty(); });
        auto [from, task] = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        return from;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::pair<std::thread::id, std::move_only_function<void()>>> tasks_;
};

TEST(DecodeInBackground, ResultsArePostedBackFromAnotherThread) {
    Image source{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 200)};
    Queue queue;
    std::optional<Result<Image>> good, bad;
    decodeImageInBackground(encodePng(source), queue.poster(),
                            [&](Result<Image> r) { good = std::move(r); });
    decodeImageInBackground({1, 2, 3}, queue.poster(),
                            [&](Result<Image> r) { bad = std::move(r); });
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(queue.runOne(), std::this_thread::get_id());
    ASSERT_TRUE(good && bad);
    ASSERT_TRUE(*good) << good->error().message;
    EXPECT_EQ((*good)->width, 3);
    EXPECT_EQ((*good)->rgba, source.rgba);
    EXPECT_FALSE(*bad);
}

}  // namespace
}  // namespace tolva::platform::gfx
