#pragma once

#include "app/ui/window/bars.h"

// The tab switcher: while tab cycling runs over two or more documents, a
// centred list of the recently used ones with the pick highlighted. A click
// on a row, or a press outside, ends the cycle there. UI thread.
namespace tolva::app::window {

// Builds the switcher overlay, or nothing when no cycle of two runs.
void tabSwitcherView(ui::Context& c, WindowView& view, const BarsSlots& env);

}  // namespace tolva::app::window
