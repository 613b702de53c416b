#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace tolva::platform::ui::widgets {

enum class ItemKind : std::uint8_t { Plain, Separator, Check, Radio };

// One item of the menu bar's model. Radio groups are the runs of radio items
// between separators of one submenu.
struct MenuBarItem {
    std::string id;  // optional; what in-place updates find the item by
    std::string label;
    std::string role;  // a platform action or menu: "editMenu", "copy", "togglefullscreen", …
    ItemKind kind = ItemKind::Plain;
    std::string accelerator;  // shown, never dispatched
    bool enabled = true;
    bool checked = false;
    std::function<void(Window&)> click;
    std::vector<MenuBarItem> submenu;
};

// The items of a menu bar, top level first.
struct MenuModel {
    std::vector<MenuBarItem> items;

    // The item with an id, searched depth first; none when absent.
    MenuBarItem* find(std::string_view id);
    // In-place updates; false when no item has the id. Checking a radio item
    // unchecks the others of its group.
    bool setEnabled(std::string_view id, bool on);
    bool setChecked(std::string_view id, bool on);
    bool setAccelerator(std::string_view id, std::string_view text);
};

// The role names that deliver a named edit action to the focused element.
bool isEditRole(std::string_view role);

// A menu bar drawn at the top of a window from a model: a click on a title
// opens its menu (the keyboard focus stays where it is), moving to another
// title while one is open switches to it. Choosing an item with an edit role
// sends that edit action to the focused element; another role goes to
// `onRole`; anything else runs the item's click handler with the window.
// Check items flip and radio items check themselves before the handler runs.
// From the keyboard: F10 or Alt pressed and released alone opens the first
// menu, Alt and a title's mnemonic (see mnemonicKey; the '&' marks of labels
// are not drawn) opens that one, Left and Right move between menus, and the
// menus' own keys do the rest.
class MenuBar {
public:
    // Replaces the whole bar.
    void install(MenuModel model);
    MenuModel& model() { return model_; }
    std::function<void(std::string_view role, Window&)> onRole;
    // F10, Alt alone and Alt with a mnemonic open menus; off, the bar takes
    // no keys at all (an application whose key map owns them).
    bool keyboardAccess = true;

    // The bar's row; its menus open as overlays.
    El build(Context& c, Key key);
    // The window the bar was last built in; none before its first build.
    Window* window() const { return window_; }

private:
    void choose(const std::vector<std::size_t>& path, Window& w);
    // Opens the menu of the top-level item `i`; `byKeyboard` highlights its
    // first entry.
    void openTitle(Context& c, std::size_t i, bool byKeyboard);
    // The top-level items drawn, in order, into `out`.
    void titles(std::vector<std::size_t>& out) const;

    MenuModel model_;
    int open_ = -1;  // the top-level item whose menu shows
    std::uint64_t generation_ = 0;
    Key key_;                          // as of the last build
    Window* window_ = nullptr;         // the window it was last built in
    std::vector<std::size_t> titles_;  // kept, so a build allocates none
};

}  // namespace tolva::platform::ui::widgets
