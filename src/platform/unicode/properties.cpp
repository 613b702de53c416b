#include "platform/unicode/properties.h"

#include <unicode/uchar.h>

namespace tolva::platform::unicode {

namespace {

int8_t category(char32_t c) {
    return u_charType(static_cast<UChar32>(c));
}

}  // namespace

bool isLetter(char32_t c) {
    return u_isalpha(static_cast<UChar32>(c));
}

bool isUpper(char32_t c) {
    return category(c) == U_UPPERCASE_LETTER;
}

bool isDecimalDigit(char32_t c) {
    return category(c) == U_DECIMAL_DIGIT_NUMBER;
}

bool isNonSpacingMark(char32_t c) {
    return category(c) == U_NON_SPACING_MARK;
}

bool isWhiteSpace(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

}  // namespace tolva::platform::unicode
