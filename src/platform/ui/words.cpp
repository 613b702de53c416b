#include "platform/ui/words.h"

#include <algorithm>

#include "base/utf8.h"

namespace tolva::platform::ui {

CharClass charClassOf(char32_t r) {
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

}  // namespace tolva::platform::ui
