#pragma once

#include <string_view>

// Character classes shared by the tokenizers and by link detection.
namespace tolva::editor {

// An ASCII letter, digit or "_".
inline bool isIdentByte(unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_';
}

// A space or a tab: the blanks of indentation and of a line's tail.
inline bool isSpaceOrTab(unsigned char b) {
    return b == ' ' || b == '\t';
}

inline bool isAsciiDigit(unsigned char b) {
    return b >= '0' && b <= '9';
}

inline bool isAsciiLetter(unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// The first rune of `s` (U+FFFD for an invalid byte, 0 for empty text).
char32_t firstRune(std::string_view s);

// Bytes of the first rune of `s` (1 for an invalid byte; 0 for empty text).
int firstRuneSize(std::string_view s);

// Whether non-empty `s` starts an identifier: an ASCII letter, "_", or a byte of
// `extra` other than "-" and "."; past ASCII, a Unicode letter.
bool identStart(std::string_view s, std::string_view extra);

// Whether the first character of non-empty `s` may continue an identifier: an
// identifier byte or a byte of `extra`; past ASCII, a letter, a decimal digit
// or a non-spacing mark.
bool identPart(std::string_view s, std::string_view extra);

}  // namespace tolva::editor
