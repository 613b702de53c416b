/*
 * Computes the wait before the next automatic check purely from its arguments.
 */
#include "app/services/update/schedule.h"

#include <algorithm>

namespace tolva::app::update {

seconds nextCheckWait(WallTime now, std::optional<WallTime> lastCheck,
                      std::optional<WallTime> lastFailure, seconds interval) {
    std::optional<WallTime> due;
    // If the clock was set back, a check recorded 5 h ahead counts as now, so the wait stays one
    // interval.
    if (lastCheck) due = std::min(*lastCheck, now) + interval;
    if (lastFailure) {
        const WallTime retry = *lastFailure + std::min(interval, kRetryAfterFailure);
        due = due ? std::max(*due, retry) : retry;
    }
    if (!due) return kShortestWait;
    return std::max(kShortestWait, *due - now);
}

}  // namespace tolva::app::update
