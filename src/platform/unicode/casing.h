#pragma once

#include <string>
#include <string_view>

// Simple (one code point to one code point) case mapping and folding.
namespace tolva::platform::unicode {

char32_t toLower(char32_t c);
char32_t toUpper(char32_t c);
// The form that starts a word: differs from upper case for digraphs like U+01C6.
char32_t toTitle(char32_t c);

// Simple case folding: two code points are equal ignoring case when their
// folds are equal.
char32_t fold(char32_t c);

// The smallest code point whose `fold` equals that of `c`, so every member of
// a folding orbit ("k", "K" and the Kelvin sign) answers the same ("K"). The
// table is built once, on first use, from any thread.
char32_t orbitMin(char32_t c);

// `s` with every rune lower-cased by `toLower`; bytes that are not valid
// UTF-8 are kept as they are.
std::string toLower(std::string_view s);

}  // namespace tolva::platform::unicode
