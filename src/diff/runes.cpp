/*
 * Sorts characters into classes with ICU's Unicode data, for the tokenizers and for the joining of
 * changed ranges.
 */
#include "diff/runes.h"

#include <unicode/uchar.h>

#include "base/utf8.h"

namespace tolva::diff::detail {

bool isSpace(char32_t r) {
    return u_isUWhiteSpace(static_cast<UChar32>(r));
}

bool isWord(char32_t r) {
    if (r == '_') return true;
    // Combining marks are not listed, so a separate accent ends a run of word characters.
    switch (u_charType(static_cast<UChar32>(r))) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        case U_DECIMAL_DIGIT_NUMBER:
            return true;
        default:
            return false;
    }
}

bool extendsCharacter(char32_t r) {
    // The joiner is a format character, so the mark types below would miss it.
    if (r == 0x200D || (r >= 0xFE00 && r <= 0xFE0F)) return true;
    const auto type = u_charType(static_cast<UChar32>(r));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// An empty string counts as blank, which lets ranges that touch be joined.
bool onlyBlanks(std::string_view s) {
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decode(s);
        if (d.rune == '\n' || !isSpace(d.rune)) return false;
        s.remove_prefix(static_cast<size_t>(d.size));
    }
    return true;
}

}  // namespace tolva::diff::detail
