#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace tolva::platform::shell {

// Identifies a window for posting; 0 is the main loop itself.
using WindowId = std::uint32_t;

using Task = std::move_only_function<void()>;

// Closures handed to the UI thread from any thread, run in the order posted.
// A closure posted to a window runs only while that window is open; one posted
// to a window that has closed (or closes before it runs) is dropped.
class PostQueue {
public:
    // `wake` is called (from the posting thread) when the queue turns non-empty,
    // so a sleeping loop wakes; later posts before the next drain do not call it.
    explicit PostQueue(std::function<void()> wake);

    void post(Task task) { post(0, std::move(task)); }
    void post(WindowId window, Task task);

    // Window bookkeeping, on the UI thread.
    void windowOpened(WindowId window);
    void windowClosed(WindowId window);
    bool isOpen(WindowId window) const;

    // After this, every post is dropped (the loop has ended).
    void shutDown();

    // Runs the closures queued so far on the calling (UI) thread. Closures they
    // post run at the next drain. `updated` is called after each closure that
    // ran for a window. Returns how many ran.
    int drain(const std::function<void(WindowId)>& updated = {});

private:
    struct Item {
        WindowId window;
        Task task;
    };

    std::function<void()> wake_;
    mutable std::mutex mu_;
    std::deque<Item> items_;
    std::unordered_set<WindowId> open_;
    bool shutDown_ = false;
    bool wakePending_ = false;
};

}  // namespace tolva::platform::shell
