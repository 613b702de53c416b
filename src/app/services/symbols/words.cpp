/*
 * Tests runes and cuts the word out of a line by adding a caller's UTF-8 string of extra
 * characters to the editor's own word rules.
 */
#include "app/services/symbols/words.h"

#include "base/utf8.h"
#include "editor/edit/words.h"

namespace tolva::app::symbols {

bool isWordRune(char32_t r, std::string_view extra) {
    if (editor::isWordRune(r)) return true;
    while (!extra.empty()) {
        const utf8::Decoded d = utf8::decode(extra);
        if (d.rune == r) return true;
        extra.remove_prefix(static_cast<std::size_t>(d.size));
    }
    return false;
}

std::string_view wordAt(std::string_view s, int64_t at, std::string_view extra) {
    const int64_t start = editor::wordStart(s, at, extra);
    // Searched from `start`, so an `at` inside the word still yields all of it.
    const int64_t end = editor::wordEnd(s, start, extra);
    return s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace tolva::app::symbols
