/*
 * Checks nextCheckWait against a fixed `now`, so the results do not depend on the real clock.
 */
#include "app/services/update/schedule.h"

#include <gtest/gtest.h>

namespace tolva::app::update {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

TEST(UpdateScheduleTest, NextCheckWaits) {
    const WallTime now = *parseRfc3339("2026-03-01T12:00:00Z");
    const seconds day = hours(24);
    struct Case {
        const char* what;
        std::optional<WallTime> lastCheck, lastFailure;
        seconds wait;
    };
    // With a one-day interval a failure is retried after an hour: one 59 min old leaves 1 min, one
    // a full hour old leaves nothing and falls back to the 10 s floor. When both times are set the
    // later due time wins, so a fresh check still gives a day despite a fresh failure.
    const Case cases[] = {
        {"never checked", std::nullopt, std::nullopt, seconds(10)},
        {"just checked", now, std::nullopt, day},
        {"checked 23 h ago", now - hours(23), std::nullopt, hours(1)},
        {"checked 2 days ago", now - hours(48), std::nullopt, seconds(10)},
        {"a check in the future", now + hours(5), std::nullopt, day},
        {"failed just now, never checked", std::nullopt, now, hours(1)},
        {"failed 59 min ago", std::nullopt, now - minutes(59), minutes(1)},
        {"failed 1 h ago", std::nullopt, now - hours(1), seconds(10)},
        {"failed just now, checked 2 days ago", now - hours(48), now, hours(1)},
        {"failed just now, checked just now", now, now, day},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextCheckWait(now, c.lastCheck, c.lastFailure, day), c.wait) << c.what;
    // A short interval also shortens the wait after a failure.
    EXPECT_EQ(nextCheckWait(now, std::nullopt, now, minutes(5)), minutes(5));
    // An interval below the floor is raised to it: 3 s becomes 10 s.
    EXPECT_EQ(nextCheckWait(now, now, std::nullopt, seconds(3)), seconds(10));
}

}  // namespace
}  // namespace tolva::app::update
