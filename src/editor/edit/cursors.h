#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

// Several cursors and selection growth: occurrence selection, carets added
// above and below, and selections grown and shrunk through syntactic units.
namespace tolva::editor {

class Editor;

// Whether a match at the offset may be used.
using MatchTest = std::function<bool(int64_t)>;

// The first acceptable occurrence of `needle` starting at or after `from`,
// wrapping to the text start; -1 when none. With `whole` a match must be a
// whole word; `skip`, when given, must accept it.
int64_t searchFwd(std::string_view text, std::string_view needle, int64_t from, bool whole,
                  std::string_view extra, const MatchTest& skip);
// The last acceptable occurrence starting before `from`, wrapping to the text
// end; -1 when none.
int64_t searchBack(std::string_view text, std::string_view needle, int64_t from, bool whole,
                   std::string_view extra, const MatchTest& skip);

// From a caret, selects the word and starts whole-word mode; from a
// selection, adds the next (or previous) occurrence of its text that no
// selection overlaps, wrapping.
bool selectNext(Editor& e, bool backwards);
// Every occurrence of the primary selection's text (or the word at its caret)
// becomes a selection; the primary stays primary.
bool selectAllMatches(Editor& e);
// Adds a caret one row above (-1) or below (+1) the outermost caret at the
// primary's column; the other direction takes the last added caret back.
bool addCursor(Editor& e, int direction);
// Grows every selection one syntactic step; selectSmaller takes the steps
// back one at a time.
bool selectLarger(Editor& e);
bool selectSmaller(Editor& e);

// The next larger range around start..end: a syntax node, the word at a
// caret, a string's contents or quotes, brackets, whole lines, the text.
std::pair<int64_t, int64_t> larger(Editor& e, int64_t start, int64_t end);
// The contents of the string literal around start..end on one line.
std::optional<std::pair<int64_t, int64_t>> stringAround(Editor& e, int64_t start, int64_t end);

}  // namespace tolva::editor
