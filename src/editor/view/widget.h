#pragma once

#include <memory>

#include "editor/editor.h"
#include "editor/state.h"
#include "editor/view/element_key.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

// The editor as one element of a window, built anew every frame from the
// record. Sections, and the files that implement them:
//   View, build: the element and its handlers     widget.cpp
//   the children: anchors, overlays, reveal       widget_children.cpp
//   the hover timers                              widget_timers.cpp
//   the element's key and the keys scoped in it   element_key.cpp
// UI thread only.
namespace tolva::editor {

// The state's editor as a focusable element, sized by its host (grow it to
// fill its place): a missing buffer is created
// empty and kept in the state; the options come from the state's fields.
platform::ui::El View(platform::ui::Context& c, State& s);

// One editor record as an element with the buffer and resolved options; a
// comparison builds each of its sides with it.
platform::ui::El build(Editor& e, platform::ui::Context& c, std::shared_ptr<Buffer> buffer,
                       Options opts);

// The find bar while it is open, then the go-to-line bar while it is open;
// a comparison calls it for its active side.
void buildBars(Editor& e, platform::ui::Context& c, platform::ui::El parent);

// An invisible 1 px anchor box at the caret place of the offset, keyed
// `name` within the editor's key and passing the pointer through; none when
// the offset lies on a hidden line no host block shows.
platform::ui::El boxAt(Editor& e, platform::ui::Key name, int64_t offset);

// Clears a pending `reveal.boxAt`; a content-sized editor first builds the
// "code reveal" box there and asks the enclosing scroll views to show it.
platform::ui::El buildReveal(Editor& e);

// The host popup attached to its anchor box: focused when it opens, closed
// by Escape or a press outside it.
void buildPopup(Editor& e, platform::ui::Context& c, platform::ui::El anchor);

}  // namespace tolva::editor
