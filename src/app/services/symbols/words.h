#pragma once

#include <cstdint>
#include <string_view>

// The word test of definitions and completion: "_", a Unicode letter, a
// Unicode decimal digit or one of the language's extra word characters. The
// bounds within a line are the editor's `wordStart` and `wordEnd`
// (editor/edit/words.h), which follow the same test.
namespace tolva::app::symbols {

bool isWordRune(char32_t r, std::string_view extra);

// The word around byte `at` of the line `s`: back over word runes, then
// forward; empty when no word rune touches `at`. `at` is clamped to `s`.
std::string_view wordAt(std::string_view s, int64_t at, std::string_view extra);

}  // namespace tolva::app::symbols
