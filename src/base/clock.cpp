/*
 * Backs the process-wide clock with std::chrono::steady_clock through one shared instance, built
 * on the first call, which C++ makes thread-safe.
 */
#include "base/clock.h"

namespace tolva {
namespace {

class SteadyClock final : public Clock {
public:
    Duration now() const override {
        return std::chrono::duration_cast<Duration>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

}  // namespace

const Clock& Clock::system() {
    static const SteadyClock clock;
    return clock;
}

}  // namespace tolva
