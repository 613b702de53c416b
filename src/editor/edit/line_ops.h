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
bool deleteLines(editor& e);
// Swaps the lines of each selection with the line above (direction below 0)
// or below (above 0).
// Every moved line keeps its own line ending and folds move with the lines.
bool moveLines(editor& e, int direction);
// Copies the lines of each selection below them; the selections go with the
// copy unless `up` keeps them on the upper of the two.
bool duplicateLines(editor& e, bool up);
// Joins each line with the next one, or all lines of a multi-line selection.
bool joinLines(editor& e);
// Swaps the graphemes around each caret.
bool transpose(editor& e);

enum class lineOrder { sort, sortCaseInsensitive, reverse, unique };
// Reorders the lines of each selection; a single caret or a selection inside
// one line takes the whole text.
bool manipulateLines(editor& e, lineOrder order);

enum class caseStyle { upper, lower, title, snake, kebab, camel, pascal };
// `text` in the given style; bytes that are not UTF-8 are kept.
std::string convertCase(std::string_view text, caseStyle style);
// Converts each selection, a caret first taking the word at it, and leaves
// the converted texts selected.
bool convertCase(editor& e, caseStyle style);

}  // namespace tolva::editor
