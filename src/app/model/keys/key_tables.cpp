/*
 * Builds the window's key table and the editor's key table once and hands out read-only views of
 * them. The window table joins fixed rows, generated families and closing rows in one list; the
 * editor table is the PC bindings followed by rows that switch off the remaining single-stroke
 * editor defaults. Both live in one function-local object that initKeyTables fills, so it has to
 * run before either view is taken: a view taken earlier is empty and stays so.
 */
#include "app/model/keys/key_tables.h"

#include <string>
#include <unordered_set>

#include "app/model/workspace/layout.h"
#include "base/assert.h"

namespace tolva::app {
namespace {

namespace k = platform::ui::keys;
namespace m = platform::ui::mods;
using editor::Binding;
using C = editor::Command;

// The rows below join these bits with |, and 0 stands for no modifier.
constexpr Mods P = m::Primary, S = m::Shift, A = m::Alt;

// A window key row that can be built at compile time. `id` is a view of a string literal;
// buildWindowTable makes a std::string of it.
struct WindowRow {
    Mods mods;
    KeyCode key;
    bool chord;
    std::string_view id;
};

constexpr WindowRow plain(Mods mods, KeyCode key, std::string_view id) {
    return {mods, key, false, id};
}
// `mods` and `key` are the second stroke. The first is the same for every chord and is not stored,
// so chord(0, k::V, ...) is the key written "ctrl+k v".
constexpr WindowRow chord(Mods mods, KeyCode key, std::string_view id) {
    return {mods, key, true, id};
}

// The rows before the generated families; their order is the order in which
// a command's keys are shown.
constexpr WindowRow kFixedRows[] = {
    plain(P, k::N, "new_file"),
    plain(P | S, k::N, "new_window"),
    plain(P, k::O, "prompt_open"),
    plain(P | S, k::T, "reopen_last_file"),
    plain(P, k::S, "save"),
    plain(P | S, k::S, "prompt_save_as"),
    plain(P, k::W, "close"),
    plain(P | S, k::W, "close_window"),
    plain(P, k::P, "show_goto"),
    plain(P | S, k::P, "show_command_palette"),
    plain(P, k::G, "goto_line"),
    plain(P, k::R, "goto_symbol"),
    plain(P, k::PageUp, "prev_view"),
    plain(P, k::PageDown, "next_view"),
    plain(P, k::Tab, "next_view_in_stack"),
    plain(P | S, k::Tab, "prev_view_in_stack"),
    plain(P, k::Equals, "increase_font_size"),
    plain(P | S, k::Equals, "increase_font_size"),
    plain(P, k::Minus, "decrease_font_size"),
    plain(P, k::F, "show_panel find"),
    plain(P, k::I, "show_panel find"),
    plain(P | S, k::I, "show_panel find"),
    plain(P, k::E, "slurp_find_string"),
    plain(P, k::D, "find_under_expand"),
    plain(P | S, k::F, "show_panel find_in_files"),
    plain(0, k::F4, "next_result"),
    plain(S, k::F4, "prev_result"),
    plain(P, k::Comma, "show_settings"),
    plain(P, k::B, "toggle_side_bar"),
    plain(P | S, k::E, "toggle_files_panel"),
    plain(P | S, k::G, "toggle_git_panel"),
    plain(P, k::Grave, "toggle_terminal"),
    plain(P, k::J, "toggle_bottom_dock"),
    plain(P | S, k::Grave, "new_terminal"),
    plain(S, k::Escape, "toggle_terminal_zoom"),
    chord(P, k::B, "toggle_side_bar"),
    chord(P, k::U, "upper_case"),
    chord(P, k::L, "lower_case"),
    chord(P, k::D, "find_under_expand_skip"),
    chord(P, k::K, "delete_to_eol"),
    chord(P, k::Backspace, "delete_to_bol"),
    chord(P, k::C, "show_at_center"),
    chord(P, k::Digit0, "unfold_all"),
    chord(P, k::J, "unfold_all"),
    chord(P, k::Z, "revert_hunk"),
    chord(P, k::Up, "new_pane"),
    chord(P, k::Down, "close_pane"),
    chord(P, k::Left, "focus_prev_group"),
    chord(P, k::Right, "focus_next_group"),
    chord(P | S, k::Left, "move_to_prev_group"),
    chord(P | S, k::Right, "move_to_next_group"),
    chord(0, k::V, "open_markdown_preview_to_the_side"),
};
// The header states this count and the table's total, so adding or removing a row means changing
// those too.
static_assert(std::size(kFixedRows) == 52);

// The rows after the layouts.
constexpr WindowRow kLastRows[] = {
    plain(A, k::Minus, "jump_back"),
    plain(A | S, k::Minus, "jump_forward"),
    plain(P, k::H, "show_panel replace"),
    plain(0, k::F3, "find_next"),
    plain(S, k::F3, "find_prev"),
    plain(A, k::F3, "find_all_under"),
    plain(P, k::F4, "close"),
    plain(P | A, k::P, "prompt_select_workspace"),
};

// The digit of a layout: its position, but rows + 6 for a single column of
// several rows, so the row layouts sit on 8 and 9.
int layoutDigit(const Layout& l, int position) {
    // Two rows give 2 + 6 = 8 and three give 9. A single cell has one row and keeps its position.
    // A column of four rows would give 10, which is no single digit.
    return l.cols == 1 && l.rows > 1 ? l.rows + 6 : position;
}

// Joins the parts in the order they are shown: 52 fixed rows, 9 for folding, 8 for groups, 8 for
// tabs, 1 for the last tab, 7 for layouts and 8 closing rows, 93 in all.
std::vector<AppKey> buildWindowTable() {
    std::vector<AppKey> out;
    // `id` is taken by value and moved into the row, so fixed and generated rows pass through the
    // same check.
    auto add = [&out](Mods mods, KeyCode key, bool chord, std::string id) {
        TOLVA_ASSERT(key != k::None);
        out.push_back({mods, key, chord, std::move(id)});
    };
    auto n = [](int i) { return std::to_string(i); };
    for (const WindowRow& r : kFixedRows)
        add(r.mods, r.key, r.chord, std::string(r.id));
    // Folding levels count from 1, so key and argument agree: ctrl+k ctrl+3 is fold_by_level 3.
    // The group and tab loops below count from 0 and add 1 for the key.
    for (int level = 1; level <= 9; ++level)
        add(P, k::digit(level), true, "fold_by_level " + n(level));
    // Each pass adds two rows, so focus and move alternate: ctrl+1, ctrl+shift+1, ctrl+2 and so
    // on.
    for (int g = 0; g < 4; ++g) {
        add(P, k::digit(g + 1), false, "focus_group " + n(g));
        add(P | S, k::digit(g + 1), false, "move_to_group " + n(g));
    }
    // Digits 1 to 8 take tabs 0 to 7, which leaves 9 for the last tab whatever its index.
    for (int tab = 0; tab < 8; ++tab)
        add(A, k::digit(tab + 1), false, "select_by_index " + n(tab));
    add(A, k::Digit9, false, "select_last_tab");
    int position = 0;
    // `position` also goes up for row layouts, although layoutDigit ignores it for them. A
    // layout's place in layouts() thus fixes its key: the fifth, "Grid: 4", gets alt+shift+5, and
    // reordering the layouts would move the keys.
    for (const Layout& l : layouts())
        add(A | S, k::digit(layoutDigit(l, ++position)), false, "layout " + std::string(l.name));
    for (const WindowRow& r : kLastRows)
        add(r.mods, r.key, r.chord, std::string(r.id));
    return out;
}

// The storage behind both views. The vectors must not grow or be replaced once views have been
// handed out, or those spans would dangle.
struct Tables {
    std::vector<Binding> editor;
    std::vector<AppKey> window;
};

Tables& tables() {
    static Tables t;
    return t;
}

// The two zeros are the second stroke, which makes the row a single stroke.
Binding bind(Mods mods, KeyCode key, C command) {
    return {mods, key, 0, 0, command};
}

// Puts the modifiers in the high half and the key in the low half, so equal numbers mean equal
// strokes as long as key codes stay below 65536. The second stroke of a chord is left out.
uint32_t pairOf(const Binding& b) {
    return uint32_t(b.Mods) << 16 | b.Key;
}

}  // namespace

std::span<const AppKey> windowKeyTable() {
    return tables().window;
}

std::span<const Binding> editorKeyTable() {
    return tables().editor;
}

void initKeyTables() {
    Tables& t = tables();
    // The window table is filled after the editor table, so finding it filled means both are
    // there.
    if (!t.window.empty()) return;
    t.editor = rivoruvOnly(pcEditorKeys(true));
    t.window = buildWindowTable();
    initKeyNames();
}

std::vector<Binding> pcEditorKeys(bool ctrlAlt) {
    // With the flag clear, Alt+Shift with Up and Down adds cursors. The subword rows use Alt+Shift
    // with Left and Right only, so the two do not collide.
    const Mods cursorMods = ctrlAlt ? P | A : A | S;
    return {
        bind(0, k::Left, C::moveLeft),
        bind(0, k::Right, C::moveRight),
        bind(0, k::Up, C::moveUp),
        bind(0, k::Down, C::moveDown),
        bind(S, k::Left, C::selectLeft),
        bind(S, k::Right, C::selectRight),
        bind(S, k::Up, C::selectUp),
        bind(S, k::Down, C::selectDown),
        bind(P, k::Left, C::moveWordLeft),
        bind(P, k::Right, C::moveWordRight),
        bind(P | S, k::Left, C::selectWordLeft),
        bind(P | S, k::Right, C::selectWordRight),
        bind(A, k::Left, C::moveSubwordLeft),
        bind(A, k::Right, C::moveSubwordRight),
        bind(A | S, k::Left, C::selectSubwordLeft),
        bind(A | S, k::Right, C::selectSubwordRight),
        bind(cursorMods, k::Up, C::addCursorAbove),
        bind(cursorMods, k::Down, C::addCursorBelow),
        bind(0, k::PageUp, C::movePageUp),
        bind(0, k::PageDown, C::movePageDown),
        bind(S, k::PageUp, C::selectPageUp),
        bind(S, k::PageDown, C::selectPageDown),
        bind(0, k::Home, C::moveLineStart),
        bind(0, k::End, C::moveLineEnd),
        bind(S, k::Home, C::selectLineStart),
        bind(S, k::End, C::selectLineEnd),
        bind(P, k::Home, C::moveDocStart),
        bind(P, k::End, C::moveDocEnd),
        bind(P | S, k::Home, C::selectDocStart),
        bind(P | S, k::End, C::selectDocEnd),
        bind(P, k::Up, C::scrollLineUp),
        bind(P, k::Down, C::scrollLineDown),
        bind(0, k::Backspace, C::backspace),
        bind(S, k::Backspace, C::backspace),
        bind(0, k::Delete, C::deleteForward),
        bind(0, k::Enter, C::newline),
        bind(S, k::Enter, C::newline),
        bind(P, k::Enter, C::newlineBelow),
        bind(P | S, k::Enter, C::newlineAbove),
        bind(P, k::Z, C::undo),
        bind(P | S, k::Z, C::redo),
        bind(P, k::Y, C::redo),
        bind(P, k::U, C::undoSelection),
        bind(P | S, k::U, C::redoSelection),
        bind(S, k::Delete, C::cut),
        bind(P, k::Insert, C::copy),
        bind(S, k::Insert, C::paste),
        bind(P, k::X, C::cut),
        bind(P, k::C, C::copy),
        bind(P, k::V, C::paste),
        bind(P | S, k::V, C::paste),
        bind(P, k::A, C::selectAll),
        bind(P | S, k::L, C::splitSelectionIntoLines),
        bind(0, k::Escape, C::cancel),
        bind(0, k::Tab, C::tab),
        bind(S, k::Tab, C::backtab),
        bind(P, k::RightBracket, C::indent),
        bind(P, k::LeftBracket, C::outdent),
        bind(P, k::L, C::selectLine),
        bind(P | S, k::Space, C::selectLarger),
        bind(P | S, k::A, C::selectLarger),
        bind(P | S, k::M, C::selectLarger),
        bind(P, k::M, C::moveToBracket),
        bind(0, k::F12, C::goToDefinition),
        bind(P, k::Space, C::showCompletions),
        bind(A, k::Period, C::nextHunk),
        bind(A, k::Comma, C::previousHunk),
        bind(P | S, k::Up, C::moveLinesUp),
        bind(P | S, k::Down, C::moveLinesDown),
        bind(P, k::Backspace, C::deleteWordLeft),
        bind(P, k::Delete, C::deleteWordRight),
        bind(P | S, k::Backspace, C::deleteToLineStart),
        bind(P | S, k::Delete, C::deleteToLineEnd),
        bind(P | S, k::K, C::deleteLine),
        bind(P, k::Slash, C::toggleComment),
        bind(P | S, k::Slash, C::toggleBlockComment),
        bind(P | S, k::J, C::joinLines),
        bind(P | S, k::D, C::duplicateSelection),
        bind(P, k::T, C::transpose),
        bind(0, k::F9, C::sortLinesCaseInsensitive),
        bind(P, k::F9, C::sortLines),
        bind(P | S, k::LeftBracket, C::fold),
        bind(P | S, k::RightBracket, C::unfold),
    };
}

// Walks the defaults and adds a row for each stroke not yet in `used`. For the PC table this puts
// 20 rows after the 83. One of them is ctrl+d, where the editor default is selectNext and the
// window table has find_under_expand.
std::vector<Binding> rivoruvOnly(std::vector<Binding> rows) {
    std::unordered_set<uint32_t> used;
    used.reserve(rows.size() + 32);
    // A chord in `rows` counts by its first stroke, so no masking row is made for the key that
    // begins it.
    for (const Binding& b : rows)
        used.insert(pairOf(b));
    // The chord test comes first so that a default chord does not enter `used`, where its first
    // stroke would keep a later single-stroke default from being masked. insert tells whether the
    // stroke was new, so it checks and records in one step, and a stroke with two defaults gets
    // one row.
    for (const Binding& d : editor::DefaultBindings())
        if (!d.chord() && used.insert(pairOf(d)).second)
            rows.push_back(bind(d.Mods, d.Key, C::none));
    return rows;
}

}  // namespace tolva::app
