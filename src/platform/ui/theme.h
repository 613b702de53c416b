#pragma once

#include <string>

#include "platform/ui/color.h"

namespace tolva::platform::ui {

// The interface theme of a window: every visual choice the toolkit itself
// makes comes from here. The window interface replaces it each frame.
struct Theme {
    bool dark = false;
    std::string fontFamily = "sans-serif";
    float fontSize = 13;
    float spacing = 4;  // the spacing unit
    float radius = 6;
    Color background = Color::rgb(0xFFFFFF);
    Color surface = Color::rgb(0xF6F6F7);
    Color border = Color::rgb(0xD9D9DE);
    Color text = Color::rgb(0x1F2328);
    Color mutedText = Color::rgb(0x6B7280);
    Color accent = Color::rgb(0x2F6FEB);
    Color selection = Color::rgb(0x2F6FEB, 64);
    Color danger = Color::rgb(0xD1242F);
    Color focusRing = Color::rgb(0x2F6FEB, 160);
    float focusRingWidth = 2;
    float splitGap = 1;       // the default gap between split panes
    float splitMinPane = 40;  // the default smallest pane
    float dividerGrab = 3;    // pointer slop on either side of a divider
    float dragThreshold = 4;  // pointer travel before a press becomes a drag
    float scrollbarWidth = 10;
    Color tooltipBackground = Color::rgb(0x1F2328, 235);
    Color tooltipText = Color::rgb(0xFFFFFF);
    int tooltipDelayMs = 600;  // the pointer rests this long before a tooltip shows
};

}  // namespace tolva::platform::ui
