/*
 * Builds the entries of an editor's context menu from its options and its selection, with two
 * constant tables supplying the longer submenus. `menu` adds the top level in display order and
 * hands each submenu over as a callback, which fills its own Menu when it is called. Command
 * entries go through `entry`, which pairs a label from the editor's texts with an action that runs
 * one Command. Actions and callbacks hold a plain pointer to the editor, so the editor must
 * outlive the menu.
 */
#include "editor/view/overlays/context_menu.h"

#include <algorithm>
#include <span>
#include <string>

#include "editor/edit/run.h"
#include "platform/ui/accelerator.h"

namespace tolva::editor {

namespace ui = platform::ui;
using ui::widgets::Menu;

namespace {

using Label = std::string (Texts::*)() const;

struct Row {
    Label label;  // none: a separator
    Command command;
};

// The order of the rows is the order on screen. The null label in the middle parts the case
// commands from the line commands.
constexpr Row kTransform[] = {
    {&Texts::UpperCase, Command::uppercase},
    {&Texts::LowerCase, Command::lowercase},
    {&Texts::TitleCase, Command::titleCase},
    {&Texts::SnakeCase, Command::snakeCase},
    {&Texts::KebabCase, Command::kebabCase},
    {&Texts::CamelCase, Command::camelCase},
    {&Texts::PascalCase, Command::pascalCase},
    {nullptr, Command::none},
    {&Texts::SortLines, Command::sortLines},
    {&Texts::ReverseLines, Command::reverseLines},
    {&Texts::UniqueLines, Command::uniqueLines},
    {&Texts::JoinLines, Command::joinLines},
    {&Texts::TrimTrailingWhitespace, Command::trimTrailingWhitespace},
};

constexpr Row kFolding[] = {
    {&Texts::Fold, Command::fold},
    {&Texts::Unfold, Command::unfold},
    {&Texts::FoldAll, Command::foldAll},
    {&Texts::UnfoldAll, Command::unfoldAll},
};

// One entry that runs its command in the editor.
ui::widgets::MenuEntry& entry(Editor& e, Menu& m, Label label, Command c) {
    Editor* ed = &e;
    // The label becomes text now, while the command waits: the action keeps the editor's address
    // and `c` by value, as this call's parameters are gone when it runs.
    return m.item((e.texts.*label)(), [ed, c] { run(*ed, c); });
}

void rows(Editor& e, Menu& m, std::span<const Row> table) {
    for (const Row& r : table) {
        // A null label must not reach `entry`, which calls through it.
        if (r.label)
            entry(e, m, r.label, r.command);
        else
            m.separator();
    }
}

void selectionMenu(Editor& e, Menu& m, bool selected) {
    entry(e, m, &Texts::SelectNextOccurrence, Command::selectNext)
        .keys(ui::acceleratorText(ui::mods::Ctrl, ui::keys::D));
    entry(e, m, &Texts::SelectAllOccurrences, Command::selectAllMatches)
        .keys(ui::acceleratorText(ui::mods::Ctrl | ui::mods::Shift, ui::keys::L));
    entry(e, m, &Texts::ExpandSelection, Command::selectLarger);
    entry(e, m, &Texts::SplitIntoLines, Command::splitSelectionIntoLines).enable(selected);
}

// One range among several carets is enough: carets at 0 and 8 with a range 2 to 5 give true, the
// two carets alone give false.
bool anySelected(const Editor& e) {
    return std::any_of(e.sels.begin(), e.sels.end(),
                       [](const Sel& s) { return s.anchor != s.head; });
}

}  // namespace

void menu(Editor& e, Menu& m) {
    const bool readOnly = e.options.readOnly;
    if (e.options.onDefinition) {
        entry(e, m, &Texts::GoToDefinition, Command::goToDefinition)
            .keys(ui::acceleratorText(ui::mods::None, ui::keys::F12));
        // Added together with the entry above it, so that the menu does not open with a bare
        // separator.
        m.separator();
    }
    const auto ctrl = [](ui::KeyCode k) { return ui::acceleratorText(ui::mods::Ctrl, k); };
    // A read-only editor keeps cut and paste in view but switched off, while Toggle Comment and
    // the Transform submenu are left out altogether.
    entry(e, m, &Texts::Cut, Command::cut).keys(ctrl(ui::keys::X)).enable(!readOnly);
    entry(e, m, &Texts::Copy, Command::copy).keys(ctrl(ui::keys::C));
    entry(e, m, &Texts::Paste, Command::paste).keys(ctrl(ui::keys::V)).enable(!readOnly);
    m.separator();
    entry(e, m, &Texts::SelectAll, Command::selectAll).keys(ctrl(ui::keys::A));
    if (!readOnly)
        entry(e, m, &Texts::ToggleComment, Command::toggleComment).keys(ctrl(ui::keys::Slash));
    Editor* ed = &e;
    // The submenu sees the selection as it was when the menu was built.
    const bool selected = anySelected(e);
    m.submenu(e.texts.Selection(),
              [ed, selected](Menu& sub) { selectionMenu(*ed, sub, selected); });
    if (!readOnly) m.submenu(e.texts.Transform(), [ed](Menu& sub) { rows(*ed, sub, kTransform); });
    if (e.options.folding)
        m.submenu(e.texts.Folding(), [ed](Menu& sub) { rows(*ed, sub, kFolding); });
    // Leaves before the separator, which would otherwise end the menu with nothing under it.
    if (!e.options.contextMenu) return;
    m.separator();
    // A copy: the host's builder may replace the option.
    const ContextMenuBuilder host = e.options.contextMenu;
    host(m);
}

}  // namespace tolva::editor
