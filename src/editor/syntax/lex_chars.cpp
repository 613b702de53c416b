/*
 * Classifies the character at the front of a piece of UTF-8 text. Each function settles ASCII from
 * the first byte alone and decodes just for bytes from 0x80 up, which keeps the common case cheap.
 * Callers pass the text from their position onward.
 */
#include "editor/syntax/lex_chars.h"

#include "base/utf8.h"
#include "platform/unicode/properties.h"

namespace tolva::editor {

namespace uni = platform::unicode;

char32_t firstRune(std::string_view s) {
    if (s.empty()) return 0;
    auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) return b;
    return utf8::decode(s).rune;
}

int firstRuneSize(std::string_view s) {
    if (s.empty()) return 0;
    if (static_cast<unsigned char>(s[0]) < 0x80) return 1;
    return utf8::decode(s).size;
}

bool identStart(std::string_view s, std::string_view extra) {
    if (s.empty()) return false;
    auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) {
        if (isAsciiLetter(b) || b == '_') return true;
        // With "-" in `extra`, `a-b` is one identifier, while `-b` does not start one.
        return b != '-' && b != '.' && extra.find(static_cast<char>(b)) != std::string_view::npos;
    }
    return uni::isLetter(utf8::decode(s).rune);
}

bool identPart(std::string_view s, std::string_view extra) {
    if (s.empty()) return false;
    auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) {
        return isIdentByte(b) || extra.find(static_cast<char>(b)) != std::string_view::npos;
    }
    char32_t r = utf8::decode(s).rune;
    return uni::isLetter(r) || uni::isDecimalDigit(r) || uni::isNonSpacingMark(r);
}

}  // namespace tolva::editor
