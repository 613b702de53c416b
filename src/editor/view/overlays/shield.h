#pragma once

#include "platform/ui/element.h"
#include "platform/ui/event.h"

namespace tolva::editor {

// The input handler of the editor's overlay boxes (find bar, go-to-line bar,
// completion menu, hover card, host popup): it takes no event, but having a
// handler makes the box an input target of its own, so the editor's pointer
// handling and text selection beneath never reach into it.
inline bool shield(const platform::ui::Event&, const platform::ui::Rect&) {
    return false;
}

}  // namespace tolva::editor
