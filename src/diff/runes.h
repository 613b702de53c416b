#pragma once

#include <string_view>

namespace tolva::diff::detail {

// Unicode classes the word and character tokens need.
bool isSpace(char32_t r);
// "_", a letter or a decimal digit.
bool isWord(char32_t r);
// Continues the character before it: a non-spacing or enclosing mark, the
// zero-width joiner or a variation selector.
bool extendsCharacter(char32_t r);

// Whether `s` holds only white space other than "\n".
bool onlyBlanks(std::string_view s);

}  // namespace tolva::diff::detail
