#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tolva::platform::ui {

namespace detail {

// What a window's invalidators reach: requests the window takes on its own
// thread, and the host's way to wake the loop that draws it.
class InvalidationTarget {
public:
    // Any thread.
    void request(bool rebuild);
    // UI thread: takes the requests made since the last take.
    bool takeRebuild() { return rebuild_.exchange(false); }
    bool takeRepaint() { return repaint_.exchange(false); }
    bool pending() const { return rebuild_.load() || repaint_.load(); }
    bool rebuildPending() const { return rebuild_.load(); }
    // UI thread: the host's wake-up, run on the requesting thread after each
    // request (none: requests wait for the next frame). Clearing it waits
    // for a wake-up in progress, so what it refers to may go after that.
    void setWake(std::function<void(bool rebuild)> wake);

private:
    std::atomic<bool> rebuild_{false};
    std::atomic<bool> repaint_{false};
    std::mutex mutex_;
    std::function<void(bool)> wake_;
};

}  // namespace detail

// A window's rebuild and repaint requests for code outside its build: the
// editor's services and background jobs keep one. Copyable and safe from any
// thread; it refers weakly to the window, so requests after the window has
// gone do nothing. A default one asks nothing of anyone.
class Invalidator {
public:
    Invalidator() = default;
    explicit Invalidator(std::weak_ptr<detail::InvalidationTarget> target)
        : target_(std::move(target)) {}

    // The window builds anew at its next frame.
    void rebuild() const { send(true); }
    // The window paints its last tree again at its next frame.
    void repaint() const { send(false); }
    // Whether the window is gone (or there never was one).
    bool expired() const { return target_.expired(); }

private:
    void send(bool rebuild) const;

    std::weak_ptr<detail::InvalidationTarget> target_;
};

}  // namespace tolva::platform::ui
