/*
 * Maps single code points through ICU's simple case functions and builds a string lower-caser and
 * an orbit lookup on them. The string version handles ASCII directly and passes other valid runes
 * to the code point toLower. The orbit table costs two scans of the code point range on the first
 * orbitMin call and is only read afterwards.
 */
#include "platform/unicode/casing.h"

#include <unicode/uchar.h>

#include <unordered_map>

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

namespace {

// Code points whose orbit has more than one member, mapped to its smallest;
// every other code point is its own orbit.
std::unordered_map<char32_t, char32_t> buildOrbitMinima() {
    std::unordered_map<char32_t, char32_t> byFold;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        char32_t f = fold(c);
        if (f == c) continue;
        // The entry starts as the fold itself. For "k" (0x6B), "K" (0x4B) lowers it, and the later
        // Kelvin sign (0x212A) leaves it alone.
        auto [it, added] = byFold.try_emplace(f, f);
        if (c < it->second) it->second = c;
    }
    std::unordered_map<char32_t, char32_t> minima;
    // A second pass is needed because the minimum is final only now, and because fold targets such
    // as "k" were skipped above.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        auto it = byFold.find(fold(c));
        if (it != byFold.end()) minima.emplace(c, it->second);
    }
    return minima;
}

}  // namespace

char32_t orbitMin(char32_t c) {
    static const std::unordered_map<char32_t, char32_t> minima = buildOrbitMinima();
    auto it = minima.find(c);
    return it == minima.end() ? c : it->second;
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
        // An encoded kRuneError gives the same rune with a larger size, so the size marks the bad
        // byte.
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
