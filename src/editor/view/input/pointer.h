#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "editor/editor.h"
#include "editor/view/measure/heights.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"

// Pointer presses, moves and hover tracking over the editor's box. Positions
// are in the box; content coordinates are x - frame.textX + scroll.x, y + scroll.y.
namespace tolva::editor {

// A button press: caret placement, word, line and column selection, extra
// carets, definition clicks, gutter and scroll-bar presses. A secondary press
// only places the caret and is never consumed, so the host can show its menu.
bool pointerDown(Editor& e, const platform::ui::PointerDown& d);
// A move: drags a gesture or a scroll-bar thumb, else tracks the region, the
// gutter line, the definition link and the hover rest offset. Whether
// anything the view shows changed.
bool pointerMove(Editor& e, const platform::ui::PointerMove& m);
// A primary press in the gutter: host blocks, folding, the host's handler or
// line selection.
bool gutterPress(Editor& e, const platform::ui::PointerDown& d);

// What lies under a point of the box.
PointerRegion regionAt(Editor& e, float x, float y);
// The offset of the text under the point, or -1 off the text: outside the
// text region, over a host block, below the text or past a line's end.
int64_t textAt(Editor& e, float x, float y);
// The word a definition click at the pointer would follow; (0, 0) for none.
std::pair<int64_t, int64_t> linkAt(Editor& e, platform::ui::Mods mods);

struct BlockHit {
    LineBlock row;
    // In the box.
    platform::ui::Rect rect;
};
// The layout row at a content y, among the blocks around its line.
std::optional<BlockHit> blockAt(Editor& e, double y);
// The folded line whose placeholder lies at the content point.
std::optional<int64_t> foldPlaceholderAt(Editor& e, float x, double y);

}  // namespace tolva::editor
