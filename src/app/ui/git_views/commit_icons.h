#pragma once

#include "platform/ui/color.h"
#include "platform/ui/element.h"

// The outline icons of the commit view, drawn in a 16 × 16 box scaled to
// `size`, stroked in `color` with round caps and joins.
namespace tolva::app::git {

// Points down; `turn` rotates it clockwise by that many degrees (−90 points
// right, 180 up).
platform::ui::El chevronIcon(float size, platform::ui::Color color, float turn = 0);
// Two chevrons pointing at a line, and away from it.
platform::ui::El collapseIcon(float size, platform::ui::Color color);
platform::ui::El expandIcon(float size, platform::ui::Color color);
// A frame split down the middle, and a frame with two lines.
platform::ui::El sideBySideIcon(float size, platform::ui::Color color);
platform::ui::El unifiedIcon(float size, platform::ui::Color color);

}  // namespace tolva::app::git
