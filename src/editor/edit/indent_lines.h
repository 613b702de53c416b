#pragma once

#include "editor/editor.h"

// Indenting and outdenting whole lines, and the Tab key at carets. Each
// answers whether its batch was applied.
namespace tolva::editor {

// Adds one indentation level to every line of the selections (+1), or takes
// one away (-1): a tab, or the spaces back to the previous tab stop. Blank
// lines inside a multi-line selection are not indented.
bool indentLines(Editor& e, int direction);

// Inserts a tab, or the spaces up to the next tab stop, at every caret; with
// any text selected it indents the selected lines instead.
bool tab(Editor& e);

}  // namespace tolva::editor
