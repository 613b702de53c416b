#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 as Go reads it: an invalid or truncated sequence, an overlong form, a
// surrogate or a value past U+10FFFF decodes as one U+FFFD of one byte.
namespace tolva::utf8 {

inline constexpr char32_t kRuneError = 0xFFFD;
inline constexpr char32_t kMaxRune = 0x10FFFF;
inline constexpr int kMaxBytes = 4;

struct Decoded {
    char32_t rune = 0;
    int size = 0;  // bytes consumed; 0 only for empty input
};

// The rune at the start of `s`.
Decoded decode(std::string_view s);

// The rune that ends `s`.
Decoded decodeLast(std::string_view s);

// Appends the UTF-8 form of `r`; surrogates and values past U+10FFFF become U+FFFD.
void append(std::string& out, char32_t r);
std::string encode(char32_t r);

// Bytes `append` writes for `r`.
int encodedLength(char32_t r);

// Whether the byte can start a rune (it is not a continuation byte).
inline bool isRuneStart(unsigned char b) {
    return (b & 0xC0) != 0x80;
}

// UTF-16 code units a decoded rune takes: 2 above U+FFFF, else 1.
inline int utf16Length(char32_t r) {
    return r > 0xFFFF ? 2 : 1;
}

struct Counts {
    int64_t runes = 0;
    int64_t units = 0;  // UTF-16 code units
};

// Runes and UTF-16 units of `s`; pure ASCII is counted eight bytes at a time.
Counts count(std::string_view s);

// Whether every byte of `s` is below 0x80.
bool isAscii(std::string_view s);

}  // namespace tolva::utf8
