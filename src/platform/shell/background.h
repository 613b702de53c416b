#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/cancel.h"
#include "platform/shell/post_queue.h"

// Blocking work leaves the UI thread one way: `background` runs a step on a
// thread of its own and hands the continuation it returns back to the UI
// thread. Steps work on values captured when they started and never touch
// the model; late results are dropped by their owners (`Generation`,
// `JobSlot`), not here.
namespace tolva::platform::shell {

class Window;

// Runs on the UI thread after its step.
using Continuation = std::move_only_function<void()>;
// Runs off the UI thread; returns what to do on it (may be empty).
using Step = std::move_only_function<Continuation()>;

// Where continuations go: a window's UI thread (dropped once the window has
// closed; the window repaints after each), or nowhere when there is no window
// yet, in which case background work runs on the caller.
class Poster {
public:
    // No window (start-up, session restore).
    Poster() = default;
    explicit Poster(const Window& window);
    Poster(std::shared_ptr<PostQueue> queue, WindowId window);

    bool hasWindow() const { return queue_ != nullptr; }
    // Any thread: queues `task` for the window's UI thread.
    void post(Task task) const;

private:
    std::shared_ptr<PostQueue> queue_;
    WindowId window_ = 0;
};

// With a window: returns at once; `step` runs on a new thread of
// `programThreads` (one per call, no queue, no limit) and its continuation is
// posted. Without one: runs the
// step and then the continuation on the caller before returning.
void background(const Poster& poster, Step step);

// Numbers runs of one kind, so a continuation can tell it is no longer the
// latest. UI thread only.
class Generation {
public:
    // Starts a new run and returns its number.
    uint64_t next() { return ++value_; }
    // Whether `run` is the latest run.
    bool isCurrent(uint64_t run) const { return run == value_; }

private:
    uint64_t value_ = 0;
};

// One cancellable run at a time; idle when made. UI thread only.
class JobSlot {
public:
    // Cancels the previous run and returns the token of a new one, which also
    // ends when the program does (`programThreads`).
    CancelToken start();
    // False when `token` has ended (its result is stale: drop it), changing
    // nothing; else releases the run, leaving the slot idle, and returns true.
    bool finish(const CancelToken& token);
    // Whether a run is under way.
    bool running() const { return source_.has_value(); }
    // Cancels the run under way, if any, leaving the slot idle.
    void stop();

private:
    std::optional<CancelSource> source_;
};

}  // namespace tolva::platform::shell
