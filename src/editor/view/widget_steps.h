#pragma once

#include "editor/editor.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

// The steps of the widget's build that live in files of their own.
namespace tolva::editor {

// The pointer left the element, with no gesture or scroll-bar drag running:
// the hover rest and the hovered line are forgotten.
void pointerLeave(Editor& e, platform::ui::Context& c);
// Asks the host for hover once the pointer rested for the hover delay (600 ms
// when the option is not above 0), else asks for a build when it will have.
void hoverRequestTimer(Editor& e, platform::ui::Context& c);
// Closes a card the pointer opened 300 ms after the pointer left the editor,
// unless the pointer is over the card or focus is inside it.
void hoverHideTimer(Editor& e, platform::ui::Context& c);

// The element's children: the anchors first, then the host's elements, the
// bars (or a comparison side's blocks), completions, hover card, popup and
// the reveal box.
void buildChildren(Editor& e, platform::ui::Context& c, platform::ui::El el);

}  // namespace tolva::editor
