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
    return t;
}

}  // namespace tolva::platform::ui
