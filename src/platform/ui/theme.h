#pragma once

#include <string>

#include "platform/ui/color.h"

namespace tolva::platform::ui {

// How scroll bars look: the track across the bar, the thumb inside it.
struct ScrollbarStyle {
    float trackWidth = 10;
    float thumbWidth = 6;  // across the bar, centred in the track
    float radius = 3;      // of the thumb
    bool square = false;   // square thumb ends whatever the radius
    bool flush = false;    // the thumb fills the track's width
    float minThumb = 20;   // shortest thumb along the bar
    Color track = Color::rgb(0x000000, 10);
    Color thumb = Color::rgb(0x1F2328, 70);
    Color thumbHovered = Color::rgb(0x1F2328, 110);
    Color thumbActive = Color::rgb(0x1F2328, 150);
};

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
    Color surfaceHovered = Color::rgb(0xE5E6E8);
    Color surfacePressed = Color::rgb(0xD9DADD);
    Color border = Color::rgb(0xD9D9DE);
    Color text = Color::rgb(0x1F2328);
    Color mutedText = Color::rgb(0x6B7280);
    Color accent = Color::rgb(0x2F6FEB);
    Color accentHovered = Color::rgb(0x2C64D2);
    Color accentPressed = Color::rgb(0x285EC8);
    Color textOnAccent = Color::rgb(0xFFFFFF);
    Color inactiveAccent = Color::rgb(0x97B7F5);
    Color selection = Color::rgb(0x2F6FEB, 64);
    Color inactiveSelection = Color::rgb(0x6B7280, 56);  // in a field without the focus
    Color danger = Color::rgb(0xD1242F);
    Color warning = Color::rgb(0x9A6700);
    Color success = Color::rgb(0x1A7F37);
    Color focusRing = Color::rgb(0x2F6FEB, 160);
    float focusRingWidth = 2;
    float splitGap = 1;       // the default gap between split panes
    float splitMinPane = 40;  // the default smallest pane
    float dividerGrab = 3;    // pointer slop on either side of a divider
    float dragThreshold = 4;  // pointer travel before a press becomes a drag

    // The gap between an element and its focus ring.
    float focusRingOffset = 0;
    ScrollbarStyle scrollbar;
    Color tooltipBackground = Color::rgb(0x1F2328, 235);
    Color tooltipText = Color::rgb(0xFFFFFF);
    int tooltipDelayMs = 600;  // the pointer rests this long before a tooltip shows
    int transitionMs = 150;    // animated changes take this long, easing out
    int caretBlinkMs = 500;    // a text caret shows and hides this long; 0: it does not blink
};

}  // namespace tolva::platform::ui
