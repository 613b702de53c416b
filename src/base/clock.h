#pragma once

#include <chrono>

namespace tolva {

// A monotonic clock, injected wherever behaviour depends on elapsed time
// (undo merging, time budgets, animations) so that tests need not sleep.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;

    virtual ~Clock() = default;
    // Time since an arbitrary fixed origin; never goes backwards.
    virtual Duration now() const = 0;

    // The process-wide steady clock.
    static const Clock& system();
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    Duration now() const override { return now_; }
    void advance(Duration d) { now_ += d; }
    void set(Duration t) { now_ = t; }

private:
    Duration now_{0};
};

}  // namespace tolva
