/*
 * Tests the arena as a memory resource: blocks must be aligned and disjoint, runs must pass from
 * one arena to the next, and standard containers must work on it. The kept runs are shared by the
 * whole process, so the tests compare amounts rather than expect an exact one.
 */
#include "editor/document/scratch_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace tolva::editor::detail {
namespace {

TEST(ScratchArena, BlocksAreAlignedAndApart) {
    ScratchArena arena;
    std::vector<std::pair<char*, size_t>> blocks;
    // Small blocks, and some larger than a whole run.
    const size_t sizes[] = {1, 7, 64, 4096, 100000, size_t{5} << 20, 3, size_t{40} << 20};
    const size_t aligns[] = {1, 8, 16, 64};
    for (size_t i = 0; i < 48; ++i) {
        size_t size = sizes[i % std::size(sizes)], align = aligns[i % std::size(aligns)];
        auto* p = static_cast<char*>(arena.allocate(size, align));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
        // Both ends are written: the sanitizer checks that they are the block's.
        std::memset(p, static_cast<int>(i), std::min<size_t>(size, 64));
        p[size - 1] = static_cast<char>(i);
        blocks.emplace_back(p, size);
    }
    // Pairs sort by address first, so each block need only be compared with its neighbour.
    std::ranges::sort(blocks);
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_LE(blocks[i - 1].first + blocks[i - 1].second, blocks[i].first);
}

TEST(ScratchArena, KeepsRunsForTheNextArenaWithinALimit) {
    {
        ScratchArena arena;
        // Asks for 150 MB, well over the limit, so the destructor has to free some runs as well as
        // keep some.
        for (int i = 0; i < 50; ++i)
            EXPECT_NE(arena.allocate(size_t{3} << 20, 8), nullptr);
    }
    size_t kept = ScratchArena::keptBytes();
    EXPECT_GT(kept, 0u);
    // The same figure as kKeptLimit; change them together.
    EXPECT_LE(kept, size_t{64} << 20);
    {
        ScratchArena arena;
        EXPECT_NE(arena.allocate(1, 1), nullptr);
        // The one-byte block takes a whole kept run. Destroying the arena returns it, so the total
        // below is as before.
        EXPECT_LT(ScratchArena::keptBytes(), kept);
    }
    EXPECT_EQ(ScratchArena::keptBytes(), kept);
}

TEST(ScratchArena, ServesStandardContainers) {
    ScratchArena arena;
    // The inner vectors get the arena from the outer one. Growing them leaves old blocks unused,
    // as deallocation does nothing.
    std::pmr::vector<std::pmr::vector<int>> lists(&arena);
    for (int i = 0; i < 1000; ++i) {
        lists.emplace_back();
        for (int j = 0; j <= i % 50; ++j)
            lists.back().push_back(i + j);
    }
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(lists[i].size(), static_cast<size_t>(i % 50 + 1));
        EXPECT_EQ(lists[i].back(), i + i % 50);
    }
}

}  // namespace
}  // namespace tolva::editor::detail
