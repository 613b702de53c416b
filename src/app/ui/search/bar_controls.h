#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "app/model/theme/scheme.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets/text_input.h"
#include "platform/ui/window.h"

// The controls of the window's find bars (find in files, and every editor's
// find bar), in the chrome of the window's scheme. UI thread.
namespace tolva::app::search {

namespace ui = platform::ui;

// Sizes from the interface font size F: control height max(24, F + 11) and
// small text max(8, F − 1).
struct BarSizes {
    float h = 24;
    float s = 12;
    float f = 13;
};
BarSizes barSizes(const ui::Context& c);

// What every control of a bar draws with.
struct BarLook {
    const theme::Scheme& scheme;
    theme::Chrome ch;
    BarSizes size;
};
BarLook barLook(ui::Context& c, const theme::Scheme& scheme);

// An option toggle 28 wide: `glyph` at the small size, `label` as its
// accessible label and tooltip; a click flips `on` and leaves the focus, and
// Tab may bring the focus to it (`tabField`).
ui::El barToggle(ui::Context& c, const BarLook& l, ui::Key key, std::string_view glyph,
                 std::string_view label, bool& on);

// A field bound to `value` that grows along its row, at least 120 wide;
// Tab may bring the focus to it (`tabField`).
ui::widgets::TextInputResult barInput(ui::Context& c, const BarLook& l, ui::Key key,
                                      std::string& value, std::string_view placeholder);
// The look of a bar field, applied to an input's element.
ui::El styleInput(ui::El el, const BarLook& l);

// Tab and Shift+Tab inside `bar` move the focus to the next or previous of
// its `controls` (the keys of its toggles, fields and buttons in the order
// they stand, wrapping) and never reach what the bar lies in, whose text
// would take them. Each control's element goes through `tabField` in every
// build.
void tabBetween(ui::Context& c, ui::El bar, std::span<const ui::Key> controls);
// Gives the control keyed `key` the focus when Tab moved it there.
ui::El tabField(ui::Context& c, ui::Key key, ui::El control);

// A push button 84 wide (down to 48) that leaves the focus where it is when
// clicked; Tab may bring the focus to it (`tabField`).
ui::El barButton(ui::Context& c, const BarLook& l, ui::Key key, std::string_view caption,
                 ui::ActionFn act);

// Text of this frame: copied into the frame's arena.
std::string_view frameText(ui::Context& c, const std::string& s);

}  // namespace tolva::app::search
