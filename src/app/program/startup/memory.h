#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/clock.h"

// Giving memory back to the system after large documents go away: the
// tick's reclamation, the one-second release timer and the release of
// closed documents. The heap is only trimmed after a large document shrank
// or went, after a huge copy was dropped, or when much free heap piled up
// while idle; never twice within a second.
namespace tolva::app {

struct Doc;
struct Tolva;

// A document of more than this is large (16 MiB).
inline constexpr int64_t kLargeDocBytes = int64_t(16) << 20;
// A large document that shrank by this much since its peak is reclaimed.
inline constexpr int64_t kLargeShrinkBytes = int64_t(8) << 20;
// An editor clipboard record holding more than this is emptied.
inline constexpr int64_t kLargeClipboardBytes = int64_t(16) << 20;
// Idle releases: this much free heap, this long after the last release.
inline constexpr uint64_t kIdleReleaseBytes = uint64_t(64) << 20;
inline constexpr Clock::Duration kIdleReleaseInterval = std::chrono::seconds(15);
// A release runs this long after it was asked for.
inline constexpr Clock::Duration kReleaseDelay = std::chrono::seconds(1);

// The platform side of releasing memory; replaceable for tests.
struct MemorySlots {
    // Free heap bytes not yet returned to the system.
    std::function<uint64_t()> heapMetric;
    // Returns free heap memory to the system; runs off the UI thread.
    std::function<void()> returnMemory;
    // Runs `task` once after `delay` (the run loop's timers).
    std::function<void(Clock::Duration delay, std::function<void()> task)> after;
    // Starts `task` off the UI thread; by default a thread of its own.
    std::function<void(std::function<void()>)> newTask;
};

// The releaser of one process: the tick's reclamation state and the pending
// release timer.
class MemoryReleaser {
public:
    MemoryReleaser(const Clock& clock, MemorySlots slots);

    // Arranges one release a second from now unless one is pending. Any
    // thread.
    void scheduleRelease();
    // Schedules a release when any of `docs` is or was a large document.
    void release(const std::vector<std::shared_ptr<Doc>>& docs);
    // The tick's step, after the autosave (`autosaved`: it queued a write):
    // empties a huge editor clipboard record, follows every document's peak,
    // and releases when something large went or when idle free heap piled
    // up; never on a tick that writes the session.
    void reclaimMemory(Tolva& t, bool autosaved);

    bool pending() const;

private:
    const Clock& clock_;
    MemorySlots slots_;
    mutable std::mutex mu_;
    bool pending_ = false;
    bool needReclaim_ = false;
    // When the last release was decided; none yet.
    std::optional<Clock::Duration> lastReclaim_;
};

// The slots of this platform: the allocator's figure and trim, a thread per
// release; `after` is left for the caller (it needs the run loop).
MemorySlots platformMemorySlots();

}  // namespace tolva::app
