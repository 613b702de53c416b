#pragma once

#include "app/ui/effects/carets.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::effects {

// A unit source over the process-wide generator, seeded by the system once.
Unit systemUnit();

// Fills the window's `drawRampage` and `drawCarets` slots: the settings'
// `typing_mode` and `cursor_style`, the frame's scheme colours and `unit`
// for random numbers.
void installEffects(window::WindowSlots& hooks, window::WindowView& view, Unit unit);

}  // namespace tolva::app::effects
