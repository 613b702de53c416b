/*
 * Styles two compact buttons on top of bareButton, taking colours and font size from the theme at
 * each build. Hover is read from the pointer state of the button's key and shifts the background
 * 8% toward the text colour.
 */
#include "platform/ui/widgets/small_button.h"

#include <algorithm>

#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/contrast.h"

namespace tolva::platform::ui::widgets {

Color textOn(Color c) {
    // White and black have equal WCAG contrast at a luminance of sqrt(1.05 * 0.05) - 0.05, about
    // 0.179; below that white contrasts more.
    return luminance(c) < 0.179 ? Color::rgb(0xFFFFFF) : Color::rgb(0x000000);
}

El smallButton(Context& c, Key key, std::string_view label, bool primary, ActionFn onClick) {
    const Theme& t = c.theme();
    Color fill = primary ? t.accent : t.surface;
    Color line = primary ? t.accent : t.border;
    Color fg = primary ? textOn(t.accent) : t.text;
    if (c.pointer(key).hovered) fill = mix(fill, fg, 0.08f);
    float size = std::max(8.f, t.fontSize - 1);
    El content = text(label).fontSize(size).color(fg).passThrough();
    return bareButton(c, key, content, onClick, {.label = label, .keepFocus = true})
        .height(std::max(size + 12, 24.f))
        .padding(0, 10)
        .shrink(0)
        .align(Align::Center)
        .radius(6)
        .border(1, line)
        .background(fill);
}

El iconButton(Context& c, Key key, std::uint64_t icon, std::string_view label, ActionFn onClick) {
    const Theme& t = c.theme();
    El b = bareButton(c, key, image(icon, {14, 14}).passThrough(), onClick,
                      {.label = label, .tooltip = label})
               .size(22, 22)
               .radius(5)
               .justify(Justify::Center)
               .align(Align::Center);
    // The background is set on hover only; at rest the button has none and what lies behind it
    // shows.
    if (c.pointer(key).hovered) b.background(mix(t.surface, t.text, 0.08f));
    return b;
}

}  // namespace tolva::platform::ui::widgets
