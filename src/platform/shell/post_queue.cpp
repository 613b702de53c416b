/*
 * Passes closures from posting threads to the UI thread, with one mutex over the queue, the set of
 * open windows and two flags. A post is queued if its window is open, and rings the wake if none
 * is pending. drain takes the whole queue, clears that flag and runs the closures with the mutex
 * released, so they may call back into the queue.
 */
#include "platform/shell/post_queue.h"

#include <utility>

namespace tolva::platform::shell {

PostQueue::PostQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

void PostQueue::post(WindowId window, Task task) {
    bool wake = false;
    {
        std::lock_guard lock(mu_);
        // Window 0, the main loop, needs no entry in `open_`; any other window must have been
        // reported open first.
        if (shutDown_ || (window != 0 && !open_.contains(window))) return;
        items_.push_back({window, std::move(task)});
        wake = !wakePending_;
        wakePending_ = true;
    }
    // Called after the lock is released, so a wake that uses the queue itself does not deadlock.
    if (wake && wake_) wake_();
}

void PostQueue::windowOpened(WindowId window) {
    std::lock_guard lock(mu_);
    open_.insert(window);
}

void PostQueue::windowClosed(WindowId window) {
    std::deque<Item> dropped;
    {
        std::lock_guard lock(mu_);
        open_.erase(window);
        // `wakePending_` stays set even if this empties the queue; only drain clears it.
        for (auto it = items_.begin(); it != items_.end();) {
            if (it->window == window) {
                dropped.push_back(std::move(*it));
                it = items_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // `dropped` is destroyed here, outside the lock: a closure's captures may
    // post again from their destructors.
}

bool PostQueue::isOpen(WindowId window) const {
    std::lock_guard lock(mu_);
    return window == 0 || open_.contains(window);
}

void PostQueue::shutDown() {
    // Declared before the lock, so it is destroyed after the unlock; a captured object's
    // destructor may then post, and finds `shutDown_` set.
    std::deque<Item> dropped;
    std::lock_guard lock(mu_);
    shutDown_ = true;
    dropped.swap(items_);
}

int PostQueue::drain(const std::function<void(WindowId)>& updated) {
    std::deque<Item> batch;
    {
        std::lock_guard lock(mu_);
        // Swapping bounds this drain: whatever its closures post lands in the emptied queue and
        // rings the wake anew.
        batch.swap(items_);
        wakePending_ = false;
    }
    int ran = 0;
    for (auto& item : batch) {
        // A closure earlier in this batch may have closed the window.
        if (item.window != 0 && !isOpen(item.window)) continue;
        item.task();
        ran++;
        if (item.window != 0 && updated) updated(item.window);
    }
    return ran;
}

}  // namespace tolva::platform::shell
