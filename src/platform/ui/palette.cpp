/*
 * Builds a Theme by copying the chosen palette's colours and deriving the hovered, pressed,
 * inactive and scroll bar shades from them, so that those follow when a palette value changes.
 */
#include "platform/ui/palette.h"

namespace tolva::platform::ui {

Theme defaultTheme(bool dark) {
    const Palette& p = dark ? kDarkPalette : kLightPalette;
    Theme t;
    t.dark = p.dark;
    t.background = p.background;
    t.surface = p.surface;
    t.border = p.border;
    t.text = p.text;
    t.mutedText = p.mutedText;
    t.accent = p.accent;
    t.selection = p.selection;
    t.danger = p.danger;
    t.focusRing = p.focusRing;
    t.warning = p.warning;
    t.success = p.success;
    const Color black = Color::rgb(0x000000), white = Color::rgb(0xFFFFFF);
    // Mixing towards the text colour darkens a light surface and lightens a dark one, so the same
    // factors serve both palettes.
    t.surfaceHovered = mix(p.surface, p.text, 0.08f);
    t.surfacePressed = mix(p.surface, p.text, 0.14f);
    t.accentHovered = mix(p.accent, p.text, 0.15f);
    t.accentPressed = mix(p.accent, black, 0.15f);
    t.textOnAccent = white;
    t.inactiveAccent = mix(p.accent, p.background, 0.5f);
    t.inactiveSelection = withAlpha(p.mutedText, dark ? 0.3f : 0.22f);
    // Scroll bars are tints of the text over whatever lies beneath.
    t.scrollbar.track = withAlpha(p.text, 0.04f);
    t.scrollbar.thumb = withAlpha(p.text, dark ? 0.25f : 0.28f);
    t.scrollbar.thumbHovered = withAlpha(p.text, dark ? 0.4f : 0.43f);
    t.scrollbar.thumbActive = withAlpha(p.text, dark ? 0.55f : 0.58f);
    // The light theme keeps the tooltip background that Theme starts with.
    if (dark) t.tooltipBackground = Color::rgb(0x3C3F44, 240);
    return t;
}

}  // namespace tolva::platform::ui
