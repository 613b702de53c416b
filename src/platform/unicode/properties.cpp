/*
 * Answers yes-or-no questions about one code point from ICU's character data. Category tests
 * compare the general category with single values or a mask, script tests go through inScript, and
 * the letter and white space tests call ICU's own predicates.
 */
#include "platform/unicode/properties.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

namespace tolva::platform::unicode {

namespace {

int8_t category(char32_t c) {
    return u_charType(static_cast<UChar32>(c));
}

bool inScript(char32_t c, UScriptCode script) {
    UErrorCode err = U_ZERO_ERROR;
    UScriptCode got = uscript_getScript(static_cast<UChar32>(c), &err);
    // A failed lookup counts as no match. One script is compared, so U+30FC, whose script is
    // Common, is neither Hiragana nor Katakana.
    return U_SUCCESS(err) && got == script;
}

}  // namespace

bool isLetter(char32_t c) {
    return u_isalpha(static_cast<UChar32>(c));
}

bool isUpper(char32_t c) {
    // Title-case digraphs such as U+01C5 have a category of their own and are neither upper nor
    // lower.
    return category(c) == U_UPPERCASE_LETTER;
}

bool isLower(char32_t c) {
    return category(c) == U_LOWERCASE_LETTER;
}

bool isDecimalDigit(char32_t c) {
    return category(c) == U_DECIMAL_DIGIT_NUMBER;
}

bool isNonSpacingMark(char32_t c) {
    return category(c) == U_NON_SPACING_MARK;
}

bool isMark(char32_t c) {
    // The mask also takes in spacing and enclosing marks.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

bool isPunct(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_P_MASK) != 0;
}

bool isClosingPunct(char32_t c) {
    const int8_t gc = category(c);
    return gc == U_END_PUNCTUATION || gc == U_FINAL_PUNCTUATION;
}

bool isHan(char32_t c) {
    return inScript(c, USCRIPT_HAN);
}

bool isHiragana(char32_t c) {
    return inScript(c, USCRIPT_HIRAGANA);
}

bool isKatakana(char32_t c) {
    return inScript(c, USCRIPT_KATAKANA);
}

bool isHangul(char32_t c) {
    return inScript(c, USCRIPT_HANGUL);
}

bool isWhiteSpace(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

}  // namespace tolva::platform::unicode
