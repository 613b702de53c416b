#include "platform/unicode/casing.h"

#include <unicode/uchar.h>

#include "base/utf8.h"

namespace tolva::platform::unicode {

char32_t toLower(char32_t c) {
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

char32_t toUpper(char32_t c) {
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

char32_t toTitle(char32_t c) {
    return static_cast<char32_t>(u_totitle(static_cast<UChar32>(c)));
}

char32_t fold(char32_t c) {
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

std::string toLower(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        auto b = static_cast<unsigned char>(s[0]);
        if (b < 0x80) {
            out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b + ('a' - 'A')) : s[0]);
            s.remove_prefix(1);
            continue;
        }
        auto d = utf8::decode(s);
        if (d.rune == utf8::kRuneError && d.size == 1) {
            out.push_back(s[0]);
        } else {
            utf8::append(out, toLower(d.rune));
        }
        s.remove_prefix(static_cast<size_t>(d.size));
    }
    return out;
}

}  // namespace tolva::platform::unicode
