#pragma once

#include <span>
#include <string_view>

#include "app/ui/settings_dialog/env.h"

// The controls the settings pages are built from, in the dialog's sizes and
// the colours of the window's scheme. Each returns its element; the caller
// places it. UI thread, while the window's view is built.
namespace tolva::app {

// Turns `el` into a handle that drags the dialog: the drag's movement is
// added to the offset (clamped on the next frame); full width, not
// shrinking, max(48, max(fs + 2, 8) + 24) high, children centred vertically.
ui::El dragBand(const DialogEnv& e, ui::Context& c, ui::Key key, ui::El el);

// A framed column of rows with a 1 px divider between consecutive ones.
ui::El settingsGroup(const DialogEnv& e, std::span<const ui::El> rows);

// A labelled row: the label, the description below it in muted when not
// empty, and `control` at the right end.
ui::El settingsRow(const DialogEnv& e, std::string_view label, std::string_view description,
                   ui::El control);

// A section heading, with the "In Use" tag when `inUse`.
ui::El heading(const DialogEnv& e, std::string_view title, bool inUse);

// A small label on a tint of the accent.
ui::El tag(const DialogEnv& e, std::string_view text);

// A bordered text button keyed and labelled by `label`; the caller may add
// modifiers to the element it returns.
ui::El button(const DialogEnv& e, ui::Context& c, std::string_view label, ui::ActionFn onClick);

// A − value + control. It keeps no value: `step` gets −1 or +1 and applies
// it, clamping included; `value` is shown with tabular figures.
ui::El stepper(const DialogEnv& e, ui::Context& c, ui::Key key, std::string_view value,
               std::string_view smaller, std::string_view larger, ui::Fn<void(int)> step);

// A clickable card keyed by its label: `picture` above the label (two lines
// at most); when selected, an accent border and ring and a Check badge.
ui::El choiceCard(const DialogEnv& e, ui::Context& c, std::string_view label, bool selected,
                  ui::ActionFn onClick, ui::El picture);

// The value a widget that writes its bound value from its handler (a
// switch, a segmented control) is bound to, kept under `key`: when the widget
// changed it since the last build, `changed` gets the new value; then it
// holds `read()` again, so it always shows the stored setting.
template <class T>
T& bound(ui::Context& c, ui::Key key, FunctionRef<T()> read, FunctionRef<void(const T&)> changed) {
    struct Slot {
        T value{};
        T shown{};
        bool seen = false;
    };
    Slot& s = c.state<Slot>(key / "bound");
    if (s.seen && s.value != s.shown) changed(s.value);
    s.value = s.shown = read();
    s.seen = true;
    return s.value;
}

}  // namespace tolva::app
