#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "base/function_ref.h"
#include "editor/state.h"
#include "platform/ui/element.h"
#include "platform/ui/event.h"

// The window's layer over a code editor's input: mouse gestures rewritten to
// the editor's own (Ctrl+click adds a caret, Alt+click removes selections,
// the middle button or Shift with the secondary one selects columns), a
// pending window chord ended by a key or a press that reaches the editor,
// and the editor clipboard record emptied when it grows past 16 MiB. UI
// thread.
namespace tolva::app {

struct Doc;

namespace window {

struct Chords;

// The clipboard record is emptied when its text grows past this.
inline constexpr std::size_t kClipboardLimit = std::size_t(16) << 20;

// What a pointer press becomes.
enum class Gesture {
    unchanged,  // handed on as it came
    altClick,   // Ctrl+click: now the editor's add-a-caret click (Alt)
    columns,    // now the editor's column gesture (Alt+Shift, one click)
    subtract,   // Alt+click: removes the selections under the pointer
};

// Rewrites a press by its button and modifiers (see Gesture).
Gesture rewriteGesture(platform::ui::PointerDown& d);

// A move or release while a column drag runs: its button becomes the
// primary one; a release ends the drag (`columns` cleared).
void followColumns(platform::ui::Event& e, bool& columns);

// Hands an event to the editor element's own handling.
using Deliver = FunctionRef<bool(const platform::ui::Event&)>;

// Alt+click: the press as a plain click and its release go to the editor,
// which puts the primary caret at the pointer; every selection that held
// that offset (both ends included) is dropped. With none left the caret
// stays at the clicked offset.
void subtract(editor::State& st, const platform::ui::PointerDown& d, Deliver deliver);

// Empties the editor clipboard record when its text is longer than
// kClipboardLimit; whether it did.
bool guardClipboard();

// The slots of the glue.
struct GlueSlots {
    // Gives freed memory back to the system (the periodic reclamation).
    std::function<void()> scheduleRelease;
};

// Installs the glue as `editor`'s input handler, around the handler the
// editor element already has. It holds the document weakly: a tab closed
// earlier in the same batch of events is found gone, and its events are not
// taken. `chords` and `slots` must outlive the frame.
platform::ui::El input(platform::ui::El editor, const std::shared_ptr<Doc>& doc, Chords& chords,
                       const GlueSlots& slots);

// The editor's own input hook while a chord waits: text and composition are
// swallowed, so a letter meant as the second stroke inserts nothing.
bool chordSwallows(const Chords& chords, const platform::ui::Event& e);

}  // namespace window
}  // namespace tolva::app
