#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace tolva::platform::ui::widgets {

class Menu;
using MenuBuilder = std::function<void(Menu&)>;

enum class Mark : std::uint8_t { None, Check, Radio };

// One entry of a popup or context menu.
struct MenuEntry {
    std::string label;
    std::string tooltip;
    std::string accelerator;  // shown, never dispatched
    // The key that picks it while its menu shows; none: its label's first
    // letter or digit.
    KeyCode mnemonic = keys::None;
    bool enabled = true;
    bool separator = false;
    Mark mark = Mark::None;
    bool checked = false;
    std::move_only_function<void()> action;
    MenuBuilder submenu;

    MenuEntry& enable(bool on) {
        enabled = on;
        return *this;
    }
    MenuEntry& check(bool on) {
        mark = Mark::Check;
        checked = on;
        return *this;
    }
    MenuEntry& radio(bool on) {
        mark = Mark::Radio;
        checked = on;
        return *this;
    }
    MenuEntry& tip(std::string_view t) {
        tooltip = t;
        return *this;
    }
    MenuEntry& keys(std::string_view text) {
        accelerator = text;
        return *this;
    }
};

// What a menu's builder fills, in order.
class Menu {
public:
    MenuEntry& item(std::string_view label, std::move_only_function<void()> action = {});
    MenuEntry& submenu(std::string_view label, MenuBuilder build);
    void separator();
    void setWidth(float w) { width_ = w; }
    float width() const { return width_; }

    std::vector<MenuEntry>& entries() { return entries_; }
    const std::vector<MenuEntry>& entries() const { return entries_; }

private:
    std::vector<MenuEntry> entries_;
    float width_ = 0;  // 0: as wide as its widest entry, at least the theme's minimum
};

// A popup menu keyed `key`. Opening runs the builder once and keeps the
// entries it made; choosing an entry runs the builder again, and only when
// the entry there is still enabled does the kept entry's action run, once.
// The menu closes on a choice, on Escape and on a press outside it. While it
// is open Up, Down, Left, Right and Enter move through it and an entry's
// mnemonic picks it; a menu taller than the window scrolls, keeping the
// highlighted entry in view. It never takes the keyboard focus.
// A press inside `owner` (the element that opened the menu and toggles it)
// leaves it open. Opened `byKeyboard`, its first entry is highlighted.
// `across` is called with -1 for Left in the top menu and +1 for Right on
// an entry without a submenu (a menu bar moves to its next menu).
void openMenu(Context& c, Key key, Point at, MenuBuilder build, Rect owner = {},
              bool byKeyboard = false, std::function<void(int direction)> across = {});
void closeMenu(Context& c, Key key);
bool menuOpen(Context& c, Key key);

// The key of a label's mnemonic: the letter or digit after its '&', else
// its first letter or digit; none without one.
KeyCode mnemonicKey(std::string_view label);
// A label as drawn: its '&' marks dropped ("&&" draws one '&').
std::string withoutMarks(std::string_view label);
// Builds the menu's overlays while it is open; call it in every frame.
void popupMenu(Context& c, Key key);

// `target` opens the menu keyed `key` at the pointer on a secondary click.
El contextMenu(Context& c, Key key, El target, MenuBuilder build);

}  // namespace tolva::platform::ui::widgets
