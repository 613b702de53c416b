#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/encoding/codec.h"

namespace tolva::platform::encoding {
namespace {

static_assert(std::endian::native == std::endian::little);

// The high bit of each byte of a word.
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The length of the valid sequence at p[0], or 0; `left` bytes remain.
size_t sequenceAt(const unsigned char* p, size_t left) {
    unsigned char b = p[0];
    if (b < 0xC2) return 0;  // continuation bytes and the overlong C0, C1
    if (b < 0xE0) return left >= 2 && continuation(p[1]) ? 2 : 0;
    if (b < 0xF0) {
        if (left < 3 || !continuation(p[1]) || !continuation(p[2])) return 0;
        if (b == 0xE0 && p[1] < 0xA0) return 0;   // overlong
        if (b == 0xED && p[1] >= 0xA0) return 0;  // surrogates
        return 3;
    }
    if (b > 0xF4 || left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
        return 0;
    if (b == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (b == 0xF4 && p[1] >= 0x90) return 0;  // past U+10FFFF
    return 4;
}

}  // namespace

bool isUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        // ASCII, the common case, is skipped eight bytes at a time, up to the
        // first byte with the high bit set.
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            const uint64_t high = word & kHighBits;
            if (high != 0) {
                i += static_cast<size_t>(std::countr_zero(high)) / 8;
                break;
            }
            i += 8;
        }
        if (i == n) break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        // Runs of non-ASCII characters, mostly three-byte ones in CJK text.
        while (i < n && p[i] >= 0x80) {
            const unsigned char b = p[i];
            if (b >= 0xE1 && b <= 0xEF && b != 0xED && n - i >= 3 && continuation(p[i + 1]) &&
                continuation(p[i + 2])) {
                i += 3;
                continue;
            }
            const size_t len = sequenceAt(p + i, n - i);
            if (len == 0) return false;
            i += len;
        }
    }
    return true;
}

}  // namespace tolva::platform::encoding
