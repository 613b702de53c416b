/*
 * Finds byte ranges in UTF-8 text around an offset. The offset is clamped to the text, then two
 * ends move outward one decoded character at a time: for words while the character class stays the
 * same, for clusters while neighbouring characters attach. Decoding starts right at the offset, so
 * it is taken to be a character boundary.
 */
#include "platform/ui/words.h"

#include <algorithm>

#include "base/utf8.h"

namespace tolva::platform::ui {
namespace {

// Characters that attach to the one before them.
bool extends(char32_t r) {
    return (r >= 0x0300 && r <= 0x036F) || (r >= 0x1AB0 && r <= 0x1AFF) ||
           (r >= 0x1DC0 && r <= 0x1DFF) || (r >= 0x20D0 && r <= 0x20FF) ||
           (r >= 0xFE00 && r <= 0xFE0F) || (r >= 0xFE20 && r <= 0xFE2F) || r == 0x200D ||
           (r >= 0x1F3FB && r <= 0x1F3FF) || (r >= 0xE0020 && r <= 0xE007F) ||
           (r >= 0xE0100 && r <= 0xE01EF);
}

// Whether byte `b` lies inside a cluster: what follows attaches to what
// comes before, or what comes before is a joiner.
bool joined(std::string_view s, std::size_t b) {
    if (b == 0 || b >= s.size()) return false;
    // The character after a joiner is often an ordinary one that extends() rejects, so the left
    // side needs its own test.
    return extends(utf8::decode(s.substr(b)).rune) ||
           utf8::decodeLast(s.substr(0, b)).rune == 0x200D;
}

}  // namespace

CharClass charClassOf(char32_t r) {
    // U+00A0 and U+3000 must be caught before the 0x80 test below, which would make them Word.
    if (r == ' ' || r == '\t' || r == 0xA0 || r == 0x3000) return CharClass::Space;
    if (r >= 0x80 || r == '_' || (r >= '0' && r <= '9') || (r >= 'a' && r <= 'z') ||
        (r >= 'A' && r <= 'Z'))
        return CharClass::Word;
    return CharClass::Other;
}

ByteRange wordAround(std::string_view s, std::size_t at) {
    at = std::min(at, s.size());
    if (s.empty()) return {at, at};
    CharClass c = at < s.size() ? charClassOf(utf8::decode(s.substr(at)).rune)
                                : charClassOf(utf8::decodeLast(s.substr(0, at)).rune);
    ByteRange r{at, at};
    while (r.from > 0) {
        auto d = utf8::decodeLast(s.substr(0, r.from));
        if (charClassOf(d.rune) != c) break;
        r.from -= std::size_t(d.size);
    }
    while (r.to < s.size()) {
        auto d = utf8::decode(s.substr(r.to));
        if (charClassOf(d.rune) != c) break;
        r.to += std::size_t(d.size);
    }
    return r;
}

ByteRange clusterAround(std::string_view s, std::size_t at) {
    at = std::min(at, s.size());
    std::size_t from = at, to = at;
    // With "x", "e", U+0301, "y" and offset 2, from steps back over "e" to 1 and to passes the
    // mark to 4. The minimum of 1 keeps both loops moving.
    while (joined(s, from))
        from -= std::size_t(std::max(1, utf8::decodeLast(s.substr(0, from)).size));
    while (joined(s, to))
        to += std::size_t(std::max(1, utf8::decode(s.substr(to)).size));
    return {from, to};
}

}  // namespace tolva::platform::ui
