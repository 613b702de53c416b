#include "rope/blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "rope/splice.h"
#include "rope/text.h"

namespace tolva::rope {
namespace {

// Sizes around the reused block size and past it.
const size_t kSizes[] = {1, 63, 2047, 2048, 2049, 2050, 4095, 4096, 4097, 4099, 4100, 9000};

std::string pattern(size_t n, char seed) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (seed + i) % 26);
    return s;
}

TEST(Blocks, ReusedBlocksHoldWhatWasWritten) {
    // Rounds of taking and freeing make later blocks come from earlier ones.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::pair<void*, size_t>> taken;
        for (size_t n : kSizes) {
            size_t bytes = sizeof(Node) + n;
            void* p = detail::allocateBlock(bytes);
            std::memset(p, round + 1, bytes);
            taken.emplace_back(p, bytes);
        }
        for (auto [p, bytes] : taken) {
            const auto* b = static_cast<const unsigned char*>(p);
            EXPECT_EQ(b[0], round + 1);
            EXPECT_EQ(b[bytes - 1], round + 1);
            detail::freeBlock(p, detail::leafBlockKind(bytes));
        }
    }
}

// Texts made on one thread are dropped on others while leaves are reused.
TEST(Blocks, LeavesFreedOnOtherThreadsAreReusedSafely) {
    std::vector<std::string> sources;
    for (size_t i = 0; i < std::size(kSizes); ++i)
        sources.push_back(pattern(kSizes[i] * 3, static_cast<char>(i)));
    for (int round = 0; round < 4; ++round) {
        std::vector<Text> texts;
        for (const std::string& s : sources) {
            Text t(Build(s));
            texts.push_back(t);
            texts.push_back(t.Replace(1, 2, "XY"));
        }
        std::vector<std::thread> readers;
        for (size_t i = 0; i < texts.size(); i += 2) {
            readers.emplace_back([&, i, mine = std::move(texts[i])]() mutable {
                EXPECT_EQ(mine.String(), sources[i / 2]);
                mine = Text();  // released on this thread
            });
        }
        for (size_t i = 0; i < texts.size(); i += 2) {
            Text edited = texts[i + 1].Replace(0, 1, "Z");
            std::string want = sources[i / 2];
            want.replace(1, 1, "XY");
            want.replace(0, 1, "Z");
            EXPECT_EQ(edited.String(), want);
        }
        for (auto& r : readers)
            r.join();
    }
}

TEST(Blocks, LargeTextsReleasedOnOtherThreadsGiveTheirMemoryBack) {
    // Each round builds texts of several MiB on some threads and drops them
    // on others; the regions they took are reused or returned, never kept.
    constexpr int kThreads = 4;
    std::vector<std::string> sources;
    for (int i = 0; i < kThreads; ++i)
        sources.push_back(pattern((size_t{6} << 20) + static_cast<size_t>(i) * 4099, char(i)));
    size_t before = detail::mappedNodeBytes();
    for (int round = 0; round < 3; ++round) {
        std::vector<Text> texts(kThreads);
        std::vector<std::thread> builders;
        for (int i = 0; i < kThreads; ++i) {
            builders.emplace_back([&, i] {
                Text t(Build(sources[static_cast<size_t>(i)]));
                texts[static_cast<size_t>(i)] = t.Replace(4096, 4097, "#");
            });
        }
        for (auto& b : builders)
            b.join();
        EXPECT_GE(detail::mappedNodeBytes(), before + kThreads * (size_t{6} << 20));
        std::vector<std::thread> releasers;
        for (int i = 0; i < kThreads; ++i) {
            releasers.emplace_back(
                [&, i, mine = std::move(texts[static_cast<size_t>(i)])]() mutable {
                    std::string want = sources[static_cast<size_t>(i)];
                    want[4096] = '#';
                    EXPECT_EQ(mine.Slice(4000, 4200), want.substr(4000, 200));
                    EXPECT_EQ(mine.Len(), static_cast<int64_t>(want.size()));
                    mine = Text();
                });
        }
        for (auto& r : releasers)
            r.join();
        // A few empty regions are kept for the next texts, nothing more.
        EXPECT_LE(detail::mappedNodeBytes(), before + (size_t{8} << 20));
    }
}

TEST(Blocks, LeavesGrowInPlaceNoLargerThanBuildMakesThem) {
    // A leaf in a reused block has room to grow; in-place edits use it only
    // up to the largest leaf Build makes.
    for (size_t grow : {1000, 1099, 1100, 1300}) {
        SCOPED_TRACE(grow);
        std::string s = pattern(3000, 1);
        std::string insert = pattern(grow, 2);
        Splice splice{1500, 1500, insert};
        NodeRef root = SpliceInPlace(Build(s), std::span(&splice, 1));
        s.insert(1500, insert);
        EXPECT_EQ(Text(root).String(), s);
        Text(root).Chunks(0, static_cast<int64_t>(s.size()), [](std::string_view leaf) {
            EXPECT_LE(leaf.size(), 4099u);
            return true;
        });
    }
}

TEST(Blocks, InnerNodesMoveBetweenThreads) {
    // Versions built and edited on one thread die on another, after the
    // first has ended, and a thread that only frees keeps what it frees.
    std::string content = pattern(300000, 3);
    Text t(Build(content));
    std::vector<Text> versions;
    std::thread editor([&] {
        Text v = t;
        for (int i = 0; i < 2000; ++i) {
            v = v.Replace(i * 97, i * 97 + 1, "#");
            if (i % 100 == 0) versions.push_back(v);
        }
        versions.push_back(v);
    });
    editor.join();
    std::thread releaser([&] {
        std::vector<Text> drop;
        drop.swap(versions);
    });
    releaser.join();
    for (int i = 0; i < 2000; ++i)
        t = t.Replace(i * 97, i * 97 + 1, "#");
    for (int i = 0; i < 2000; ++i)
        content[static_cast<size_t>(i * 97)] = '#';
    EXPECT_EQ(t.String(), content);
}

}  // namespace
}  // namespace tolva::rope
