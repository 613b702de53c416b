/*
 * Hashes byte strings to 64 bits by widening multiplication and folding. Input of up to 16 bytes
 * is packed into two words; longer input first runs through 16-byte steps that feed the seed, and
 * both ways share one final mix. Loads use the host's byte order, so values can differ between
 * machines.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tolva::platform::text::detail {

__extension__ typedef unsigned __int128 HashWide;

// Multiplies and folds the halves: one step mixes sixteen bytes.
inline uint64_t foldMultiply(uint64_t a, uint64_t b) {
    HashWide r = static_cast<HashWide>(a) * b;
    return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

inline uint64_t mixBits(uint64_t x) {
    return foldMultiply(x ^ 0xa0761d6478bd642fULL, 0xe7037ed1a0b428dbULL);
}

// A quick 64-bit hash for short keys (words, lines of text). Not for keys an attacker
// picks to collide.
inline uint64_t hashBytes(std::string_view s, uint64_t seed = 0) {
    constexpr uint64_t k0 = 0xa0761d6478bd642fULL;
    constexpr uint64_t k1 = 0xe7037ed1a0b428dbULL;
    auto load64 = [](const char* p) {
        uint64_t v = 0;
        std::memcpy(&v, p, 8);
        return v;
    };
    auto load32 = [](const char* p) {
        uint32_t v = 0;
        std::memcpy(&v, p, 4);
        return uint64_t{v};
    };
    const char* p = s.data();
    size_t n = s.size();
    seed ^= foldMultiply(seed ^ k0, k1);
    uint64_t a = 0;
    uint64_t b = 0;
    if (n <= 16) {
        if (n >= 4) {
            // The four loads overlap to cover 4 to 16 bytes without a loop: for n = 10 they start
            // at 0, 4, 6 and 2.
            a = (load32(p) << 32) | load32(p + ((n >> 3) << 2));
            b = (load32(p + n - 4) << 32) | load32(p + n - 4 - ((n >> 3) << 2));
        } else if (n > 0) {
            auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
            a = (byte(0) << 16) | (byte(n >> 1) << 8) | byte(n - 1);
        }
    } else {
        size_t i = n;
        for (; i > 16; i -= 16, p += 16)
            seed = foldMultiply(load64(p) ^ k1, load64(p + 8) ^ seed);
        // Here i is 1 to 16, so the loads may reach back into bytes already mixed but stay inside
        // the string: n = 20 leaves i = 4 and loads bytes 4 to 19.
        a = load64(p + i - 16);
        b = load64(p + i - 8);
    }
    // The length must take part: "a" and "aa" pack into the same a and b.
    return foldMultiply(k1 ^ n, foldMultiply(a ^ k1, b ^ seed));
}

}  // namespace tolva::platform::text::detail
