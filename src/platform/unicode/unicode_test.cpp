/*
 * Checks the property and casing functions against tables of single code points picked near the
 * borders between categories, scripts and case pairs. Each property test runs rows through several
 * predicates at once, so a row states what a code point is not as well as what it is. The casing
 * tests cover single-rune mappings first, then whole UTF-8 strings, where invalid bytes and
 * changes of length come into play.
 */
#include <gtest/gtest.h>

#include "platform/unicode/casing.h"
#include "platform/unicode/properties.h"

namespace tolva::platform::unicode {
namespace {

TEST(UnicodeProperties, Categories) {
    struct Case {
        char32_t c;
        bool letter, upper, digit, mark, space;
    };
    const Case cases[] = {
        {U'a', true, false, false, false, false},
        {U'Z', true, true, false, false, false},
        {U'5', false, false, true, false, false},
        {U'_', false, false, false, false, false},
        {U' ', false, false, false, false, true},
        {U'\t', false, false, false, false, true},
        {0x85, false, false, false, false, true},     // next line
        {0xA0, false, false, false, false, true},     // no-break space
        {0x3000, false, false, false, false, true},   // ideographic space
        {0x200B, false, false, false, false, false},  // zero width space is not White_Space
        {U'é', true, false, false, false, false},
        {U'Ж', true, true, false, false, false},
        {U'漢', true, false, false, false, false},
        {0x01C5, true, false, false, false, false},   // title case Dž is not Lu
        {0x0663, false, false, true, false, false},   // Arabic-Indic three
        {0x2163, false, false, false, false, false},  // Roman numeral four is Nl
        {0x0301, false, false, false, true, false},   // combining acute
        {0x0903, false, false, false, false, false},  // Devanagari visarga is Mc
        {0xFFFD, false, false, false, false, false},
        {0x110000, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // A failure inside the loop would not say which row it came from; the trace adds the code
        // point as a decimal number.
        SCOPED_TRACE(static_cast<uint32_t>(c.c));
        EXPECT_EQ(isLetter(c.c), c.letter);
        EXPECT_EQ(isUpper(c.c), c.upper);
        EXPECT_EQ(isDecimalDigit(c.c), c.digit);
        EXPECT_EQ(isNonSpacingMark(c.c), c.mark);
        EXPECT_EQ(isWhiteSpace(c.c), c.space);
    }
}

TEST(UnicodeProperties, LowerMarksPunctuationAndScripts) {
    struct Case {
        char32_t c;
        bool lower, mark, punct;
        // One letter instead of four flags: a row can claim at most one script, and the other
        // predicates must then return false.
        char script;  // h Han, i Hiragana, k Katakana, g Hangul, - none of them
    };
    const Case cases[] = {
        {U'a', true, false, false, '-'},
        {U'A', false, false, false, '-'},
        {0x01C5, false, false, false, '-'},  // title case is neither
        {U'ß', true, false, false, '-'},
        {0x0301, false, true, false, '-'},  // Mn
        {0x0903, false, true, false, '-'},  // Mc
        {0x20DD, false, true, false, '-'},  // Me, combining enclosing circle
        {U'.', false, false, true, '-'},
        {U'_', false, false, true, '-'},  // Pc
        {U'(', false, false, true, '-'},
        {U'+', false, false, false, '-'},   // a symbol, not punctuation
        {0x3002, false, false, true, '-'},  // ideographic full stop
        {U'漢', false, false, false, 'h'},
        {0x3005, false, false, false, 'h'},  // iteration mark
        {U'ひ', false, false, false, 'i'},
        {U'カ', false, false, false, 'k'},
        {0xFF76, false, false, false, 'k'},  // half-width katakana
        {0x30FC, false, false, false, '-'},  // prolonged sound mark is Common
        {U'한', false, false, false, 'g'},
        {0x110000, false, false, false, '-'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.c));
        EXPECT_EQ(isLower(c.c), c.lower);
        EXPECT_EQ(isMark(c.c), c.mark);
        EXPECT_EQ(isPunct(c.c), c.punct);
        // Each predicate is compared with a test for its own letter, so '-' demands false from all
        // four.
        EXPECT_EQ(isHan(c.c), c.script == 'h');
        EXPECT_EQ(isHiragana(c.c), c.script == 'i');
        EXPECT_EQ(isKatakana(c.c), c.script == 'k');
        EXPECT_EQ(isHangul(c.c), c.script == 'g');
    }
}

TEST(UnicodeProperties, ClosingPunctuation) {
    // The casts give every element the type char32_t; a bare 0x300D is an int, and the list would
    // then have no single element type.
    for (char32_t c : {U')', U']', U'}', char32_t(0x300D), char32_t(0xFF09), char32_t(0x201D)}) {
        EXPECT_TRUE(isClosingPunct(c)) << static_cast<uint32_t>(c);
    }
    // U+300C and U+201C are the opening partners of U+300D and U+201D above, so a test for
    // brackets or quotes of either direction would fail here.
    for (char32_t c : {U'(', U',', char32_t(0x300C), char32_t(0x201C), U'a', char32_t(0x110000)}) {
        EXPECT_FALSE(isClosingPunct(c)) << static_cast<uint32_t>(c);
    }
}

TEST(UnicodeCasing, SimpleMappings) {
    EXPECT_EQ(toLower(U'A'), U'a');
    EXPECT_EQ(toLower(U'Ж'), U'ж');
    EXPECT_EQ(toLower(0x212A), U'k');  // Kelvin sign
    EXPECT_EQ(toUpper(U'ß'), U'ß');    // no single-rune upper form
    EXPECT_EQ(toUpper(U'q'), U'Q');
    // Two folds are compared with each other, not with a fixed rune, so the test leaves open which
    // member of a group fold returns.
    EXPECT_EQ(fold(U'S'), fold(0x017F));  // long s folds like s
    EXPECT_EQ(fold(U'K'), fold(0x212A));
    // Rules out a fold that maps everything to one value, which would pass the two lines above.
    EXPECT_NE(fold(U'a'), fold(U'b'));
}

// orbitMin gives the smallest code point among runes that differ only in case. For k these are
// U+004B, U+006B and U+212A, so all of them give U+004B, which is K. Runes without case give
// themselves.
TEST(UnicodeCasing, OrbitMinimum) {
    struct Case {
        char32_t in, want;
    };
    const Case cases[] = {
        {U'a', U'A'},   {U'A', U'A'},     {U'k', U'K'},     {0x212A, U'K'},  // Kelvin sign
        {U's', U'S'},   {0x017F, U'S'},   {U'é', U'É'},     {U'É', U'É'},
        {U'ω', 0x03A9}, {0x2126, 0x03A9},  // ohm sign
        {U'1', U'1'},   {U'/', U'/'},     {0xFFFD, 0xFFFD}, {U'中', U'中'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uint32_t(orbitMin(c.in)), uint32_t(c.want)) << uint32_t(c.in);
    }
}

TEST(UnicodeCasing, LowerString) {
    EXPECT_EQ(toLower("SELECT Straße"), "select straße");
    // The byte 0xFF is not valid UTF-8: it must come through unchanged, and lowering must go on
    // after it.
    EXPECT_EQ(toLower("ÀÉ\xff"
                      "X"),
              "àé\xff"
              "x");
    // The three bytes of U+212A become one, so the result can be shorter than the input.
    EXPECT_EQ(toLower("\xE2\x84\xAA"), "k");
    EXPECT_EQ(toLower(""), "");
}

}  // namespace
}  // namespace tolva::platform::unicode
