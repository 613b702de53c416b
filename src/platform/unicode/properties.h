#pragma once

// Character properties of single code points, from the Unicode character
// database. Values past U+10FFFF and surrogates have none of them.
namespace tolva::platform::unicode {

// General category L (Lu, Ll, Lt, Lm, Lo).
bool isLetter(char32_t c);

// General category Lu.
bool isUpper(char32_t c);

// General category Nd.
bool isDecimalDigit(char32_t c);

// General category Mn.
bool isNonSpacingMark(char32_t c);

// The White_Space property (includes U+0085 and U+00A0).
bool isWhiteSpace(char32_t c);

}  // namespace tolva::platform::unicode
