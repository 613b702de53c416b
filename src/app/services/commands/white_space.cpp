/*
 * Finds the trimmed bounds by decoding whole runes inward from each end, so a space of several
 * bytes is never cut in two.
 */
#include "app/services/commands/white_space.h"

#include "base/utf8.h"
#include "platform/unicode/properties.h"

namespace tolva::app {

std::pair<int64_t, int64_t> trimmedBounds(std::string_view s) {
    size_t from = 0, to = s.size();
    while (from < to) {
        const utf8::Decoded d = utf8::decode(s.substr(from, to - from));
        if (!platform::unicode::isWhiteSpace(d.rune)) break;
        from += static_cast<size_t>(d.size);
    }
    // Stops at `from`, so text that is all white space ends with both offsets at its size, the
    // equality `isBlank` tests.
    while (to > from) {
        const utf8::Decoded d = utf8::decodeLast(s.substr(from, to - from));
        if (!platform::unicode::isWhiteSpace(d.rune)) break;
        to -= static_cast<size_t>(d.size);
    }
    return {static_cast<int64_t>(from), static_cast<int64_t>(to)};
}

bool isBlank(std::string_view s) {
    const auto [from, to] = trimmedBounds(s);
    return from == to;
}

}  // namespace tolva::app
