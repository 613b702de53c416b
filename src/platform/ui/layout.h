#pragma once

#include "platform/text/text_system.h"
#include "platform/ui/arena.h"
#include "platform/ui/element.h"
#include "platform/ui/theme.h"

namespace tolva::platform::ui::detail {

struct LayoutEnv {
    text::TextSystem& text;
    const Theme& theme;
    Arena& arena;
    // Reused for every text shaped, so that a family name too long to fit in
    // the string itself is not copied to the heap for each one.
    text::TextStyle& style;
};

// The element's border-box size when given at most `availW` × `availH`
// (infinite: no limit), margins excluded.
Size measure(Node* n, float availW, float availH, LayoutEnv& env);

// Lays the element out in `rect` (window coordinates) and its children in it.
void place(Node* n, Rect rect, LayoutEnv& env);

// Places an overlay in a window of `window` size, against its anchor when it
// has one; false when its anchor was not laid out this frame.
bool placeOverlay(Node* n, Size window, LayoutEnv& env);

// The font a text element is set in, theme defaults filled in.
Font effectiveFont(const Node* n, const Theme& theme);

// A text element's text shaped within a width (0: one line, uncut).
text::LayoutRef shapeText(const Node* n, float width, LayoutEnv& env);

// Offsets of each of the nine points within a box of a size.
Point anchorOffset(Anchor a, Size s);

}  // namespace tolva::platform::ui::detail
