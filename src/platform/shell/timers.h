#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "base/clock.h"
#include "platform/shell/post_queue.h"

namespace tolva::platform::shell {

using TimerId = std::uint64_t;

// One-shot and periodic timers whose callbacks run on the UI thread, driven by
// the run loop: it sleeps until `nextDeadline` and then calls `runDue`. Timers
// may be started and cancelled from any thread.
class Timers {
public:
    // `wake` lets a sleeping loop notice a timer that is due earlier than the
    // deadline it sleeps towards.
    Timers(const Clock& clock, std::function<void()> wake);

    // Runs `task` once, `delay` from now.
    TimerId after(Clock::Duration delay, Task task);
    // Runs `task` every `period` (at least 1 ms) from now on. A loop that was
    // held up runs a late tick once rather than a burst of missed ones.
    TimerId every(Clock::Duration period, std::function<void()> task);
    // Stops a timer; an unknown or finished id is ignored.
    void cancel(TimerId id);

    // The clock time of the earliest pending timer.
    std::optional<Clock::Duration> nextDeadline() const;
    // Runs every timer that is due, in deadline order. Returns how many ran.
    int runDue();

private:
    struct Entry {
        Clock::Duration period{0};  // 0 for a one-shot timer
        std::shared_ptr<std::move_only_function<void()>> task;
    };
    using Key = std::pair<Clock::Duration, TimerId>;

    TimerId add(Clock::Duration due, Entry entry);

    const Clock& clock_;
    std::function<void()> wake_;
    mutable std::mutex mu_;
    TimerId next_ = 1;
    std::map<Key, Entry> byDeadline_;
    std::map<TimerId, Clock::Duration> deadlineOf_;
    std::set<TimerId> firing_;  // one-shot timers taken for the current run
};

}  // namespace tolva::platform::shell
