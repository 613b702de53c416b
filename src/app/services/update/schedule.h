#pragma once

#include <chrono>
#include <optional>

#include "app/services/update/rfc3339.h"

namespace tolva::app::update {

using std::chrono::seconds;

// The first automatic check runs this long after start.
inline constexpr seconds kFirstCheckDelay{10};
// No automatic check follows another sooner than this.
inline constexpr seconds kShortestWait{10};
// A failed check is tried again after at most this long.
inline constexpr seconds kRetryAfterFailure{3600};

// The wait from `now` until the next automatic check: the later of the last
// successful check (or now, when that lies in the future) plus `interval`,
// and the last failure plus the smaller of `interval` and an hour; never
// below 10 s. No successful check counts as one long ago.
seconds nextCheckWait(WallTime now, std::optional<WallTime> lastCheck,
                      std::optional<WallTime> lastFailure, seconds interval);

}  // namespace tolva::app::update
