#pragma once

#include "platform/ui/window.h"

namespace tolva::platform::ui::widgets {

struct ScrollViewOptions {
    Axis axis = Axis::Vertical;
    float maxHeight = kUnset;  // content-sized up to this height
    bool grow = false;         // fills the room of its column instead
};

// A scroll view keyed `key` (its offset is kept under the key) holding
// `content`, with the wheel and the toolkit's scroll bar: drawn over the
// content's edge while there is something to scroll, dragged by its thumb,
// a press on the track centring the thumb on the pointer.
El scrollView(Context& c, Key key, El content, const ScrollViewOptions& options = {});

}  // namespace tolva::platform::ui::widgets
