#pragma once

#include "platform/ui/display_list.h"
#include "platform/ui/geometry.h"
#include "platform/ui/theme.h"

namespace tolva::platform::ui::widgets {

// One scroll bar: the box it lies along (the track takes the box's right
// edge when vertical, its bottom edge when horizontal), the visible and the
// content length, the offset and the look.
struct ScrollbarBar {
    Rect box;
    bool horizontal = false;
    float view = 0;
    float content = 0;
    float offset = 0;
    ScrollbarStyle style;
    bool hovered = false;
    bool active = false;  // being dragged
};

enum class BarParts { Track, Thumb, Both };

Rect trackRect(const ScrollbarBar& bar);
Rect thumbRect(const ScrollbarBar& bar);
// Whether there is anything to scroll.
bool scrollable(const ScrollbarBar& bar);

// Paints the track, the thumb or both in the bar's style; nothing when
// there is nothing to scroll.
void paintScrollbar(Painter& p, const ScrollbarBar& bar, BarParts parts = BarParts::Both);

}  // namespace tolva::platform::ui::widgets
