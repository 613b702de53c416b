#pragma once

#include "base/function_ref.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace tolva::platform::ui {
class Painter;
}  // namespace tolva::platform::ui

// The change bar at the gutter's left edge and in a comparison's removed
// lines: solid, or striped in a pattern fixed to the content so that it
// moves with the text when it scrolls.
namespace tolva::editor {

class Editor;

// Calls `fill` for each stripe of `r`: 2 px stripes every 4 px, starting
// where the content position `phase` (of r's top) is a multiple of 4; a
// stripe cut by r's edges is cut to them.
void barStripes(FunctionRef<void(platform::ui::Rect)> fill, platform::ui::Rect r, double phase);

// Paints a change bar over `r` (box coordinates of the editor's painter) in
// `color`: one fill, or with `stripes` stripes over the part of r inside the
// painter's visible rectangle, in phase with the editor's content.
void paintBar(const Editor& e, platform::ui::Painter& p, platform::ui::Rect r,
              platform::ui::Color color, bool stripes);

}  // namespace tolva::editor
