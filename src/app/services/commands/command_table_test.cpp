/*
 * Pins the table of commands row by row. Each test starts from initPackage() and reads the table
 * through commandTable() or findCommand(). One test walks the table beside kListed and compares
 * id, caption and editor command at equal positions; another checks where each group of rows
 * begins and how long it is; a third checks that looking up an id gives back that very row; the
 * last checks captions in two locales. A row added or dropped has to be changed in three places
 * together: kListed, the total of 215 and the layer counts.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "app/model/workspace/layout.h"
#include "app/program/startup/package_init.h"
#include "app/services/commands/command.h"
#include "editor/editor.h"

namespace tolva::app {
namespace {

// A row as listed: its id, its English caption ("" for none, "*" for one
// checked where its rows are made) and the editor command it stands for.
struct Listed {
    // Compared as a whole with the row's id. Where a command takes an argument, the argument is
    // part of the id after a space, so "layout Grid: 4" is one row and one key.
    std::string_view id;
    std::string_view english;
    // Compared with editor::String() of the row's command; the empty string demands Command::none.
    // The two names need not match: "sort_lines" stands for sortLinesCaseInsensitive, while plain
    // sortLines belongs to "sort_lines_case_sensitive".
    std::string_view ed;
};

// Position matters, since entry i is compared with row i of the table. A new row goes in at the
// same place in both; put elsewhere, it makes entries fail until the two line up again. The fixed
// rows end at "slurp_find_string", so the first family row, "fold_by_level 1", sits at index 136.
constexpr Listed kListed[] = {
    // The fixed rows.
    {"new_file", "File: New File", ""},
    {"prompt_open", "File: Open…", ""},
    {"prompt_open_folder", "File: Open Folder…", ""},
    {"reopen_last_file", "File: Reopen Closed File", ""},
    {"save", "File: Save", ""},
    {"prompt_save_as", "File: Save As…", ""},
    {"save_all", "File: Save All", ""},
    {"revert", "File: Revert File", ""},
    {"close", "File: Close", ""},
    {"close_other_tabs", "File: Close Other Tabs", ""},
    {"copy_path", "File: Copy Path", ""},
    {"reveal_in_side_bar", "Reveal in Side Bar", ""},
    {"reveal_in_finder", "Reveal in Finder", ""},
    {"new_window", "Window: New Window", ""},
    {"close_window", "Window: Close", ""},
    {"show_goto", "Goto Anything", ""},
    {"show_command_palette", "", ""},
    {"goto_line", "Goto Line", ""},
    {"goto_symbol", "Goto Symbol", ""},
    {"jump_back", "Jump Back", ""},
    {"jump_forward", "Jump Forward", ""},
    {"show_panel find", "", ""},
    {"show_panel replace", "", ""},
    {"show_panel find_in_files", "", ""},
    {"next_result", "", ""},
    {"prev_result", "", ""},
    {"next_view", "", ""},
    {"prev_view", "", ""},
    {"next_view_in_stack", "", ""},
    {"prev_view_in_stack", "", ""},
    {"select_last_tab", "", ""},
    {"toggle_side_bar", "View: Toggle Side Bar", ""},
    {"toggle_files_panel", "View: Toggle Files Panel", ""},
    {"toggle_git_panel", "View: Toggle Git Panel", ""},
    {"toggle_terminal", "Terminal: Toggle", ""},
    {"toggle_bottom_dock", "Workspace: Toggle Bottom Dock", ""},
    {"new_terminal", "Terminal: New Terminal", ""},
    {"close_terminal", "Terminal: Close Terminal", ""},
    {"clear_terminal", "Terminal: Clear", ""},
    {"toggle_terminal_zoom", "Terminal: Toggle Zoom", ""},
    {"next_terminal", "Terminal: Next Terminal", ""},
    {"prev_terminal", "Terminal: Previous Terminal", ""},
    {"find_in_terminal", "Terminal: Find…", ""},
    {"toggle_word_wrap", "Word Wrap: Toggle", ""},
    {"toggle_rampage_mode", "Rampage Mode: Toggle", ""},
    {"increase_font_size", "Font: Increase", ""},
    {"decrease_font_size", "Font: Decrease", ""},
    {"reset_font_size", "Font: Reset", ""},
    {"show_settings", "Preferences: Settings", ""},
    {"install_cli", "Install CLI", ""},
    {"select_color_scheme", "UI: Select Color Scheme", ""},
    {"select_syntax", "Set Syntax…", ""},
    {"new_pane", "Layout: New Pane", ""},
    {"close_pane", "Layout: Close Pane", ""},
    {"focus_next_group", "", ""},
    {"focus_prev_group", "", ""},
    {"move_to_next_group", "", ""},
    {"move_to_prev_group", "", ""},
    {"prompt_add_folder", "Project: Add Folder…", ""},
    {"prompt_open_project", "Project: Open Project…", ""},
    {"prompt_select_workspace", "Project: Quick Switch Project…", ""},
    {"save_project_as", "Project: Save As…", ""},
    {"close_project", "Project: Close Project", ""},
    {"refresh_folders", "Project: Refresh Folders", ""},
    {"git_create_branch", "Git: Create Branch…", ""},
    {"git_delete_branch", "Git: Delete Branch…", ""},
    {"git_rename_branch", "Git: Rename Branch…", ""},
    {"git_uncommit", "Git: Uncommit", ""},
    {"git_push", "Git: Push", ""},
    {"git_pull", "Git: Pull", ""},
    {"git_fetch", "Git: Fetch", ""},
    {"rivoruv_merge_file_history", "Git: File History", ""},
    {"toggle_blame", "Git: Toggle Blame", ""},
    {"toggle_inline_blame", "Git: Toggle Inline Blame", ""},
    {"copy_permalink_to_line", "Git: Copy Permalink", ""},
    {"open_permalink_to_line", "Git: Open on GitHub", ""},
    {"upper_case", "Convert Case: Upper Case", ""},
    {"lower_case", "Convert Case: Lower Case", ""},
    {"title_case", "Convert Case: Title Case", ""},
    {"swap_case", "Convert Case: Swap Case", ""},
    {"convert_to_snake", "Convert Case: Snake Case", ""},
    {"convert_to_dash", "Convert Case: Kebab Case", ""},
    {"convert_to_camel", "Convert Case: Camel Case", ""},
    {"convert_to_pascal", "Convert Case: Pascal Case", ""},
    {"sort_lines", "Sort Lines", "sortLinesCaseInsensitive"},
    {"sort_lines_case_sensitive", "Sort Lines (Case Sensitive)", "sortLines"},
    {"reverse_lines", "Permute Lines: Reverse", "reverseLines"},
    {"unique_lines", "Permute Lines: Unique", "uniqueLines"},
    {"delete_blank_lines", "Delete Blank Lines", ""},
    {"delete_blank_lines surplus", "Delete Surplus Blank Lines", ""},
    {"format_json", "JSON: Format", ""},
    {"minify_json", "JSON: Minify", ""},
    {"compare_with", "Compare: With File or Tab…", ""},
    {"compare_with_clipboard", "Compare: With Clipboard", ""},
    {"diff_changes", "Compare: Show Unsaved Changes", ""},
    {"open_markdown_preview", "Markdown: Open Preview", ""},
    {"open_markdown_preview_to_the_side", "Markdown: Open Preview to the Side", ""},
    {"toggle_comment", "Toggle Comment", "toggleComment"},
    {"toggle_block_comment", "Toggle Block Comment", "toggleBlockComment"},
    {"split_selection_into_lines", "Selection: Split into Lines", "splitSelectionIntoLines"},
    {"join_lines", "Join Lines", "joinLines"},
    {"duplicate_line", "Duplicate Line", "duplicateSelection"},
    {"delete_line", "Delete Line", "deleteLine"},
    {"swap_line_up", "Swap Line Up", "moveLinesUp"},
    {"swap_line_down", "Swap Line Down", "moveLinesDown"},
    {"trim_trailing_white_space", "Trim Trailing White Space", "trimTrailingWhitespace"},
    {"fold_all", "Code Folding: Fold All", "foldAll"},
    {"unfold_all", "Code Folding: Unfold All", "unfoldAll"},
    {"next_modification", "Goto Next Modification", "nextHunk"},
    {"prev_modification", "Goto Previous Modification", "previousHunk"},
    {"revert_hunk", "Revert Diff Hunk", "revertHunk"},
    {"soft_undo", "", "undoSelection"},
    {"soft_redo", "", "redoSelection"},
    {"indent", "", "indent"},
    {"unindent", "", "outdent"},
    {"insert_line_after", "", "newlineBelow"},
    {"insert_line_before", "", "newlineAbove"},
    {"transpose", "", "transpose"},
    {"select_line", "", "selectLine"},
    {"expand_selection", "", "selectLarger"},
    {"add_cursor_above", "", "addCursorAbove"},
    {"add_cursor_below", "", "addCursorBelow"},
    {"move_to_bracket", "", "moveToBracket"},
    {"fold", "", "fold"},
    {"unfold", "", "unfold"},
    {"goto_definition", "", "goToDefinition"},
    {"auto_complete", "", "showCompletions"},
    {"delete_to_eol", "", "deleteToLineEnd"},
    {"delete_to_bol", "", "deleteToLineStart"},
    {"show_at_center", "", "scrollCursorCenter"},
    {"find_next", "", ""},
    {"find_prev", "", ""},
    {"find_under_expand", "", ""},
    {"find_all_under", "", ""},
    {"find_under_expand_skip", "", ""},
    {"slurp_find_string", "", ""},
    // The families.
    {"fold_by_level 1", "", "foldLevel1"},
    {"fold_by_level 2", "", "foldLevel2"},
    {"fold_by_level 3", "", "foldLevel3"},
    {"fold_by_level 4", "", "foldLevel4"},
    {"fold_by_level 5", "", "foldLevel5"},
    {"fold_by_level 6", "", "foldLevel6"},
    {"fold_by_level 7", "", "foldLevel7"},
    {"fold_by_level 8", "", "foldLevel8"},
    {"fold_by_level 9", "", "foldLevel9"},
    {"focus_group 0", "", ""},
    {"move_to_group 0", "", ""},
    {"focus_group 1", "", ""},
    {"move_to_group 1", "", ""},
    {"focus_group 2", "", ""},
    {"move_to_group 2", "", ""},
    {"focus_group 3", "", ""},
    {"move_to_group 3", "", ""},
    {"select_by_index 0", "", ""},
    {"select_by_index 1", "", ""},
    {"select_by_index 2", "", ""},
    {"select_by_index 3", "", ""},
    {"select_by_index 4", "", ""},
    {"select_by_index 5", "", ""},
    {"select_by_index 6", "", ""},
    {"select_by_index 7", "", ""},
    {"layout Single", "Layout: Single", ""},
    {"layout Columns: 2", "Layout: Columns: 2", ""},
    {"layout Columns: 3", "Layout: Columns: 3", ""},
    {"layout Columns: 4", "Layout: Columns: 4", ""},
    {"layout Grid: 4", "Layout: Grid: 4", ""},
    {"layout Rows: 2", "Layout: Rows: 2", ""},
    {"layout Rows: 3", "Layout: Rows: 3", ""},
    {"layout_style compact", "Layout: Compact", ""},
    {"layout_style comfortable", "Layout: Comfortable", ""},
    {"cursor_style bar", "Cursor Style: Bar", ""},
    {"cursor_style block", "Cursor Style: Block", ""},
    {"cursor_style underline", "Cursor Style: Underline", ""},
    {"cursor_style glow", "Cursor Style: Glow", ""},
    {"cursor_style spark", "Cursor Style: Spark", ""},
    {"cursor_style smooth", "Cursor Style: Smooth", ""},
    {"set_file_icons file-icons", "File Icons: File Icons", ""},
    {"set_file_icons ombry", "File Icons: Ombry", ""},
    // The file commands.
    {"toggle_setting translate_tabs_to_spaces", "*", ""},
    {"detect_indentation", "*", ""},
    {"expand_tabs", "*", ""},
    {"unexpand_tabs", "*", ""},
    {"set_setting tab_size 1", "*", ""},
    {"set_setting tab_size 2", "*", ""},
    {"set_setting tab_size 3", "*", ""},
    {"set_setting tab_size 4", "*", ""},
    {"set_setting tab_size 5", "*", ""},
    {"set_setting tab_size 6", "*", ""},
    {"set_setting tab_size 7", "*", ""},
    {"set_setting tab_size 8", "*", ""},
    {"set_line_ending windows", "*", ""},
    {"set_line_ending unix", "*", ""},
    {"set_line_ending cr", "*", ""},
    {"reopen UTF-8", "*", ""},
    {"save UTF-8", "*", ""},
    {"reopen UTF-8 with BOM", "*", ""},
    {"save UTF-8 with BOM", "*", ""},
    {"reopen UTF-16 LE with BOM", "*", ""},
    {"save UTF-16 LE with BOM", "*", ""},
    {"reopen UTF-16 BE with BOM", "*", ""},
    {"save UTF-16 BE with BOM", "*", ""},
    {"reopen Western (Windows 1252)", "*", ""},
    {"save Western (Windows 1252)", "*", ""},
    {"reopen Western (ISO 8859-1)", "*", ""},
    {"save Western (ISO 8859-1)", "*", ""},
    {"reopen GBK", "*", ""},
    {"save GBK", "*", ""},
    {"reopen GB18030", "*", ""},
    {"save GB18030", "*", ""},
    {"reopen Big5", "*", ""},
    {"save Big5", "*", ""},
    {"reopen Shift JIS", "*", ""},
    {"save Shift JIS", "*", ""},
    {"reopen EUC-KR", "*", ""},
    {"save EUC-KR", "*", ""},
};

class CommandTable : public ::testing::Test {
protected:
    // gtest makes a new fixture for each test and calls this before the body, so the package is
    // initialised before commandTable(), findCommand() or a Messages object is used. With several
    // tests in one process it runs more than once.
    void SetUp() override { initPackage(); }
};

TEST_F(CommandTable, HoldsTheListedRowsInOrder) {
    auto table = commandTable();
    // Has to be fatal: the loop below runs to table.size() and indexes kListed with the same i, so
    // a longer table would read past the end of the array.
    ASSERT_EQ(table.size(), std::size(kListed));
    // The line above still passes when a row is added to both lists. The literal fails then, until
    // it is raised too, and it has to agree with the layer counts in the next test.
    ASSERT_EQ(table.size(), 215u);
    Messages en("en");
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(kListed[i].id);
        const Command& row = table[i];
        EXPECT_EQ(row.id, kListed[i].id);
        EXPECT_TRUE(row.run);
        // Chooses among three demands. "show_command_palette" has "", so its caption must be
        // unset; "save" must give exactly "File: Save"; "detect_indentation" has "*", so a
        // non-empty English text will do. In the last branch the && tests the caption before
        // calling it, so an unset one is reported as a failure instead of being called.
        if (kListed[i].english.empty())
            EXPECT_FALSE(row.caption);
        else if (kListed[i].english != "*")
            EXPECT_EQ(row.caption(en), kListed[i].english);
        else
            EXPECT_TRUE(row.caption && !row.caption(en).empty());
        // `ed` on exactly the editor and folding rows, named as listed.
        if (kListed[i].ed.empty())
            EXPECT_EQ(row.ed, editor::Command::none);
        else
            EXPECT_EQ(editor::String(row.ed), kListed[i].ed);
    }
}

// Checks the order of the layers by their first rows alone. It jumps from start to start, so two
// rows swapped further inside a layer go unnoticed here and are left to the row-by-row test.
TEST_F(CommandTable, LayersComeInTheirCounts) {
    // Fixed rows, then each family, then the file commands.
    struct Layer {
        std::string_view first;
        size_t count;
    };
    // The counts follow from how the ids multiply out. Groups 0 to 3 have a focus and a move row
    // each, 4 x 2 = 8; the indentation layer has 4 single rows and 8 tab sizes, 12 in all; 11
    // encodings with a reopen and a save row give 22. The layers add up to 215.
    const Layer layers[] = {{"new_file", 136},
                            {"fold_by_level 1", 9},
                            {"focus_group 0", 8},
                            {"select_by_index 0", 8},
                            {"layout Single", 7},
                            {"layout_style compact", 2},
                            {"cursor_style bar", 6},
                            {"set_file_icons file-icons", 2},
                            {"toggle_setting translate_tabs_to_spaces", 12},
                            {"set_line_ending windows", 3},
                            {"reopen UTF-8", 22}};
    auto table = commandTable();
    size_t at = 0;
    for (const Layer& layer : layers) {
        ASSERT_LT(at, table.size());
        EXPECT_EQ(table[at].id, layer.first);
        at += layer.count;
    }
    // After the last layer, 193 + 22 gives 215. This check catches rows left over behind the last
    // layer, or a last layer that is too short, which no first id would show.
    EXPECT_EQ(at, table.size());
}

// Ties the lookup to the table: ids are unique, and findCommand() returns the address of the row
// being visited. That holds only while commandTable() exposes the same storage the lookup points
// into; handing out copies would break the comparison even with equal contents.
TEST_F(CommandTable, IndexFindsEachRowItself) {
    std::set<std::string_view> ids;
    for (const Command& row : commandTable()) {
        EXPECT_TRUE(ids.insert(row.id).second) << "twice: " << row.id;
        EXPECT_EQ(findCommand(row.id), &row) << row.id;
    }
    // Lookup is exact. A known command with an unknown argument, an empty argument or none at all
    // is not found, and neither is "save_all " with its trailing space, so nothing is trimmed and
    // no prefix is matched.
    for (std::string_view id : {"", "unknown", "layout Foo", "layout ", "layout", "save_all "})
        EXPECT_EQ(findCommand(id), nullptr) << id;
}

// Covers captions built from two messages, an outer format and a label put into it. Both have to
// come from the Messages object passed in, so the same row is asked in two locales.
TEST_F(CommandTable, CaptionsSpeakOneLocale) {
    Messages en("en"), zh("zh-Hans");
    const Command* compact = findCommand("layout_style compact");
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->caption(en), en.CmdLayout(en.LayoutCompact()));
    EXPECT_EQ(compact->caption(zh), zh.CmdLayout(zh.LayoutCompact()));
    // Every family caption in Chinese is the Chinese message around the
    // Chinese label.
    struct Family {
        std::string_view id;
        // Pointers to member functions, so that one loop can call a different message for each
        // family on whichever locale object it holds.
        std::string (Messages::*format)(std::string_view) const;
        std::string (Messages::*label)() const;
    };
    const Family families[] = {
        {"layout Grid: 4", &Messages::CmdLayout, &Messages::LayoutGrid4},
        {"cursor_style glow", &Messages::CmdCursorStyle, &Messages::CursorGlow},
        {"set_file_icons ombry", &Messages::CmdFileIcons, &Messages::FileIconsOmbry},
    };
    for (const Family& f : families) {
        const Command* row = findCommand(f.id);
        ASSERT_NE(row, nullptr) << f.id;
        // Builds the expected text from zh alone. The label is a temporary string passed as a
        // string_view, which stays valid because the temporary lives to the end of the whole
        // expression.
        EXPECT_EQ(row->caption(zh), (zh.*f.format)((zh.*f.label)())) << f.id;
        // The check above would also pass if zh gave English for both parts. Differing from the
        // English caption rules that out.
        EXPECT_NE(row->caption(zh), row->caption(en)) << f.id;
    }
    // Every caption has a Chinese text of its own.
    for (const Command& row : commandTable()) {
        // Rows without a caption, such as "next_view", have nothing to translate and are skipped.
        // For the others the text has to be non-empty.
        if (row.caption) {
            EXPECT_FALSE(row.caption(zh).empty()) << row.id;
        }
    }
}

}  // namespace
}  // namespace tolva::app
