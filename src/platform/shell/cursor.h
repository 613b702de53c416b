#pragma once

#include "platform/ui/element.h"

namespace tolva::platform::shell {

// The system pointer shapes the interface uses.
enum class Cursor {
    arrow,
    text,
    hand,
    resizeHorizontal,
    resizeVertical,
    grab,
    grabbing,
    move,
    notAllowed,
};

// The native shape for the toolkit's; an inherited one is the arrow.
Cursor cursorFor(ui::Cursor c);

}  // namespace tolva::platform::shell
