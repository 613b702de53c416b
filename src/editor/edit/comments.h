#pragma once

#include "editor/editor.h"

// Toggling line and block comments with the markers of the buffer's language.
// Each answers whether its batch was applied; false without a language or
// without the markers it needs.
namespace tolva::editor {

// Comments the lines of every selection at their smallest indentation, or
// uncomments them when every non-blank line already is. A language with only
// block comments toggles a block comment instead.
bool toggleComment(Editor& e);

// Wraps each selection, or a caret's line after its indentation, in the block
// markers, or unwraps it when it is wrapped already.
bool toggleBlockComment(Editor& e);

}  // namespace tolva::editor
