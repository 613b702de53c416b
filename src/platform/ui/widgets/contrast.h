#pragma once

#include "platform/ui/color.h"

// How far apart two colours read: relative luminance and contrast ratio as
// the web's accessibility guidelines define them (sRGB; alpha plays no part).
namespace tolva::platform::ui::widgets {

// 0 for black … 1 for white.
double luminance(Color c);

// 1 (the same luminance) … 21 (black on white), either order.
double contrastRatio(Color a, Color b);

// `line` moved towards `toward` in twentieths until it stands at least
// `ratio` off `ground`; `toward` when no step gets there.
Color liftedOff(Color line, Color ground, Color toward, double ratio);

}  // namespace tolva::platform::ui::widgets
