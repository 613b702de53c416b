#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "rope/text.h"

// Word boundaries for cursor motion, deletion by word and word selection.
// Offsets are byte offsets; every result lies within the text.
namespace tolva::editor {

enum CharClass : int { classSpace = 0, classOther = 1, classWord = 2 };

// "_", letters and decimal digits.
bool isWordRune(char32_t r);

// Han, Hiragana and Katakana word runes from U+2E80 up, and the two
// prolonged sound marks: each is a word by itself.
bool standsAlone(char32_t r);

// `extra` holds the language's additional word characters.
int classOf(char32_t r, std::string_view extra);

// A stand-alone boundary between two runes of class `cls`.
bool apart(int cls, char32_t before, char32_t after);

// Sub-word boundaries inside a word: around "_" runs, lower to upper case,
// and before the last capital of a run that a lower-case rune follows.
// `after` is the offset just past `next`.
bool subwordBreak(char32_t prev, char32_t next, const rope::Text& text, int64_t after);
bool subwordBreakBack(char32_t prev, char32_t next);

int64_t wordRight(const rope::Text& text, int64_t offset, std::string_view extra, bool subword);
int64_t wordLeft(const rope::Text& text, int64_t offset, std::string_view extra, bool subword);

// The run of one class around the offset, within its line. A caret just
// after a word gives that word; an empty line gives (offset, offset).
std::pair<int64_t, int64_t> wordAt(const rope::Text& text, int64_t offset, std::string_view extra);

// Within one line's text `s`: the start of the word runes ("_", letters,
// decimal digits and `extra`) that end at byte `at`, and the end of those that
// begin there; `at` itself when none do. `at` is clamped to `s`.
int64_t wordStart(std::string_view s, int64_t at, std::string_view extra);
int64_t wordEnd(std::string_view s, int64_t at, std::string_view extra);

// No word rune touches [start, end) of `s` on either side.
bool isWholeWord(std::string_view s, int64_t start, int64_t end, std::string_view extra);

}  // namespace tolva::editor
