#pragma once

#include "platform/ui/event.h"
#include "platform/ui/geometry.h"

namespace tolva::editor {

// The input handler of the editor's overlay boxes: it declines every event,
// which still makes the box an input target of its own, so the editor's
// pointer handling and text selection beneath never reach into it. A stand-in
// for the editor element's `shield`, which replaces it.
inline bool shieldStandIn(const platform::ui::Event&, const platform::ui::Rect&) {
    return false;
}

}  // namespace tolva::editor
