/*
 * Decides when free heap goes back to the system and puts the trim behind a timer. Closed
 * documents and the periodic tick both end in `scheduleRelease`, where a flag under the mutex
 * folds overlapping requests into one. The tick also keeps the document peaks that both paths
 * compare against.
 */
#include "app/program/startup/memory.h"

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "base/threads.h"
#include "editor/edit/clipboard.h"
#include "platform/sys/heap.h"

namespace tolva::app {

namespace {

int64_t lengthOf(Doc& d) {
    return d.state.Document ? d.state.Document->Len() : 0;
}

// The pieces repeat the text, so the text alone tells the size.
int64_t clipboardBytes() {
    return int64_t(editor::clipboard().text.size());
}

}  // namespace

MemoryReleaser::MemoryReleaser(const Clock& clock, MemorySlots slots)
    : clock_(clock), slots_(std::move(slots)) {
    if (!slots_.newTask)
        slots_.newTask = [](std::function<void()> f) { programThreads().start(std::move(f)); };
}

bool MemoryReleaser::pending() const {
    std::lock_guard lock(mu_);
    return pending_;
}

void MemoryReleaser::scheduleRelease() {
    {
        std::lock_guard lock(mu_);
        // Without an `after` slot the flag stays false, since no timer would ever clear it.
        if (pending_ || !slots_.after) return;
        pending_ = true;
    }
    slots_.after(kReleaseDelay, [this] {
        {
            // Cleared before the trim starts, so a request made while it runs arms a new timer.
            std::lock_guard lock(mu_);
            pending_ = false;
        }
        // Trimming a large heap takes a while: off the UI thread, outside
        // the lock.
        if (slots_.returnMemory) slots_.newTask(slots_.returnMemory);
    });
}

void MemoryReleaser::release(const std::vector<std::shared_ptr<Doc>>& docs) {
    for (const auto& d : docs) {
        if (d && (d->peak > kLargeDocBytes || lengthOf(*d) > kLargeDocBytes)) {
            scheduleRelease();
            return;
        }
    }
}

void MemoryReleaser::reclaimMemory(Tolva& t, bool autosaved) {
    if (clipboardBytes() > kLargeClipboardBytes) {
        editor::resetClipboard();
        needReclaim_ = true;
    }
    for (const auto& w : t.wins) {
        for (const auto& d : w->allDocs()) {
            const int64_t len = lengthOf(*d);
            if (len > d->peak) {
                // A peak of 40 MiB with 20 MiB left lost 20, so the peak drops to 20 and the loss
                // counts once. At 35 MiB the peak stays 40, so slow shrinking adds up and triggers
                // at 32.
                d->peak = len;
            } else if (d->peak > kLargeDocBytes && d->peak - len >= kLargeShrinkBytes) {
                d->peak = len;
                needReclaim_ = true;
            }
        }
    }
    // A tick that writes the session does not also trim; a due release waits
    // for the next one.
    if (autosaved) return;
    const auto now = clock_.now();
    // A large loss skips both the interval and the heap figure; it still restarts the interval.
    if (needReclaim_) {
        needReclaim_ = false;
    } else {
        if (lastReclaim_ && now - *lastReclaim_ < kIdleReleaseInterval) return;
        if (!slots_.heapMetric || slots_.heapMetric() < kIdleReleaseBytes) return;
    }
    lastReclaim_ = now;
    scheduleRelease();
}

MemorySlots platformMemorySlots() {
    MemorySlots h;
    h.heapMetric = [] { return platform::sys::unreturnedHeapBytes(); };
    h.returnMemory = [] { platform::sys::returnMemory(); };
    return h;
}

}  // namespace tolva::app
