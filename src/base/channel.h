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
            notFull_.notify_all();
            notEmpty_.notify_all();
        });
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Waits for room; false when the token ended or the channel was closed.
    bool push(T item) {
        std::unique_lock lock(mu_);
        notFull_.wait(lock, [&] { return ended_ || closed_ || items_.size() < capacity_; });
        if (ended_ || closed_) return false;
        items_.push_back(std::move(item));
        lock.unlock();
        // One waiter per item: waking every worker for each file costs more
        // than the search of a small file.
        notEmpty_.notify_one();
        return true;
    }

    // Waits for an item; none when the token ended, or the channel is closed
    // and empty.
    std::optional<T> pop() {
        std::unique_lock lock(mu_);
        notEmpty_.wait(lock, [&] { return ended_ || closed_ || !items_.empty(); });
        if (ended_ || items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        lock.unlock();
        notFull_.notify_one();
        return item;
    }

    // No more pushes; what is queued can still be taken.
    void close() {
        std::lock_guard lock(mu_);
        closed_ = true;
        notFull_.notify_all();
        notEmpty_.notify_all();
    }

private:
    std::size_t capacity_;
    CancelToken token_;
    std::mutex mu_;
    std::condition_variable notFull_;
    std::condition_variable notEmpty_;
    std::deque<T> items_;
    bool closed_ = false;
    bool ended_ = false;
    // Last, so it is released first: the wake-up touches the members above.
    CancelRegistration wake_;
};

}  // namespace tolva
