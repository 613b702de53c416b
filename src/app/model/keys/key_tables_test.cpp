/*
 * Pins the built-in key tables row by row: the expected key texts and command names are spelled
 * out here, so a change to a table's content or order has to be made here as well. Keys are
 * compared through their settings text, which exercises the key names at the same time. Other
 * tests check the flag of pcEditorKeys, the masking rule on a list of one chord, and that the keys
 * of both tables can be named. The tests share one fixture, which runs package initialisation
 * first.
 */
#include "app/model/keys/key_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/program/startup/package_init.h"
#include "app/services/commands/command.h"

namespace tolva::app {
namespace {

namespace k = platform::ui::keys;
namespace m = platform::ui::mods;
using editor::Binding;

using TextAndName = std::pair<std::string_view, std::string_view>;

// Gives the tests filled tables; before initialisation both views are empty.
class KeyTables : public ::testing::Test {
protected:
    // Runs before each test, so initialisation is asked for several times when the tests share a
    // process. initKeyTables returns early once its tables are filled.
    void SetUp() override { initPackage(); }
};

// Goes through an AppKey with the chord flag clear and an empty id. Only the first stroke is read,
// so a chord would come out looking like a single key.
std::string strokeText(const Binding& b) {
    return settingsText({b.Mods, b.Key, false, {}});
}

// The texts are what settingsText writes, so a chord carries its whole "ctrl+k " prefix. Arguments
// are part of the id: ctrl+1 goes with "focus_group 0", because groups count from 0 and keys from
// 1. The step from alt+shift+5 to alt+shift+8 comes from the row layouts, whose digits are 2 + 6
// and 3 + 6.
const TextAndName kWindowRows[] = {
    {"ctrl+n", "new_file"},
    {"ctrl+shift+n", "new_window"},
    {"ctrl+o", "prompt_open"},
    {"ctrl+shift+t", "reopen_last_file"},
    {"ctrl+s", "save"},
    {"ctrl+shift+s", "prompt_save_as"},
    {"ctrl+w", "close"},
    {"ctrl+shift+w", "close_window"},
    {"ctrl+p", "show_goto"},
    {"ctrl+shift+p", "show_command_palette"},
    {"ctrl+g", "goto_line"},
    {"ctrl+r", "goto_symbol"},
    {"ctrl+pageup", "prev_view"},
    {"ctrl+pagedown", "next_view"},
    {"ctrl+tab", "next_view_in_stack"},
    {"ctrl+shift+tab", "prev_view_in_stack"},
    {"ctrl+=", "increase_font_size"},
    {"ctrl+shift+=", "increase_font_size"},
    {"ctrl+-", "decrease_font_size"},
    {"ctrl+f", "show_panel find"},
    {"ctrl+i", "show_panel find"},
    {"ctrl+shift+i", "show_panel find"},
    {"ctrl+e", "slurp_find_string"},
    {"ctrl+d", "find_under_expand"},
    {"ctrl+shift+f", "show_panel find_in_files"},
    {"f4", "next_result"},
    {"shift+f4", "prev_result"},
    {"ctrl+,", "show_settings"},
    {"ctrl+b", "toggle_side_bar"},
    {"ctrl+shift+e", "toggle_files_panel"},
    {"ctrl+shift+g", "toggle_git_panel"},
    {"ctrl+`", "toggle_terminal"},
    {"ctrl+j", "toggle_bottom_dock"},
    {"ctrl+shift+`", "new_terminal"},
    {"shift+escape", "toggle_terminal_zoom"},
    {"ctrl+k ctrl+b", "toggle_side_bar"},
    {"ctrl+k ctrl+u", "upper_case"},
    {"ctrl+k ctrl+l", "lower_case"},
    {"ctrl+k ctrl+d", "find_under_expand_skip"},
    {"ctrl+k ctrl+k", "delete_to_eol"},
    {"ctrl+k ctrl+backspace", "delete_to_bol"},
    {"ctrl+k ctrl+c", "show_at_center"},
    {"ctrl+k ctrl+0", "unfold_all"},
    {"ctrl+k ctrl+j", "unfold_all"},
    {"ctrl+k ctrl+z", "revert_hunk"},
    {"ctrl+k ctrl+up", "new_pane"},
    {"ctrl+k ctrl+down", "close_pane"},
    {"ctrl+k ctrl+left", "focus_prev_group"},
    {"ctrl+k ctrl+right", "focus_next_group"},
    {"ctrl+k ctrl+shift+left", "move_to_prev_group"},
    {"ctrl+k ctrl+shift+right", "move_to_next_group"},
    {"ctrl+k v", "open_markdown_preview_to_the_side"},
    {"ctrl+k ctrl+1", "fold_by_level 1"},
    {"ctrl+k ctrl+2", "fold_by_level 2"},
    {"ctrl+k ctrl+3", "fold_by_level 3"},
    {"ctrl+k ctrl+4", "fold_by_level 4"},
    {"ctrl+k ctrl+5", "fold_by_level 5"},
    {"ctrl+k ctrl+6", "fold_by_level 6"},
    {"ctrl+k ctrl+7", "fold_by_level 7"},
    {"ctrl+k ctrl+8", "fold_by_level 8"},
    {"ctrl+k ctrl+9", "fold_by_level 9"},
    {"ctrl+1", "focus_group 0"},
    {"ctrl+shift+1", "move_to_group 0"},
    {"ctrl+2", "focus_group 1"},
    {"ctrl+shift+2", "move_to_group 1"},
    {"ctrl+3", "focus_group 2"},
    {"ctrl+shift+3", "move_to_group 2"},
    {"ctrl+4", "focus_group 3"},
    {"ctrl+shift+4", "move_to_group 3"},
    {"alt+1", "select_by_index 0"},
    {"alt+2", "select_by_index 1"},
    {"alt+3", "select_by_index 2"},
    {"alt+4", "select_by_index 3"},
    {"alt+5", "select_by_index 4"},
    {"alt+6", "select_by_index 5"},
    {"alt+7", "select_by_index 6"},
    {"alt+8", "select_by_index 7"},
    {"alt+9", "select_last_tab"},
    {"alt+shift+1", "layout Single"},
    {"alt+shift+2", "layout Columns: 2"},
    {"alt+shift+3", "layout Columns: 3"},
    {"alt+shift+4", "layout Columns: 4"},
    {"alt+shift+5", "layout Grid: 4"},
    {"alt+shift+8", "layout Rows: 2"},
    {"alt+shift+9", "layout Rows: 3"},
    {"alt+-", "jump_back"},
    {"alt+shift+-", "jump_forward"},
    {"ctrl+h", "show_panel replace"},
    {"f3", "find_next"},
    {"shift+f3", "find_prev"},
    {"alt+f3", "find_all_under"},
    {"ctrl+f4", "close"},
    {"ctrl+alt+p", "prompt_select_workspace"},
};

// The rows of pcEditorKeys(true) in order. The names are those editor::String gives, which can
// differ from the enumerator: deleteForward is "delete".
const TextAndName kEditorRows[] = {
    {"left", "moveLeft"},
    {"right", "moveRight"},
    {"up", "moveUp"},
    {"down", "moveDown"},
    {"shift+left", "selectLeft"},
    {"shift+right", "selectRight"},
    {"shift+up", "selectUp"},
    {"shift+down", "selectDown"},
    {"ctrl+left", "moveWordLeft"},
    {"ctrl+right", "moveWordRight"},
    {"ctrl+shift+left", "selectWordLeft"},
    {"ctrl+shift+right", "selectWordRight"},
    {"alt+left", "moveSubwordLeft"},
    {"alt+right", "moveSubwordRight"},
    {"alt+shift+left", "selectSubwordLeft"},
    {"alt+shift+right", "selectSubwordRight"},
    {"ctrl+alt+up", "addCursorAbove"},
    {"ctrl+alt+down", "addCursorBelow"},
    {"pageup", "movePageUp"},
    {"pagedown", "movePageDown"},
    {"shift+pageup", "selectPageUp"},
    {"shift+pagedown", "selectPageDown"},
    {"home", "moveLineStart"},
    {"end", "moveLineEnd"},
    {"shift+home", "selectLineStart"},
    {"shift+end", "selectLineEnd"},
    {"ctrl+home", "moveDocStart"},
    {"ctrl+end", "moveDocEnd"},
    {"ctrl+shift+home", "selectDocStart"},
    {"ctrl+shift+end", "selectDocEnd"},
    {"ctrl+up", "scrollLineUp"},
    {"ctrl+down", "scrollLineDown"},
    {"backspace", "backspace"},
    {"shift+backspace", "backspace"},
    {"delete", "delete"},
    {"enter", "newline"},
    {"shift+enter", "newline"},
    {"ctrl+enter", "newlineBelow"},
    {"ctrl+shift+enter", "newlineAbove"},
    {"ctrl+z", "undo"},
    {"ctrl+shift+z", "redo"},
    {"ctrl+y", "redo"},
    {"ctrl+u", "undoSelection"},
    {"ctrl+shift+u", "redoSelection"},
    {"shift+delete", "cut"},
    {"ctrl+insert", "copy"},
    {"shift+insert", "paste"},
    {"ctrl+x", "cut"},
    {"ctrl+c", "copy"},
    {"ctrl+v", "paste"},
    {"ctrl+shift+v", "paste"},
    {"ctrl+a", "selectAll"},
    {"ctrl+shift+l", "splitSelectionIntoLines"},
    {"escape", "cancel"},
    {"tab", "tab"},
    {"shift+tab", "backtab"},
    {"ctrl+]", "indent"},
    {"ctrl+[", "outdent"},
    {"ctrl+l", "selectLine"},
    {"ctrl+shift+space", "selectLarger"},
    {"ctrl+shift+a", "selectLarger"},
    {"ctrl+shift+m", "selectLarger"},
    {"ctrl+m", "moveToBracket"},
    {"f12", "goToDefinition"},
    {"ctrl+space", "showCompletions"},
    {"alt+.", "nextHunk"},
    {"alt+,", "previousHunk"},
    {"ctrl+shift+up", "moveLinesUp"},
    {"ctrl+shift+down", "moveLinesDown"},
    {"ctrl+backspace", "deleteWordLeft"},
    {"ctrl+delete", "deleteWordRight"},
    {"ctrl+shift+backspace", "deleteToLineStart"},
    {"ctrl+shift+delete", "deleteToLineEnd"},
    {"ctrl+shift+k", "deleteLine"},
    {"ctrl+/", "toggleComment"},
    {"ctrl+shift+/", "toggleBlockComment"},
    {"ctrl+shift+j", "joinLines"},
    {"ctrl+shift+d", "duplicateSelection"},
    {"ctrl+t", "transpose"},
    {"f9", "sortLinesCaseInsensitive"},
    {"ctrl+f9", "sortLines"},
    {"ctrl+shift+[", "fold"},
    {"ctrl+shift+]", "unfold"},
};

// Each masked key and the editor default it switches off.
const TextAndName kMaskedKeys[] = {
    {"ctrl+shift+\\", "moveToBracket"},
    {"ctrl+d", "selectNext"},
    {"alt+backspace", "deleteSubwordLeft"},
    {"alt+delete", "deleteSubwordRight"},
    {"alt+up", "moveLinesUp"},
    {"alt+down", "moveLinesDown"},
    {"alt+shift+up", "duplicateLinesUp"},
    {"alt+shift+down", "duplicateLinesDown"},
    {"ctrl+j", "joinLines"},
    {"ctrl+f", "find"},
    {"ctrl+h", "findReplace"},
    {"f3", "findNext"},
    {"shift+f3", "findPrevious"},
    {"ctrl+e", "useSelectionForFind"},
    {"ctrl+alt+l", "findInSelection"},
    {"ctrl+g", "goToLine"},
    {"alt+f5", "nextHunk"},
    {"alt+shift+f5", "previousHunk"},
    {"ctrl+alt+z", "revertHunk"},
    {"alt+z", "toggleSoftWrap"},
};

// Compares by position, because the row order is also the order in which a command's keys are
// shown: for "show_panel find", ctrl+f has to come before ctrl+i.
TEST_F(KeyTables, TheWindowTableBindsItsRowsInOrder) {
    auto table = windowKeyTable();
    // Has to stop the test on a mismatch: the loop runs to the table's size and would read past
    // the end of kWindowRows if the table had grown.
    ASSERT_EQ(table.size(), std::size(kWindowRows));
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(settingsText(table[i]), kWindowRows[i].first) << "row " << i + 1;
        EXPECT_EQ(table[i].id, kWindowRows[i].second) << "row " << i + 1;
        // Every row runs a command of the table, so all of them can be in force.
        EXPECT_NE(findCommand(table[i].id), nullptr) << table[i].id;
    }
}

// The two lists meet where kEditorRows ends: indexes 0 to 82 are the PC rows and 83 to 102 the
// masking rows, 83 + 20 = 103 in all.
TEST_F(KeyTables, TheEditorTableIsThePcRowsThenTheMaskingRows) {
    auto table = editorKeyTable();
    ASSERT_EQ(table.size(), std::size(kEditorRows) + std::size(kMaskedKeys));
    for (size_t i = 0; i < std::size(kEditorRows); ++i) {
        EXPECT_EQ(strokeText(table[i]), kEditorRows[i].first) << "row " << i + 1;
        EXPECT_EQ(editor::String(table[i].Command), kEditorRows[i].second) << "row " << i + 1;
    }
    // Kept in a local so that the iterator found below and defaults.end() belong to the same
    // object.
    const auto defaults = editor::DefaultBindings();
    for (size_t i = 0; i < std::size(kMaskedKeys); ++i) {
        // The first masked key, ctrl+shift+\, is therefore at index 83.
        const Binding& row = table[std::size(kEditorRows) + i];
        EXPECT_EQ(strokeText(row), kMaskedKeys[i].first);
        EXPECT_EQ(row.Command, editor::Command::none);
        // The first default with the key is the command the row switches off.
        auto first = std::ranges::find_if(defaults, [&](const Binding& d) {
            return !d.chord() && d.Mods == row.Mods && d.Key == row.Key;
        });
        // Stops before `first` is dereferenced, in case no default uses this stroke.
        ASSERT_NE(first, defaults.end()) << kMaskedKeys[i].first;
        // The expected name comes from the editor's own defaults, so a default that gets another
        // command fails here even though the masking row is unchanged.
        EXPECT_EQ(editor::String(first->Command), kMaskedKeys[i].second);
    }
    // strokeText drops a second stroke, so the text comparisons above would not notice a chord.
    for (const Binding& row : table)
        EXPECT_FALSE(row.chord()) << strokeText(row);
}

// The two lists must agree in length, keys and commands, and may differ in modifiers at two
// indexes only.
TEST_F(KeyTables, TheFlagChoosesTheAddCursorModifiers) {
    auto ctrlAlt = pcEditorKeys(true), altShift = pcEditorKeys(false);
    ASSERT_EQ(ctrlAlt.size(), 83u);
    ASSERT_EQ(altShift.size(), 83u);
    for (size_t i = 0; i < ctrlAlt.size(); ++i) {
        // Counting from 0, sixteen arrow-key rows come first, then addCursorAbove at 16 and
        // addCursorBelow at 17. A row inserted ahead of them shifts both numbers.
        bool cursorRow = i == 16 || i == 17;
        EXPECT_EQ(altShift[i].Mods, cursorRow ? m::Alt | m::Shift : ctrlAlt[i].Mods) << i;
        EXPECT_EQ(altShift[i].Key, ctrlAlt[i].Key);
        EXPECT_EQ(altShift[i].Command, ctrlAlt[i].Command);
    }
}

// Starts from a single chord in place of the PC table, so every other single-stroke default has to
// come out as a masking row.
TEST_F(KeyTables, MaskingAddsEachUnusedDefaultStrokeOnce) {
    // The first stroke is ctrl+d and the second ctrl+x. Ctrl+d is also a single-stroke default, as
    // kMaskedKeys shows, so it would be masked if the chord's first stroke were not counted.
    const Binding chordOnD{m::Ctrl, k::D, m::Ctrl, k::X, editor::Command::fold};
    const auto masked = rivoruvOnly({chordOnD});
    // Calling front() on an empty list is undefined, so this has to stop the test.
    ASSERT_FALSE(masked.empty());
    EXPECT_EQ(masked.front(), chordOnD);
    // `defaultStrokes` holds the strokes that must be accounted for and `seen` those the masking
    // rows cover. Being sets, they count a stroke with several defaults once.
    std::set<std::pair<Mods, KeyCode>> defaultStrokes, seen;
    for (const Binding& d : editor::DefaultBindings())
        if (!d.chord()) defaultStrokes.insert({d.Mods, d.Key});
    // Put in even if the defaults have it already, so that the sum at the end holds in either
    // case.
    defaultStrokes.insert({m::Ctrl, k::D});
    // Starts at 1 to step over the chord itself.
    for (size_t i = 1; i < masked.size(); ++i) {
        EXPECT_EQ(masked[i].Command, editor::Command::none);
        EXPECT_FALSE(masked[i].chord());
        // A chord's first stroke counts as used.
        EXPECT_FALSE(masked[i].Mods == m::Ctrl && masked[i].Key == k::D);
        // insert reports false for a stroke already in the set, which is how a second masking row
        // for one key would show.
        EXPECT_TRUE(seen.insert({masked[i].Mods, masked[i].Key}).second) << strokeText(masked[i]);
    }
    // The 1 is ctrl+d, which is in `defaultStrokes` but has no masking row. If there were 30
    // distinct strokes, 29 masking rows would be due; a default left unmasked makes the sum too
    // small.
    EXPECT_EQ(seen.size() + 1, defaultStrokes.size());
}

// keyName returns an empty text for a code it does not know. A row with such a key would be shown
// as bare modifiers, such as "Ctrl+", and parseKey could not read its settings text back.
TEST_F(KeyTables, EveryBuiltInKeyHasAName) {
    for (const AppKey& row : windowKeyTable())
        EXPECT_FALSE(keyName(row.key).empty()) << row.id;
    // This covers the masking rows too. Their keys come from the editor's defaults, so a new
    // single-stroke default on a key without a name fails here.
    for (const Binding& row : editorKeyTable())
        EXPECT_FALSE(keyName(row.Key).empty()) << editor::String(row.Command);
}

}  // namespace
}  // namespace tolva::app
