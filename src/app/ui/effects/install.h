#pragma once

#include "app/ui/effects/carets.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::effects {

// A unit source over a generator of its own, seeded by the system: each
// window's effects draw from theirs.
Unit systemUnit();

// Fills the window's `drawRampage` and `drawCarets` slots: the settings'
// `typing_mode` and `cursor_style`, the frame's scheme colours and `unit`
// for random numbers.
void installEffects(window::WindowSlots& slots, window::WindowView& view, Unit unit);

}  // namespace tolva::app::effects
