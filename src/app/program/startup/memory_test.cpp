/*
 * Drives the releaser with a manual clock, a settable heap figure and timers that run when a test
 * fires them. Tests feed it documents, clipboard text or heap sizes, then look at the queued
 * timers before firing and at the release count after. No real memory is trimmed and no test waits
 * for real time.
 */
#include "app/program/startup/memory.h"

#include <gtest/gtest.h>

#include "app/model/workspace/workspace_testing.h"
#include "editor/edit/clipboard.h"

namespace tolva::app {
namespace {

using namespace std::chrono_literals;

// A releaser on a manual clock whose timer and release are counted.
struct MemoryFixture {
    ManualClock clock;
    uint64_t heap = 0;
    int releases = 0;
    std::vector<std::function<void()>> timers;
    // The slots capture `this` while the fixture is still being built, so the members they use
    // stand above the releaser.
    MemoryReleaser releaser{clock, [this] {
                                MemorySlots h;
                                h.heapMetric = [this] { return heap; };
                                h.returnMemory = [this] { ++releases; };
                                h.after = [this](Clock::Duration, std::function<void()> task) {
                                    timers.push_back(std::move(task));
                                };
                                // Runs the task on the spot, so `releases` is final when `fire`
                                // returns.
                                h.newTask = [](std::function<void()> f) { f(); };
                                return h;
                            }()};

    void fire() {
        // The due tasks are taken out first: one that schedules again then adds to `timers`, not
        // to the list being walked.
        auto due = std::move(timers);
        timers.clear();
        for (auto& t : due)
            t();
    }
};

constexpr int64_t kMemMiB = int64_t(1) << 20;

TEST(MemoryReleaser, LargeShrinkReleasesOnTheNextTickWithoutAutosave) {
    struct Case {
        int64_t peak, now;
        bool autosaved, releases;
    } cases[] = {
        {40 * kMemMiB, 20 * kMemMiB, false, true},   // a large document lost 20 kMemMiB
        {40 * kMemMiB, 35 * kMemMiB, false, false},  // 5 kMemMiB is no large shrink
        {12 * kMemMiB, 1 * kMemMiB, false, false},   // never was large
        {40 * kMemMiB, 20 * kMemMiB, true, false},   // the autosave's tick waits
    };
    for (const auto& c : cases) {
        MemoryFixture f;
        fake::Workspace ws;
        auto d = ws.open("/tmp/big.txt", std::string(size_t(c.now), 'x'));
        d->peak = c.peak;
        f.releaser.reclaimMemory(*ws.tolva, c.autosaved);
        f.fire();
        EXPECT_EQ(f.releases, c.releases ? 1 : 0) << c.peak << " -> " << c.now;
        // `autosaved` has no part in this: the peak drops on the autosave's tick too, and only the
        // release waits. In the last case it goes from 40 to 20 MiB with no release.
        const bool largeShrink = c.peak > 16 * kMemMiB && c.peak - c.now >= 8 * kMemMiB;
        EXPECT_EQ(d->peak, largeShrink ? c.now : c.peak);
    }
}

TEST(MemoryReleaser, ADueReleaseWaitsForATickWithoutAutosave) {
    MemoryFixture f;
    fake::Workspace ws;
    auto d = ws.open("/tmp/big.txt", std::string(size_t(20 * kMemMiB), 'x'));
    d->peak = 40 * kMemMiB;
    // This tick lowers the peak to 20 MiB, so the next one sees no shrink and releases purely
    // because the need was remembered.
    f.releaser.reclaimMemory(*ws.tolva, true);
    EXPECT_TRUE(f.timers.empty());
    f.releaser.reclaimMemory(*ws.tolva, false);
    f.fire();
    EXPECT_EQ(f.releases, 1);
}

TEST(MemoryReleaser, IdleHeapReleasesAtMostEveryFifteenSeconds) {
    MemoryFixture f;
    fake::Workspace ws;
    f.heap = 63 * kMemMiB;
    f.releaser.reclaimMemory(*ws.tolva, false);
    EXPECT_TRUE(f.timers.empty()) << "below 64 kMemMiB";
    f.heap = 64 * kMemMiB;
    f.releaser.reclaimMemory(*ws.tolva, false);
    f.fire();
    EXPECT_EQ(f.releases, 1);
    f.clock.advance(14s);
    f.releaser.reclaimMemory(*ws.tolva, false);
    EXPECT_TRUE(f.timers.empty()) << "too soon";
    // 14 s and 1 s make exactly 15 s, which is enough because the releaser refuses only shorter
    // gaps.
    f.clock.advance(1s);
    f.releaser.reclaimMemory(*ws.tolva, false);
    f.fire();
    EXPECT_EQ(f.releases, 2);
}

TEST(MemoryReleaser, TwoLargeClosesWithinTheSecondReleaseOnce) {
    MemoryFixture f;
    fake::Workspace ws;
    auto a = newDocWithStamp("/tmp/a", std::string(size_t(17 * kMemMiB), 'a'), Stamp{});
    // Empty text with a 17 MiB peak: only the past size can make this one count as large.
    auto b = newDocWithStamp("/tmp/b", "", Stamp{});
    b->peak = 17 * kMemMiB;
    auto small = newDocWithStamp("/tmp/c", "small", Stamp{});
    f.releaser.release({small});
    EXPECT_FALSE(f.releaser.pending());
    f.releaser.release({a});
    f.releaser.release({b});
    EXPECT_EQ(f.timers.size(), 1u);
    EXPECT_TRUE(f.releaser.pending());
    f.fire();
    EXPECT_FALSE(f.releaser.pending());
    EXPECT_EQ(f.releases, 1);
}

TEST(MemoryReleaser, AHugeClipboardRecordIsEmptiedAndReleased) {
    MemoryFixture f;
    fake::Workspace ws;
    // One byte over the limit, as exactly 16 MiB would be kept. The heap figure stays 0, so the
    // idle rule cannot cause the release.
    editor::clipboard().text.assign(size_t(16 * kMemMiB) + 1, 'x');
    editor::clipboard().pieces = {editor::clipboard().text};
    f.releaser.reclaimMemory(*ws.tolva, false);
    f.fire();
    EXPECT_TRUE(editor::clipboard().text.empty());
    EXPECT_TRUE(editor::clipboard().pieces.empty());
    EXPECT_EQ(f.releases, 1);
}

}  // namespace
}  // namespace tolva::app
