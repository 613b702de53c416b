/*
 * Checks that both forms of decodeImageInBackground work away from the calling thread and return
 * results and errors through post. Queue plays the receiving side: workers push closures through
 * poster, and the test thread runs them with runOne, which also reports who posted. The callbacks
 * write to locals of the test without a lock, which works because they run only inside runOne.
 */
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
    // The closure keeps a pointer to this queue, so a test must drain every post before the queue
    // goes out of scope.
    PostTo poster() {
        return [this](std::move_only_function<void()> task) {
            std::lock_guard lock(mu_);
            tasks_.push_back({std::this_thread::get_id(), std::move(task)});
            // Notifying under the lock means the worker is done with cv_ before runOne can take
            // the task.
            cv_.notify_all();
        };
    }
    // Waits for one closure and runs it here; returns the posting thread.
    std::thread::id runOne() {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return !tasks_.empty(); });
        auto [from, task] = std::move(tasks_.front());
        tasks_.pop_front();
        // Released before the task runs, so that the task or another worker can post without
        // blocking.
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
    // The two decodes may finish in either order, so the results are looked at only after both
    // closures ran.
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(queue.runOne(), std::this_thread::get_id());
    ASSERT_TRUE(good && bad);
    ASSERT_TRUE(*good) << good->error().message;
    EXPECT_EQ((*good)->width, 3);
    EXPECT_EQ((*good)->rgba, source.rgba);
    EXPECT_FALSE(*bad);
}

TEST(DecodeInBackground, ReadsOnItsThreadAndShrinksKeepingTheOriginalSize) {
    Image source{20, 10, std::vector<std::uint8_t>(20 * 10 * 4, 90)};
    const std::vector<std::uint8_t> png = encodePng(source);
    Queue queue;
    std::thread::id readOn;
    std::optional<Result<ShownImage>> shrunk, kept, unread;
    auto reader = [&] {
        return [&readOn, png]() -> Result<std::string> {
            readOn = std::this_thread::get_id();
            return std::string(png.begin(), png.end());
        };
    };
    decodeImageInBackground(reader(), 8, queue.poster(),
                            [&](Result<ShownImage> r) { shrunk = std::move(r); });
    // Drained before the next decode starts: the queue's lock makes the worker's write to readOn
    // visible here, and the next reader writes it again.
    queue.runOne();
    EXPECT_NE(readOn, std::this_thread::get_id());
    // A side equal to the limit fits, so the 20 × 10 image comes back unshrunk.
    decodeImageInBackground(reader(), 20, queue.poster(),
                            [&](Result<ShownImage> r) { kept = std::move(r); });
    decodeImageInBackground([]() -> Result<std::string> { return fail("cannot read x.png"); }, 8,
                            queue.poster(), [&](Result<ShownImage> r) { unread = std::move(r); });
    queue.runOne();
    queue.runOne();
    ASSERT_TRUE(shrunk && kept && unread);
    ASSERT_TRUE(*shrunk) << shrunk->error().message;
    EXPECT_EQ((*shrunk)->image.width, 8);
    EXPECT_EQ((*shrunk)->image.height, 4);
    EXPECT_EQ((*shrunk)->original.width, 20);
    EXPECT_EQ((*shrunk)->original.height, 10);
    ASSERT_TRUE(*kept);
    EXPECT_EQ((*kept)->image.rgba, source.rgba);
    ASSERT_FALSE(*unread);
    EXPECT_EQ(unread->error().message, "cannot read x.png");
}

}  // namespace
}  // namespace tolva::platform::gfx
