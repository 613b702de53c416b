#pragma once

#include <mutex>
#include <optional>

#include "base/clock.h"

namespace tolva::platform::shell {

// What a frame does: draw again from the last element tree, or build a new
// tree first (which also draws).
enum class FrameKind { repaint, rebuild };

// Decides when a window draws. An idle window draws nothing: a frame happens
// only when something asked for one. Requests may come from any thread.
class FrameScheduler {
public:
    // A frame at the next turn of the loop. Returns whether this made a frame
    // due at once that was not before (whether a sleeping loop must wake).
    bool request(FrameKind kind);
    bool requestRebuild() { return request(FrameKind::rebuild); }
    bool requestRepaint() { return request(FrameKind::repaint); }
    // A frame once the clock reaches `when` (an earlier request of the same
    // kind wins; a frame drawn meanwhile does not cancel it). Returns whether
    // the earliest deadline moved earlier.
    bool requestAt(Clock::Duration when, FrameKind kind);

    // The frame to draw at `now`, if any, clearing the requests it satisfies:
    // a rebuild satisfies every repaint request that is due.
    std::optional<FrameKind> take(Clock::Duration now);
    // The earliest timed request, for the loop's sleep.
    std::optional<Clock::Duration> deadline() const;
    // Whether a frame is due at once (the loop must not sleep).
    bool immediate() const;

private:
    mutable std::mutex mu_;
    bool now_[2] = {false, false};
    std::optional<Clock::Duration> at_[2];
};

}  // namespace tolva::platform::shell
