#pragma once

#include <string_view>

#include "editor/edit/commands.h"
#include "editor/editor.h"
#include "platform/ui/event.h"

// The editor's handling of input events. Pointer positions are in the
// editor's box (its top-left corner is 0, 0); the view moves window
// positions there before handing events on.
namespace tolva::editor {

// The one entry for every event: the host's hook sees it first (not the
// second stroke of a chord), then the editor routes it against a current
// view. Whether the event was consumed; an unconsumed one goes to the host.
bool input(Editor& e, const platform::ui::Event& ev);

// Routes one event by its kind; `input` runs it inside the stale-view retry.
bool dispatch(Editor& e, const platform::ui::Event& ev);

// A key press: the host's bindings, then the defaults, with chords and the
// read-only filter. A cancel, tab, backtab or go-to-definition that did
// nothing is not consumed, so the host sees the key.
bool key(Editor& e, const platform::ui::KeyDown& k);

// Runs the command of a named edit action ("copy", "paste", ...); false for
// a name the editor does not know.
bool editAction(Editor& e, std::string_view name);

// Whether a read-only editor refuses the command when a key asks for it:
// undo, redo, cut and the editing commands.
bool refusedWhenReadOnly(Command c);

}  // namespace tolva::editor
