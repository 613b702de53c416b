/*
 * Drops White_Space runes one at a time, first from the front and then from the back, and returns
 * a narrower view of the caller's own bytes.
 */
#include "platform/unicode/trim.h"

#include "base/utf8.h"
#include "platform/unicode/properties.h"

namespace tolva::platform::unicode {

std::string_view trimSpace(std::string_view s) {
    while (!s.empty()) {
        auto d = utf8::decode(s);
        if (!isWhiteSpace(d.rune)) break;
        s.remove_prefix(static_cast<size_t>(d.size));
    }
    while (!s.empty()) {
        auto d = utf8::decodeLast(s);
        if (!isWhiteSpace(d.rune)) break;
        s.remove_suffix(static_cast<size_t>(d.size));
    }
    return s;
}

}  // namespace tolva::platform::unicode
