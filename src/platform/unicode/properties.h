#pragma once

// Character properties of single code points, from the Unicode character
// database. Values past U+10FFFF and surrogates have none of them.
namespace tolva::platform::unicode {

// General category L (Lu, Ll, Lt, Lm, Lo).
bool isLetter(char32_t c);

// General category Lu.
bool isUpper(char32_t c);

// General category Ll.
bool isLower(char32_t c);

// General category Nd.
bool isDecimalDigit(char32_t c);

// General category Mn.
bool isNonSpacingMark(char32_t c);

// General categories Mn, Mc and Me.
bool isMark(char32_t c);

// General category P (Pc, Pd, Ps, Pe, Pi, Pf, Po).
bool isPunct(char32_t c);

// General categories Pe and Pf: punctuation that closes a bracket or quote.
bool isClosingPunct(char32_t c);

// The Script property (not Script_Extensions) of the code point.
bool isHan(char32_t c);
bool isHiragana(char32_t c);
bool isKatakana(char32_t c);
bool isHangul(char32_t c);

// The White_Space property (includes U+0085 and U+00A0).
bool isWhiteSpace(char32_t c);

}  // namespace tolva::platform::unicode
