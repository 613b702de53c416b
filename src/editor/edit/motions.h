#pragma once

#include <cstdint>

#include "base/function_ref.h"
#include "editor/document/selection.h"
#include "editor/editor.h"

// The cursor motions of the editor commands, over every selection at once.
namespace tolva::editor {

// Where a selection's head goes.
using HeadTarget = FunctionRef<int64_t(const Sel&)>;

// Moves every head to its target, carried out of hidden lines and replaced
// ranges; without `extend` the anchors follow. Stores the list with a reveal
// and ends the undo group. Always true.
bool move(Editor& e, bool extend, HeadTarget target);
// Moves every head by display rows (negative up) keeping each selection's
// goal x; a collapsing motion starts from the selection's start going up and
// its end going down.
bool moveRows(Editor& e, bool extend, int64_t rows);
// The number of rows a page motion moves: the whole lines of the viewport
// less two, at least one.
int64_t pageRows(const Editor& e);
// The height of one line, at least 1.
double lineHeightOf(const Editor& e);

// On a continuation row, that row's start; otherwise toggles between the end
// of the line's indentation and the line's start.
int64_t smartHome(const Editor& e, int64_t offset);
// The end of the offset's display row: the line's end on the last row, else
// before the space at which the row wrapped.
int64_t rowEnd(const Editor& e, int64_t offset);
// The start of the first blank line after non-blank ones in the direction
// (+1 down, -1 up); the text's end or start when there is none.
int64_t paragraph(const Editor& e, int64_t offset, int direction);
// Carries a motion's target out of folded and replaced lines; a block
// standing in for replaced lines stops it at their start (or, leaving it
// forward, their end).
int64_t overFolds(Editor& e, int64_t origin, int64_t target);
// From around the pair enclosing the head to its other side.
int64_t toBracket(Editor& e, int64_t head);

// Ends the buffer's undo group and closes the completion menu.
void endGroup(Editor& e);

}  // namespace tolva::editor
