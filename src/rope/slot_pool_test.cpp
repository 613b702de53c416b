/*
 * Drives a slot pool through single and batched takes and gives, and judges it by the addresses it
 * hands out, the bytes that survive in them and the memory it reports as mapped. Each test ends by
 * returning every slot it took, so the last mapped size must equal the empty regions the pool was
 * allowed to keep: none, or one.
 */
#include "rope/slot_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace tolva::rope::detail {
namespace {

struct Shape {
    size_t slotBytes;
    size_t align;
};

TEST(SlotPool, SlotsAreAlignedDistinctAndSpanRegions) {
    // 4352 is 17 * 256, so its alignment stops at the cap of 128; 192 is 3 * 64, which gives 64.
    for (Shape shape : {Shape{64, 64}, Shape{4352, 128}, Shape{192, 64}}) {
        SlotPool pool(shape.slotBytes, 0);
        // Enough slots for three regions.
        size_t count = 3 * kRegionBytes / shape.slotBytes;
        std::vector<void*> slots(count);
        for (size_t i = 0; i < count; ++i) {
            slots[i] = pool.take();
            ASSERT_EQ(reinterpret_cast<uintptr_t>(slots[i]) % shape.align, 0u);
            std::memset(slots[i], static_cast<int>(i), shape.slotBytes);
        }
        std::vector<void*> sorted = slots;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < count; ++i) {
            ASSERT_GE(static_cast<char*>(sorted[i]) - static_cast<char*>(sorted[i - 1]),
                      static_cast<ptrdiff_t>(shape.slotBytes));
        }
        // The last byte of a slot still holds the low byte of its index only if no later fill ran
        // over it.
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(static_cast<unsigned char*>(slots[i])[shape.slotBytes - 1],
                      static_cast<unsigned char>(i));
        // A lower bound, since region headers take room too: 1445 slots of 4352 bytes at 481 a
        // region need a fourth.
        EXPECT_GE(pool.mappedBytes(), 3 * kRegionBytes);
        pool.giveMany(slots.data(), count);
        EXPECT_EQ(pool.mappedBytes(), 0u);
    }
}

TEST(SlotPool, KeepsOnlyTheEmptyRegionsItMayAndReusesThem) {
    SlotPool pool(4352, 1);
    size_t perRegion = kRegionBytes / 4352;
    std::vector<void*> slots(4 * perRegion);
    pool.takeMany(slots.data(), slots.size());
    size_t full = pool.mappedBytes();
    // Giving back all but one slot of the first regions empties all but one.
    std::vector<void*> sorted = slots;
    // Address order groups the slots by region, so regions empty one after another and the highest
    // one keeps a slot in use.
    std::sort(sorted.begin(), sorted.end());
    void* kept = sorted.back();
    sorted.pop_back();
    pool.giveMany(sorted.data(), sorted.size());
    // Of four full regions, the first to empty is kept, the next two are unmapped and the last
    // still holds `kept`.
    EXPECT_EQ(pool.mappedBytes(), 2 * kRegionBytes);
    // The next slots come from the regions still held.
    std::vector<void*> again(perRegion);
    pool.takeMany(again.data(), again.size());
    EXPECT_LE(pool.mappedBytes(), full);
    EXPECT_EQ(pool.mappedBytes(), 2 * kRegionBytes);
    pool.giveMany(again.data(), again.size());
    pool.give(kept);
    // The region of `again` empties first and fills the quota of one, so the region of `kept` is
    // unmapped.
    EXPECT_EQ(pool.mappedBytes(), kRegionBytes);
}

TEST(SlotPool, ThreadsTakeAndGiveSlotsOfEachOther) {
    SlotPool pool(64, 0);
    constexpr int kThreads = 4;
    constexpr size_t kEach = 50000;
    std::vector<std::vector<void*>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto& mine = taken[static_cast<size_t>(t)];
            for (size_t i = 0; i < kEach; ++i) {
                void* p = pool.take();
                std::memset(p, t, 64);
                mine.push_back(p);
                // Some go back at once and come again.
                if (i % 3 == 0) {
                    pool.give(mine.back());
                    mine.pop_back();
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // All these slots are still held, so an address seen twice would mean one slot had two owners.
    std::set<void*> distinct;
    for (auto& list : taken)
        distinct.insert(list.begin(), list.end());
    size_t total = 0;
    for (auto& list : taken)
        total += list.size();
    EXPECT_EQ(distinct.size(), total);
    // Joined threads cannot be joined again, so they are dropped before the second round.
    threads.clear();
    // Each thread frees the slots another took.
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto& theirs = taken[static_cast<size_t>((t + 1) % kThreads)];
            for (void* p : theirs)
                EXPECT_EQ(*static_cast<unsigned char*>(p), (t + 1) % kThreads);
            pool.giveMany(theirs.data(), theirs.size());
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(pool.mappedBytes(), 0u);
}

}  // namespace
}  // namespace tolva::rope::detail
