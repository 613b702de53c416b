#pragma once

#include <optional>

#include "platform/ui/display_list.h"

namespace tolva::platform::ui {

// Where two display lists draw differently, in device pixels: the union of
// the ink of the operations that differ between their common start and
// common end (an empty rect when they draw the same). None when a clip or
// layer differs or the scale does, which only a whole redraw can follow.
std::optional<Rect> damageBetween(const DisplayList& shown, const DisplayList& next);

}  // namespace tolva::platform::ui
