/*
 * Turns theme sizes into the bars' units, and builds their shadows and scoped keys.
 */
#include "editor/view/overlays/bar_units.h"

namespace tolva::editor {

namespace ui = platform::ui;

BarUnits barUnits(const ui::Theme& t) {
    return {t.spacing > 0 ? t.spacing : 4, t.radius, t.fontSize};
}

ui::Shadow barShadow(float down, float blur, std::uint8_t alpha) {
    ui::Shadow s;
    s.offset = {0, down};
    s.blur = blur;
    s.color = ui::Color::rgb(0x000000, alpha);
    return s;
}

ui::Key scopedKey(ui::El owner, std::string_view name) {
    // An owner without a key gives nothing to scope in, so the name stands alone.
    if (!owner || owner.node()->key.empty()) return ui::Key(name);
    return ui::Key::within(owner.node()->key, ui::Key(name));
}

}  // namespace tolva::editor
