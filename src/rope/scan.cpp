#include "rope/scan.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tolva::rope::detail {
namespace {

// Sixteen bytes compared at once; GCC lowers this to SSE2 on x86-64.
using Block = unsigned char __attribute__((vector_size(16)));
constexpr size_t kBlock = sizeof(Block);
// Blocks a lane counter can add up before it could overflow.
constexpr size_t kMaxBlocks = 255;
// Blocks a walk skips at once before it looks at single blocks.
constexpr size_t kGroup = 16;

Block load(const char* p) {
    Block b;
    std::memcpy(&b, p, kBlock);
    return b;
}

// Sum of the sixteen lanes.
int64_t laneSum(Block v) {
    uint64_t halves[2];
    std::memcpy(halves, &v, kBlock);
    constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFULL;
    uint64_t pairs = 0;
    for (uint64_t h : halves)
        pairs += (h & kLowBytes) + ((h >> 8) & kLowBytes);
    return static_cast<int64_t>((pairs * 0x0001000100010001ULL) >> 48);
}

// Lanes of 1 where a byte is of the kind, else 0.
Block newlinesIn(Block b) {
    return (Block)(b == '\n') & 1;
}

Block continuationsIn(Block b) {
    return (Block)((b & 0xC0) == 0x80) & 1;
}

Block fourByteLeadsIn(Block b) {
    return (Block)(b >= 0xF0) & 1;
}

// The UTF-16 units that start at each byte: 0, 1 or 2.
Block unitsIn(Block b) {
    return ((Block)((b & 0xC0) != 0x80) & 1) + fourByteLeadsIn(b);
}

// The lane-wise sum of `kind` over `blocks` blocks from `p`.
template <typename Kind>
Block sumOf(const char* p, size_t blocks, Kind kind) {
    Block acc{};
    for (size_t b = 0; b < blocks; ++b)
        acc += kind(load(p + b * kBlock));
    return acc;
}

// The sum of `Kind` over the whole blocks of `s`, added up in groups small
// enough that no lane counter overflows when a block adds up to `PerBlock` to
// a lane; and how many bytes those blocks cover.
template <Block (*Kind)(Block), size_t PerBlock>
std::pair<int64_t, size_t> blockSum(std::string_view s) {
    int64_t total = 0;
    size_t i = 0;
    while (s.size() - i >= kBlock) {
        size_t blocks = std::min((s.size() - i) / kBlock, kMaxBlocks / PerBlock);
        total += laneSum(sumOf(s.data() + i, blocks, Kind));
        i += blocks * kBlock;
    }
    return {total, i};
}

// Runes starting in the blocks and their cost in a walk.
struct Cost {
    int64_t runes;
    int64_t cost;
};
Cost costOf(const char* p, size_t blocks, bool unitCost) {
    int64_t runes =
        static_cast<int64_t>(blocks * kBlock) - laneSum(sumOf(p, blocks, continuationsIn));
    return {runes, unitCost ? runes + laneSum(sumOf(p, blocks, fourByteLeadsIn)) : runes};
}

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// What one rune starting with `b` costs in a walk.
int runeCost(unsigned char b, bool unitCost) {
    return unitCost && b >= 0xF0 ? 2 : 1;
}

}  // namespace

int64_t countNewlinesInBlocks(std::string_view s) {
    auto [count, i] = blockSum<newlinesIn, 1>(s);
    for (; i < s.size(); ++i)
        count += s[i] == '\n';
    return count;
}

int64_t afterNthNewline(std::string_view s, int64_t n) {
    const char* p = s.data();
    size_t size = s.size();
    size_t i = 0;
    // Skip groups, then blocks, while the n-th newline lies beyond them.
    for (size_t step : {kGroup, size_t{1}}) {
        for (; size - i >= step * kBlock; i += step * kBlock) {
            int64_t c = laneSum(sumOf(p + i, step, newlinesIn));
            if (c >= n) break;
            n -= c;
        }
    }
    for (; i < size; ++i) {
        if (p[i] == '\n' && --n == 0) return static_cast<int64_t>(i + 1);
    }
    return static_cast<int64_t>(size);
}

int64_t afterNthLastNewline(std::string_view s, int64_t n) {
    const char* p = s.data();
    size_t i = s.size();
    for (size_t step : {kGroup, size_t{1}}) {
        for (; i >= step * kBlock; i -= step * kBlock) {
            int64_t c = laneSum(sumOf(p + i - step * kBlock, step, newlinesIn));
            if (c >= n) break;
            n -= c;
        }
    }
    for (; i > 0; --i) {
        if (p[i - 1] == '\n' && --n == 0) return static_cast<int64_t>(i);
    }
    return 0;
}

RuneCounts wellFormedCounts(std::string_view s) {
    auto [continuations, i] = blockSum<continuationsIn, 1>(s);
    int64_t fourByte = blockSum<fourByteLeadsIn, 1>(s).first;
    for (; i < s.size(); ++i) {
        auto b = static_cast<unsigned char>(s[i]);
        continuations += isContinuation(b);
        fourByte += b >= 0xF0;
    }
    int64_t runes = static_cast<int64_t>(s.size()) - continuations;
    return {runes, runes + fourByte};
}

int64_t wellFormedUnits(std::string_view s) {
    auto [units, i] = blockSum<unitsIn, 2>(s);
    for (; i < s.size(); ++i) {
        auto b = static_cast<unsigned char>(s[i]);
        units += (isContinuation(b) ? 0 : 1) + (b >= 0xF0 ? 1 : 0);
    }
    return units;
}

Walked walkWellFormed(std::string_view s, int64_t budget, bool unitCost) {
    const char* p = s.data();
    size_t n = s.size();
    Walked w{0, 0};
    // Groups, then blocks, while every rune starting in them fits; a
    // continuation byte costs nothing, so a rune that crosses into the next
    // block is no matter.
    for (size_t step : {kGroup, size_t{1}}) {
        for (; n - w.bytes >= step * kBlock; w.bytes += step * kBlock) {
            Cost c = costOf(p + w.bytes, step, unitCost);
            if (c.cost > budget) break;
            budget -= c.cost;
            w.runes += c.runes;
        }
    }
    for (; w.bytes < n; ++w.bytes) {
        auto b = static_cast<unsigned char>(p[w.bytes]);
        if (isContinuation(b)) continue;
        int cost = runeCost(b, unitCost);
        if (cost > budget) break;
        budget -= cost;
        ++w.runes;
    }
    return w;
}

}  // namespace tolva::rope::detail
