/*
 * Builds the complete menu model from the message catalogue, the keymap and the tables of
 * encodings, layouts, styles, schemes and line endings. `newMenu` calls one builder per top-level
 * menu, and those builders go through `menuItem` for a command, `marked` for a command whose state
 * is synced, and `role` for an action the bar handles itself. Labels and accelerators are fixed as
 * text at build time, so a change of locale or keymap shows only after the model is built again.
 * Clicks hold a weak handle to the application and do nothing once it is gone.
 */
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/messages.h"
#include "app/model/files/encodings.h"
#include "app/model/files/line_endings.h"
#include "app/model/settings/styles.h"
#include "app/model/theme/scheme.h"
#include "app/model/workspace/layout.h"
#include "app/services/keys/keymap.h"
#include "app/services/recent/recent.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/window_menu.h"
#include "editor/view/texts.h"
#include "platform/msgfmt/registry.h"

namespace tolva::app {
namespace {

namespace widgets = platform::ui::widgets;
using widgets::ItemKind;
using widgets::MenuBarItem;
using Items = std::vector<MenuBarItem>;

MenuBarItem separator() {
    MenuBarItem it;
    it.kind = ItemKind::Separator;
    return it;
}

// The parent item gets no identifier, click or accelerator; it only holds its children.
MenuBarItem submenu(std::string label, Items items) {
    MenuBarItem it;
    it.label = std::move(label);
    it.submenu = std::move(items);
    return it;
}

// Sets no click and no accelerator, so choosing the item posts no command through `clickCommand`;
// the bar acts on the role name.
MenuBarItem role(std::string name, std::string label) {
    MenuBarItem it;
    it.role = std::move(name);
    it.label = std::move(label);
    return it;
}

// A command item that syncMenu finds by its id.
MenuBarItem marked(Tolva& t, std::string label, const std::string& id,
                   ItemKind kind = ItemKind::Plain) {
    // One string serves as command and as mark key. `applyMarks` in menu_life.cpp composes the
    // same ids again, so both sides must change together or the item no longer follows the
    // window's state.
    MenuBarItem it = menuItem(t, std::move(label), id);
    it.id = id;
    it.kind = kind;
    return it;
}

// One item per encoding; the reopen items carry their command id as identifier.
Items encodingItems(Tolva& t, const Messages& m, bool reopen) {
    // The save items need no identifier, because syncing only switches the reopen items on and
    // off.
    Items out;
    for (const FileEncoding& e : encodingTable()) {
        const std::string id = reopen ? e.reopenID() : e.saveID();
        out.push_back(reopen ? marked(t, e.title(m), id) : menuItem(t, e.title(m), id));
    }
    return out;
}

// Revert and the reopen items carry identifiers, since their enabled state depends on the current
// document; the other commands listed here stay as built.
MenuBarItem fileBarMenu(Tolva& t, const Messages& m) {
    Items items = {
        menuItem(t, m.MenuNewFile(), "new_file"),
        menuItem(t, m.MenuNewWindow(), "new_window"),
        menuItem(t, m.MenuOpen(), "prompt_open"),
        menuItem(t, m.MenuOpenFolder(), "prompt_open_folder"),
        recentMenu(t),
        submenu(m.MenuReopenWithEncoding(), encodingItems(t, m, true)),
        marked(t, m.MenuRevertFile(), "revert"),
        separator(),
        menuItem(t, m.MenuSave(), "save"),
        submenu(m.MenuSaveWithEncoding(), encodingItems(t, m, false)),
        menuItem(t, m.MenuSaveAs(), "prompt_save_as"),
        menuItem(t, m.MenuSaveAll(), "save_all"),
        separator(),
        menuItem(t, m.MenuCloseFile(), "close"),
        menuItem(t, m.MenuCloseWindow(), "close_window"),
        separator(),
        menuItem(t, m.MenuSettings(), "show_settings"),
        menuItem(t, m.MenuInstallCLI(), "install_cli"),
    };
    // The updater entry is optional twice over: the slot may be unset, and a set slot may return
    // nothing. When there is one it goes last, after the command-line item.
    if (const auto& updater = t.services().menu.updaterItem)
        if (auto item = updater(t)) items.push_back(std::move(*item));
    return submenu(m.MenuFile(), std::move(items));
}

// Undo, redo, the clipboard entries, delete and select all are roles rather than commands, so they
// act on whatever has the focus, a text field included. Only the case conversions are posted to
// the window as commands.
MenuBarItem editMenu(Tolva& t, const Messages& m) {
    const editor::Texts ed(platform::msgfmt::currentLocale());
    Items convert = {
        menuItem(t, m.MenuTitleCase(), "title_case"),
        menuItem(t, m.MenuUpperCase(), "upper_case"),
        menuItem(t, m.MenuLowerCase(), "lower_case"),
        menuItem(t, m.MenuSwapCase(), "swap_case"),
        separator(),
        menuItem(t, m.MenuSnakeCase(), "convert_to_snake"),
        menuItem(t, m.MenuKebabCase(), "convert_to_dash"),
        menuItem(t, m.MenuCamelCase(), "convert_to_camel"),
        menuItem(t, m.MenuPascalCase(), "convert_to_pascal"),
    };
    // The menu itself carries a role too, so its children are assigned by hand instead of through
    // `submenu`.
    MenuBarItem edit = role("editMenu", m.ShortcutGroupEdit());
    edit.submenu = {
        role("undo", m.MenuUndo()),
        role("redo", m.MenuRedo()),
        separator(),
        role("cut", ed.Cut()),
        role("copy", ed.Copy()),
        role("paste", ed.Paste()),
        role("delete", m.MenuDelete()),
        separator(),
        role("selectAll", ed.SelectAll()),
        separator(),
        submenu(m.MenuConvertCase(), std::move(convert)),
    };
    return edit;
}

// An id is looked up in the keymap as a whole string, argument included: `show_panel find` and
// `show_panel replace` are separate entries, each with its own accelerator.
MenuBarItem findMenu(Tolva& t, const Messages& m) {
    return submenu(m.MenuFind(), {
                                     menuItem(t, m.MenuFindEllipsis(), "show_panel find"),
                                     menuItem(t, m.MenuFindNext(), "find_next"),
                                     menuItem(t, m.MenuFindPrevious(), "find_prev"),
                                     separator(),
                                     menuItem(t, m.MenuReplace(), "show_panel replace"),
                                     separator(),
                                     menuItem(t, m.MenuQuickFindAll(), "find_all_under"),
                                     menuItem(t, m.MenuQuickAddNext(), "find_under_expand"),
                                     menuItem(t, m.MenuQuickSkipNext(), "find_under_expand_skip"),
                                     separator(),
                                     menuItem(t, m.MenuUseSelectionForFind(), "slurp_find_string"),
                                     separator(),
                                     menuItem(t, m.MenuFindInFiles(), "show_panel find_in_files"),
                                 });
}

// The layouts, then the layout styles: two radio groups.
MenuBarItem layoutMenu(Tolva& t, const Messages& m) {
    // The tables store a pointer to the message method for each label, so a new row brings its own
    // item and translated text without a change here. The id is built from the row's name: a
    // layout named `x` becomes `layout x`, the string that syncing marks.
    Items items;
    for (const Layout& l : layouts())
        items.push_back(
            marked(t, (m.*l.label)(), "layout " + std::string(l.name), ItemKind::Radio));
    // Divides the two groups, as one layout and one style are marked at the same time.
    items.push_back(separator());
    for (const LayoutStyle& s : layoutStyleTable()) {
        items.push_back(
            marked(t, (m.*s.label)(), "layout_style " + std::string(s.name), ItemKind::Radio));
    }
    return submenu(m.MenuLayout(), std::move(items));
}

// Scheme items apply the scheme instead of running a command.
MenuBarItem schemeMenu(Tolva& t, const Messages& m) {
    Items items;
    for (const theme::Scheme& s : theme::schemes()) {
        MenuBarItem it;
        // This id serves the marks only and is never posted as a command; the click passes the
        // scheme itself. The label is the scheme's name as stored, not a translated message.
        it.id = "scheme " + std::string(s.name);
        it.label = std::string(s.name);
        it.kind = ItemKind::Radio;
        // Keeps a pointer to the table's entry, so the entries of `theme::schemes()` must stay in
        // place for as long as a model or a bar's copy holds this click.
        it.click = [weak = t.weak_from_this(), scheme = &s](platform::ui::Window& from) {
            if (auto t = weak.lock()) clickScheme(*t, windowOfBar(*t, from), *scheme);
        };
        items.push_back(std::move(it));
    }
    return submenu(m.MenuColorScheme(), std::move(items));
}

// The first item toggles tabs against spaces, and the radio items set the width. Both show the
// values in use for the current document, which can differ from the settings.
MenuBarItem indentationMenu(Tolva& t, const Messages& m) {
    Items items = {marked(t, m.MenuIndentUsingSpaces(), "toggle_setting translate_tabs_to_spaces",
                          ItemKind::Check),
                   separator()};
    // Gives the ids `set_setting tab_size 1` to `set_setting tab_size 8`. A width of 4 marks the
    // fourth item; a width of 12 has no item in this list.
    for (int64_t width = 1; width <= 8; ++width) {
        items.push_back(marked(t, m.MenuTabWidth(width),
                               "set_setting tab_size " + std::to_string(width), ItemKind::Radio));
    }
    items.push_back(separator());
    items.push_back(menuItem(t, m.MenuGuessIndentation(), "detect_indentation"));
    items.push_back(separator());
    items.push_back(menuItem(t, m.MenuConvertToSpaces(), "expand_tabs"));
    items.push_back(menuItem(t, m.MenuConvertToTabs(), "unexpand_tabs"));
    return submenu(m.MenuIndentation(), std::move(items));
}

// The ids come from `commandID()`, while syncing picks the row by its text: a document ending its
// lines with "\n" marks the row whose text is "\n".
MenuBarItem lineEndingMenu(Tolva& t, const Messages& m) {
    Items items;
    for (const LineEnding& e : lineEndingTable())
        items.push_back(marked(t, (m.*e.label)(), e.commandID(), ItemKind::Radio));
    return submenu(m.MenuLineEndings(), std::move(items));
}

// Most of the synced marks live here: the check items have their state set on or off, and the
// layout, scheme, tab width and line ending groups have their current entry marked. Full screen is
// a role, which the bar hands back to `onRole` in menu_clicks.cpp.
MenuBarItem viewMenu(Tolva& t, const Messages& m) {
    return submenu(m.MenuView(),
                   {
                       marked(t, m.MenuSideBar(), "toggle_side_bar", ItemKind::Check),
                       marked(t, m.MenuTerminal(), "toggle_terminal", ItemKind::Check),
                       separator(),
                       layoutMenu(t, m),
                       submenu(m.MenuGroups(), {menuItem(t, m.MenuNewGroup(), "new_pane"),
                                                menuItem(t, m.MenuCloseGroup(), "close_pane")}),
                       schemeMenu(t, m),
                       menuItem(t, m.MenuSyntax(), "select_syntax"),
                       indentationMenu(t, m),
                       lineEndingMenu(t, m),
                       separator(),
                       marked(t, m.MenuWordWrap(), "toggle_word_wrap", ItemKind::Check),
                       marked(t, m.MenuRampageMode(), "toggle_rampage_mode", ItemKind::Check),
                       separator(),
                       menuItem(t, m.MenuLargerFont(), "increase_font_size"),
                       menuItem(t, m.MenuSmallerFont(), "decrease_font_size"),
                       menuItem(t, m.MenuResetFontSize(), "reset_font_size"),
                       separator(),
                       role("togglefullscreen", m.MenuToggleFullScreen()),
                   });
}

// These items have no identifier, so syncing cannot mark or disable them; they stay enabled
// whatever the current document is.
MenuBarItem gotoMenu(Tolva& t, const Messages& m) {
    return submenu(m.MenuGoto(), {
                                     menuItem(t, m.MenuGotoAnything(), "show_goto"),
                                     menuItem(t, m.MenuGotoSymbol(), "goto_symbol"),
                                     menuItem(t, m.MenuGotoLine(), "goto_line"),
                                     menuItem(t, m.MenuCommandPalette(), "show_command_palette"),
                                     separator(),
                                     menuItem(t, m.MenuNextModification(), "next_modification"),
                                     menuItem(t, m.MenuPreviousModification(), "prev_modification"),
                                     separator(),
                                     menuItem(t, m.CmdJumpBack(), "jump_back"),
                                     menuItem(t, m.CmdJumpForward(), "jump_forward"),
                                 });
}

// As in the Goto menu, the items are plain commands without synced state.
MenuBarItem projectBarMenu(Tolva& t, const Messages& m) {
    return submenu(m.MenuProject(),
                   {
                       menuItem(t, m.MenuOpenProject(), "prompt_open_project"),
                       menuItem(t, m.MenuQuickSwitchProject(), "prompt_select_workspace"),
                       menuItem(t, m.MenuSaveProjectAs(), "save_project_as"),
                       menuItem(t, m.MenuCloseProject(), "close_project"),
                       separator(),
                       menuItem(t, m.MenuAddFolderToProject(), "prompt_add_folder"),
                       menuItem(t, m.MenuRefreshFolders(), "refresh_folders"),
                   });
}

}  // namespace

MenuBarItem menuItem(Tolva& t, std::string label, std::string id) {
    MenuBarItem it;
    it.label = std::move(label);
    // Must come before the click is set, because the lambda's capture moves `id` away.
    it.accelerator = menuKey(t, id);
    // The bar passes the platform window it was built in. `windowOfBar` turns that into the
    // application's window, or none, in which case `clickCommand` falls back to the last-focused
    // one.
    it.click = [weak = t.weak_from_this(), id = std::move(id)](platform::ui::Window& from) {
        if (auto t = weak.lock()) clickCommand(*t, windowOfBar(*t, from), id);
    };
    return it;
}

// A key may be listed under several commands, but it belongs to the first in its list of users. If
// the users of a key are `a` then `b`, only `a` shows it; `b` goes on to its next key, or shows
// nothing.
std::string menuKey(const Tolva& t, std::string_view id) {
    // Also empty before a keymap is loaded, so a menu built that early needs a refresh to show its
    // keys.
    if ((t.menu && t.menu->paused) || !t.keys) return {};
    const auto list = t.keys->keys.find(id);
    if (list == t.keys->keys.end() || !list->second) return {};
    for (const AppKey& key : *list->second) {
        // A chord needs more than one stroke, which a single accelerator text cannot show, so a
        // later simple key is preferred.
        if (key.chord) continue;
        const auto users = t.keys->users.find(key.keyId());
        if (users != t.keys->users.end() && !users->second.empty() &&
            users->second.front() == key.id)
            return accelerator(key.mods, key.key);
    }
    return {};
}

// The locale is read once here and the same messages go to every builder, so the top-level menus
// agree on the language.
widgets::MenuModel newMenu(Tolva& t) {
    const Messages m(platform::msgfmt::currentLocale());
    widgets::MenuModel menu;
    menu.items = {
        role("appMenu", {}),  fileBarMenu(t, m),
        editMenu(t, m),       findMenu(t, m),
        viewMenu(t, m),       gotoMenu(t, m),
        projectBarMenu(t, m), windowMenu(t, m, windowMenuKey(t)),
    };
    // `menuKey` already returns nothing while paused. This pass also covers items that were not
    // made by `menuItem`, such as one returned by the updater slot.
    if (appMenu(t).paused) clearMenuKeys(menu.items);
    return menu;
}

void clearMenuKeys(std::vector<MenuBarItem>& items) {
    // An explicit stack replaces recursion. The stored pointers stay valid because the walk
    // changes only accelerator texts and never resizes a list.
    std::vector<std::vector<MenuBarItem>*> stack{&items};
    while (!stack.empty()) {
        std::vector<MenuBarItem>* level = stack.back();
        stack.pop_back();
        for (MenuBarItem& it : *level) {
            it.accelerator.clear();
            if (!it.submenu.empty()) stack.push_back(&it.submenu);
        }
    }
}

}  // namespace tolva::app
