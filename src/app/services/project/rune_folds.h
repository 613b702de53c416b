#pragma once

#include <string>
#include <vector>

// Case equality of single runes under Unicode simple case folding: no rune
// ever matches two.
namespace tolva::app::project {

// Whether `a` and `b` are equal, the same ASCII letter in two cases, or fold
// to the same rune.
bool fifEqualFoldRune(char32_t a, char32_t b);

// The UTF-8 forms of every rune case-equal to `r`, walking its folding orbit
// upward from `r` (A-Z taken as a-z): one-byte forms first, then longer ones.
// "k" gives k, K and U+212A.
std::vector<std::string> fifRuneFolds(char32_t r);

}  // namespace tolva::app::project
