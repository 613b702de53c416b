/*
 * Converts between UTF-8 bytes and code points, with U+FFFD standing in for what is not valid.
 * `decode` takes the length from the first byte and checks the rest against it; `decodeLast` backs
 * up to a likely start and decodes forward, and `count` steps through non-ASCII text with it.
 * Writing goes through `append`, whose branches `encodedLength` must match.
 */
#include "base/utf8.h"

#include <cstring>

namespace tolva::utf8 {
namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Bounds of the second byte of a sequence, by first byte (Go's acceptance ranges):
// they exclude overlong forms, surrogates and values past U+10FFFF.
struct Accept {
    unsigned char lo, hi;
};

// For example, ED A0 80 would be U+D800, so ED allows a second byte up to 9F; F4 90 80 80 would be
// U+110000, so F4 stops at 8F.
Accept acceptFor(unsigned char first) {
    switch (first) {
        case 0xE0:
            return {0xA0, 0xBF};
        case 0xED:
            return {0x80, 0x9F};
        case 0xF0:
            return {0x90, 0xBF};
        case 0xF4:
            return {0x80, 0x8F};
        default:
            return {0x80, 0xBF};
    }
}

// Sequence length announced by a first byte; 0 for a byte that cannot start one.
int lengthFor(unsigned char first) {
    if (first < 0x80) return 1;
    // 80 to BF are continuation bytes, and C0 and C1 could only begin overlong forms of values
    // below 0x80.
    if (first < 0xC2) return 0;
    if (first < 0xE0) return 2;
    if (first < 0xF0) return 3;
    if (first < 0xF5) return 4;
    // F5 and above would begin values past U+10FFFF.
    return 0;
}

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

Decoded decode(std::string_view s) {
    if (s.empty()) return {};
    auto b0 = static_cast<unsigned char>(s[0]);
    int n = lengthFor(b0);
    if (n == 1) return {b0, 1};
    // An invalid or truncated sequence gives up on its first byte only.
    if (n == 0) return {kRuneError, 1};
    Accept accept = acceptFor(b0);
    // The size is checked again before each further byte is read, so a truncated sequence never
    // reads past the view.
    if (s.size() < 2) return {kRuneError, 1};
    auto b1 = static_cast<unsigned char>(s[1]);
    if (b1 < accept.lo || b1 > accept.hi) return {kRuneError, 1};
    if (n == 2) return {static_cast<char32_t>((b0 & 0x1F) << 6 | (b1 & 0x3F)), 2};
    if (s.size() < 3) return {kRuneError, 1};
    auto b2 = static_cast<unsigned char>(s[2]);
    if (!isContinuation(b2)) return {kRuneError, 1};
    if (n == 3) {
        // E4 B8 96 gives 0x4000 | 0xE00 | 0x16 = U+4E16.
        return {static_cast<char32_t>((b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F)), 3};
    }
    if (s.size() < 4) return {kRuneError, 1};
    auto b3 = static_cast<unsigned char>(s[3]);
    if (!isContinuation(b3)) return {kRuneError, 1};
    return {static_cast<char32_t>((b0 & 0x07) << 18 | (b1 & 0x3F) << 12 | (b2 & 0x3F) << 6 |
                                  (b3 & 0x3F)),
            4};
}

Decoded decodeLast(std::string_view s) {
    if (s.empty()) return {};
    auto last = static_cast<unsigned char>(s.back());
    if (last < 0x80) return {last, 1};
    // Find the start of the last rune within the longest possible sequence.
    size_t end = s.size();
    // Looks back at most four bytes, which bounds the work on a long run of continuation bytes:
    // with five 80 bytes the scan stops at index 1.
    size_t limit = end >= static_cast<size_t>(kMaxBytes) ? end - kMaxBytes : 0;
    size_t start = end - 1;
    while (start > limit && !isRuneStart(static_cast<unsigned char>(s[start])))
        --start;
    Decoded d = decode(s.substr(start));
    // The decoded rune must end exactly at the end of `s`. In C3 A9 A9 the scan reaches index 0
    // and decodes two of three bytes, so the last byte is an error by itself.
    if (start + d.size != end) return {kRuneError, 1};
    return d;
}

int encodedLength(char32_t r) {
    if (r < 0x80) return 1;
    if (r < 0x800) return 2;
    if ((r >= 0xD800 && r <= 0xDFFF) || r > kMaxRune) return 3;  // written as U+FFFD
    if (r < 0x10000) return 3;
    return 4;
}

void append(std::string& out, char32_t r) {
    // Replaced before the length is chosen, so these values take the three-byte branch.
    if ((r >= 0xD800 && r <= 0xDFFF) || r > kMaxRune) r = kRuneError;
    if (r < 0x80) {
        out.push_back(static_cast<char>(r));
    } else if (r < 0x800) {
        // U+00E9 gives C0 | 3 = C3, then 80 | 29 = A9.
        out.push_back(static_cast<char>(0xC0 | (r >> 6)));
        out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
    } else if (r < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (r >> 12)));
        out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (r >> 18)));
        out.push_back(static_cast<char>(0x80 | ((r >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
    }
}

std::string encode(char32_t r) {
    std::string out;
    append(out, r);
    return out;
}

bool isAscii(std::string_view s) {
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t word;
        // Copied because the data may not be aligned for a 64-bit read. Byte order does not
        // matter, as the mask is the same in each byte.
        std::memcpy(&word, s.data() + i, 8);
        if (word & kHighBits) return false;
    }
    for (; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    }
    return true;
}

Counts count(std::string_view s) {
    auto n = static_cast<int64_t>(s.size());
    if (isAscii(s)) return {n, n};
    Counts c;
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            ++c.runes;
            ++c.units;
            continue;
        }
        // The input is not empty here, so `size` is at least 1 and the loop advances. An invalid
        // byte counts as one rune and one unit.
        Decoded d = decode(s.substr(i));
        i += d.size;
        ++c.runes;
        c.units += utf16Length(d.rune);
    }
    return c;
}

}  // namespace tolva::utf8
