#pragma once

#include "platform/ui/virtual_list.h"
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

// A virtual list keyed `key` with the same scroll bar; the caller sizes what
// it returns (a height, or grow in a column).
El listView(Context& c, Key key, const ListRows& rows);

// Where a scroll bar is: the view's and the content's length and the offset.
struct BarPosition {
    float view = 0;
    float content = 0;
    float offset = 0;
};
using ReadBar = Fn<BarPosition()>;
using WriteBar = Fn<void(float offset)>;

// The toolkit's scroll bar keyed `barKey`, laid over its parent's right
// edge (or bottom edge): drawn while there is something to scroll, dragged
// by its thumb, a press on the track centring the thumb on the pointer.
// `read` gives the position when it paints and takes input; `write` scrolls.
El scrollBar(Context& c, Key barKey, bool horizontal, ReadBar read, WriteBar write);

}  // namespace tolva::platform::ui::widgets
