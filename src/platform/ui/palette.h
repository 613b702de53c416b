#pragma once

#include "platform/ui/color.h"
#include "platform/ui/theme.h"

namespace tolva::platform::ui {

// The default light and dark interface palettes. The toolkit's default themes
// and the editor's default theme are built from these values, so the editor
// sits in a window of the same palette.
//
// Contrast ratios against the background:
// Light: white ground, near-black text (15.8:1), grey muted text (4.8:1), a
// blue accent (4.6:1) and a quarter-strength accent for selection.
// Dark: a charcoal ground (#1e1f22) rather than black, off-white text
// (13.3:1), muted grey (6.5:1), a lighter blue accent (5.1:1) and a stronger
// selection tint, as translucent tints read weaker on a dark ground.
struct Palette {
    bool dark = false;
    Color background;
    Color surface;  // panels and controls above the background
    Color border;
    Color text;
    Color mutedText;
    Color accent;
    Color selection;
    Color danger;
    Color focusRing;
    Color warning;
    Color success;
};

inline constexpr Palette kLightPalette{
    .dark = false,
    .background = Color::rgb(0xFFFFFF),
    .surface = Color::rgb(0xF6F6F7),
    .border = Color::rgb(0xD9D9DE),
    .text = Color::rgb(0x1F2328),
    .mutedText = Color::rgb(0x6B7280),
    .accent = Color::rgb(0x2F6FEB),
    .selection = Color::rgb(0x2F6FEB, 64),
    .danger = Color::rgb(0xD1242F),
    .focusRing = Color::rgb(0x2F6FEB, 160),
    .warning = Color::rgb(0x9A6700),
    .success = Color::rgb(0x1A7F37),
};

inline constexpr Palette kDarkPalette{
    .dark = true,
    .background = Color::rgb(0x1E1F22),
    .surface = Color::rgb(0x2B2D30),
    .border = Color::rgb(0x3C3F44),
    .text = Color::rgb(0xE6E7EA),
    .mutedText = Color::rgb(0x9DA3AE),
    .accent = Color::rgb(0x4C8DFF),
    .selection = Color::rgb(0x4C8DFF, 80),
    .danger = Color::rgb(0xF85149),
    .focusRing = Color::rgb(0x4C8DFF, 160),
    .warning = Color::rgb(0xD29922),
    .success = Color::rgb(0x3FB950),
};

// The default interface theme in the dark or light palette.
Theme defaultTheme(bool dark);

}  // namespace tolva::platform::ui
