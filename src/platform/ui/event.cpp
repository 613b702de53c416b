/*
 * Maps UTF-16 offsets to UTF-8 byte offsets by decoding characters from the start of the string.
 */
#include "platform/ui/event.h"

#include "base/utf8.h"

namespace tolva::platform::ui {

std::int64_t utf16ByteOffset(std::string_view s, std::int64_t units) {
    std::int64_t pos = 0;
    while (pos < std::int64_t(s.size())) {
        auto d = utf8::decode(s.substr(pos));
        int u = utf8::utf16Length(d.rune);
        // Stops at 0 for negative counts, and before a pair when one unit is left.
        if (units < u) break;
        units -= u;
        pos += d.size;
    }
    return pos;
}

}  // namespace tolva::platform::ui
