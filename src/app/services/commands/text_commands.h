#pragma once

#include <string>

#include "base/function_ref.h"
#include "editor/state.h"

// Text operations the command rows run on a document's editor state: each
// reads one snapshot of the buffer taken at its start and changes the text
// with one edit, so one undo restores it. UI thread.
namespace tolva::app {

// Deletes the blank lines (empty after trimming white space) of the lines the
// selections cover, or of the whole document for a single caret. A selection
// ending at a line start does not take that line; overlapping spans merge.
// With `surplus`, only the lines after the first of each run of blank lines
// within a span go. The last line is emptied, keeping the break before it.
void deleteBlankLines(editor::State& st, bool surplus);

// Selects the span of every selection (the word around a caret; the
// selection, with `trim` less its white space at both ends), runs
// `conversion` on them and puts the selections that gave no span back,
// moved by the change in length of the converted spans before them. Without
// any span nothing happens.
void caseSpans(editor::State& st, bool trim, FunctionRef<void()> conversion);

// Upper-case letters of every selection become lower case, every other rune
// upper case; each result is left selected forward. Bytes that are not UTF-8
// stay as they are.
void swapCase(editor::State& st);

// The text of one indentation level, as the editor's own indenting uses.
std::string indentUnit(editor::State& st);

}  // namespace tolva::app
