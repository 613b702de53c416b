#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tolva::app::update {

using WallTime = std::chrono::sys_seconds;

// Reads an RFC 3339 time such as "2026-03-01T12:30:00Z" or
// "2026-03-01T12:30:00.5+01:00" (fractions of a second are dropped); nothing
// when `text` has another form or names an impossible date or time.
std::optional<WallTime> parseRfc3339(std::string_view text);

// `time` in UTC as "2026-03-01T12:30:00Z".
std::string formatRfc3339(WallTime time);

}  // namespace tolva::app::update
