#include "rope/scan.h"

#include <cstring>

namespace tolva::rope::detail {
namespace {

// Sixteen bytes compared at once; GCC lowers this to SSE2 on x86-64.
using Block = unsigned char __attribute__((vector_size(16)));
constexpr size_t kBlock = sizeof(Block);

Block load(const char* p) {
    Block b;
    std::memcpy(&b, p, kBlock);
    return b;
}

// Newlines in one block, 0..16.
int blockNewlines(const char* p) {
    const Block nl = {'\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n',
                      '\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n'};
    Block hits = (load(p) == nl) & 1;
    uint64_t halves[2];
    std::memcpy(halves, &hits, kBlock);
    // Each byte is 0 or 1; a multiply sums the eight bytes of a word into its top byte.
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    return static_cast<int>(((halves[0] * kOnes) >> 56) + ((halves[1] * kOnes) >> 56));
}

}  // namespace

int64_t countNewlines(std::string_view s) {
    const char* p = s.data();
    size_t n = s.size();
    int64_t count = 0;
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
        count += blockNewlines(p + i);
    for (; i < n; ++i)
        count += p[i] == '\n';
    return count;
}

int64_t afterNthNewline(std::string_view s, int64_t n) {
    const char* p = s.data();
    size_t size = s.size();
    size_t i = 0;
    // Skip whole blocks while the n-th newline lies beyond them.
    for (; i + kBlock <= size; i += kBlock) {
        int c = blockNewlines(p + i);
        if (c >= n) break;
        n -= c;
    }
    for (; i < size; ++i) {
        if (p[i] == '\n' && --n == 0) return static_cast<int64_t>(i + 1);
    }
    return static_cast<int64_t>(size);
}

}  // namespace tolva::rope::detail
