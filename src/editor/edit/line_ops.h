#pragma once

#include <string>
#include <string_view>

#include "editor/editor.h"

// Operations on the whole lines of the selections and on the case of words.
// Each builds one batch, applied as an undo step of its own; each answers
// whether the batch was applied.
namespace tolva::editor {

// Deletes the lines of the selections; carets keep their rune column where
// the line allows it.
bool deleteLines(Editor& e);
// Swaps the lines of each selection with the line above (direction below 0)
// or below (above 0).
// Every moved line keeps its own line ending and folds move with the lines.
bool moveLines(Editor& e, int direction);
// Copies the lines of each selection below them; the selections go with the
// copy unless `up` keeps them on the upper of the two.
bool duplicateLines(Editor& e, bool up);
// Joins each line with the next one, or all lines of a multi-line selection.
bool joinLines(Editor& e);
// Swaps the graphemes around each caret.
bool transpose(Editor& e);

enum class LineOrder { sort, sortCaseInsensitive, reverse, unique };
// Reorders the lines of each selection; a single caret or a selection inside
// one line takes the whole text.
bool manipulateLines(Editor& e, LineOrder order);

enum class CaseStyle { upper, lower, title, snake, kebab, camel, pascal };
// `text` in the given style; bytes that are not UTF-8 are kept.
std::string convertCase(std::string_view text, CaseStyle style);
// Converts each selection, a caret first taking the word at it, and leaves
// the converted texts selected.
bool convertCase(Editor& e, CaseStyle style);

}  // namespace tolva::editor
