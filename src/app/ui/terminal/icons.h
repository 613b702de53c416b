#pragma once

#include "platform/ui/color.h"
#include "platform/ui/element.h"

namespace tolva::app::terminal {

// The dock's outline icons, drawn in a 16 × 16 view box scaled to `size`,
// stroked in `color` with round caps.
enum class Icon { Terminal, ChevronUp, ChevronDown, Close };

platform::ui::El icon(Icon which, float size, platform::ui::Color color);

}  // namespace tolva::app::terminal
