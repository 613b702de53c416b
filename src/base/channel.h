#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "base/cancel.h"

// A bounded queue between threads whose waits end when a token ends, so a
// cancelled producer or consumer never stays blocked on a full or empty queue.
namespace tolva {

template <class T>
class Channel {
public:
    // At most `capacity` (at least 1) items; every wait also watches `token`.
    Channel(std::size_t capacity, const CancelToken& token)
        : capacity_(capacity < 1 ? 1 : capacity), token_(token) {
        wake_ = token_.onCancel([this] {
            std::lock_guard lock(mu_);
            ended_ = true;
            cv_.notify_all();
        });
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Waits for room; false when the token ended or the channel was closed.
    bool push(T item) {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return ended_ || closed_ || items_.size() < capacity_; });
        if (ended_ || closed_) return false;
        items_.push_back(std::move(item));
        cv_.notify_all();
        return true;
    }

    // Waits for an item; none when the token ended, or the channel is closed
    // and empty.
    std::optional<T> pop() {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return ended_ || closed_ || !items_.empty(); });
        if (ended_ || items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        cv_.notify_all();
        return item;
    }

    // No more pushes; what is queued can still be taken.
    void close() {
        std::lock_guard lock(mu_);
        closed_ = true;
        cv_.notify_all();
    }

private:
    std::size_t capacity_;
    CancelToken token_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<T> items_;
    bool closed_ = false;
    bool ended_ = false;
    // Last, so it is released first: the wake-up touches the members above.
    CancelRegistration wake_;
};

}  // namespace tolva
