#include <cstdint>
#include <cstring>

#include "platform/encoding/codec.h"

namespace tolva::platform::encoding {
namespace {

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
    size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        // ASCII, the common case, is checked sixteen bytes at a time.
        while (i + 16 <= n) {
            uint64_t a, b;
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, p + i + 8, 8);
            if (((a | b) & kHighBits) != 0) break;
            i += 16;
        }
        if (i == n) break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        size_t len = sequenceAt(p + i, n - i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

}  // namespace tolva::platform::encoding
