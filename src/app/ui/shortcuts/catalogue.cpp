/*
 * Builds a table of command ids and display names that can be read group by group or searched by
 * id. Each group has a function returning its entries, which mixes fixed rows with rows generated
 * from other tables or from a number range. initShortcuts stores the results in order in one
 * static vector that shortcutGroups and shortcutNamed read, so it has to run before either gives
 * useful results. Entries hold functions rather than text: a name is formatted only when a caller
 * passes a Messages object, so one catalogue serves several locales.
 */
#include "app/ui/shortcuts/catalogue.h"

#include <fmt/format.h>

#include "app/model/files/encodings.h"
#include "app/model/files/line_endings.h"
#include "app/model/settings/styles.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"

namespace tolva::app {
namespace {

using Accessor = std::string (Messages::*)() const;
using Items = std::vector<Shortcut>;

// The one store shared by building and lookup. A function-local static is constructed on the first
// call, so it is ready even if another translation unit's static initialisation gets here first.
std::vector<ShortcutGroup>& groups() {
    static std::vector<ShortcutGroup> all;
    return all;
}

// Wraps a message method that takes no arguments. Only the member pointer is captured, so the
// locale is that of the Messages passed at each call, not one fixed when the catalogue is built.
LabelFn of(Accessor a) {
    return [a](const Messages& m) { return (m.*a)(); };
}

// A fixed row. A bare pointer is enough for the id because plain() copies the text into the
// entry's string.
struct Plain {
    const char* id;
    Accessor name;
};

// Appends after whatever the list already holds, so a builder can call it several times, and the
// order of its calls becomes the order of the entries.
void plain(Items& items, std::initializer_list<Plain> rows) {
    for (const Plain& r : rows)
        items.push_back({r.id, of(r.name)});
}

// A message with one text placeholder, filled with a row's label.
using Outer = std::string (Messages::*)(std::string_view) const;
// A message with one number placeholder.
using Counted = std::string (Messages::*)(std::int64_t) const;

// Appends one entry per row of a command family's table: a row named "comfortable" under the
// prefix "layout_style " gets the id "layout_style comfortable". Row needs a name that fmt can
// print and a label that converts to Accessor. It is deduced from the span itself, so passing a
// vector here would not compile.
template <class Row>
void labelled(Items& items, std::span<const Row> rows, std::string_view prefix, Outer outer) {
    for (const Row& r : rows) {
        // Copied out so that the lambda holds the member pointer by value and needs neither the
        // row nor its table afterwards.
        const Accessor label = r.label;
        // The inner label and the outer message are read from the same m, so both halves of a name
        // share a locale. The inner string is a temporary that lasts until the outer call has
        // returned, which is long enough for its string_view parameter.
        items.push_back({fmt::format("{}{}", prefix, r.name),
                         [outer, label](const Messages& m) { return (m.*outer)((m.*label)()); }});
    }
}

// Ids carry `first + n`; names show `n + 1`.
void counted(Items& items, std::string_view prefix, int first, int count, Counted outer) {
    // With first 0 and count 8 the ids run from 0 to 7 and the names from 1 to 8; with first 1 the
    // two agree. Each lambda copies n, so later turns of the loop do not change earlier names.
    for (int n = 0; n < count; ++n)
        items.push_back({fmt::format("{}{}", prefix, first + n),
                         [outer, n](const Messages& m) { return (m.*outer)(n + 1); }});
}

void encodings(Items& items) {
    for (const FileEncoding& e : encodingTable()) {
        // A title comes from a call on the row, so the lambdas keep a pointer to the row instead
        // of a copied accessor. The rows of encodingTable() must therefore stay at the same
        // address for as long as the catalogue is used.
        const FileEncoding* row = &e;
        items.push_back({e.reopenID(), [row](const Messages& m) {
                             return m.CmdReopenWithEncoding(row->title(m));
                         }});
        items.push_back({e.saveID(), [row](const Messages& m) {
                             return m.CmdSaveWithEncoding(row->title(m));
                         }});
    }
}

// The 19 fixed rows take indexes 0 to 18 and the encoding pairs start at 19. The catalogue test
// checks those positions, so a fixed row added here shifts them.
Items fileItems() {
    Items i;
    plain(i, {{"new_file", &Messages::MenuNewFile},
              {"new_window", &Messages::MenuNewWindow},
              {"prompt_open", &Messages::MenuOpen},
              {"prompt_open_folder", &Messages::MenuOpenFolder},
              {"reopen_last_file", &Messages::MenuReopenClosedFile},
              {"revert", &Messages::MenuRevertFile},
              {"save", &Messages::MenuSave},
              {"prompt_save_as", &Messages::MenuSaveAs},
              {"save_all", &Messages::MenuSaveAll},
              {"close", &Messages::MenuCloseFile},
              {"close_window", &Messages::MenuCloseWindow},
              {"show_settings", &Messages::MenuSettings},
              {"install_cli", &Messages::MenuInstallCLI},
              {"copy_path", &Messages::MenuCopyPath},
              {"reveal_in_side_bar", &Messages::MenuRevealInSideBar},
              {"reveal_in_finder", &Messages::MenuRevealInFinder},
              {"compare_with", &Messages::CmdCompareWith},
              {"compare_with_clipboard", &Messages::CmdCompareWithClipboard},
              {"diff_changes", &Messages::CmdShowUnsavedChanges}});
    encodings(i);
    return i;
}

// A new row needs both a registered command and a message: the catalogue test looks up each id
// with findCommand and rejects a name that is empty in English or Chinese.
Items editItems() {
    Items i;
    plain(i, {{"soft_undo", &Messages::ShortcutSoftUndo},
              {"soft_redo", &Messages::ShortcutSoftRedo},
              {"toggle_comment", &Messages::CmdToggleComment},
              {"toggle_block_comment", &Messages::CmdToggleBlockComment},
              {"duplicate_line", &Messages::CmdDuplicateLine},
              {"delete_line", &Messages::CmdDeleteLine},
              {"swap_line_up", &Messages::CmdSwapLineUp},
              {"swap_line_down", &Messages::CmdSwapLineDown},
              {"join_lines", &Messages::CmdJoinLines},
              {"indent", &Messages::ShortcutIndent},
              {"unindent", &Messages::ShortcutUnindent},
              {"insert_line_after", &Messages::ShortcutInsertLineAfter},
              {"insert_line_before", &Messages::ShortcutInsertLineBefore},
              {"transpose", &Messages::ShortcutTranspose},
              {"delete_to_eol", &Messages::ShortcutDeleteToEnd},
              {"delete_to_bol", &Messages::ShortcutDeleteToStart},
              {"trim_trailing_white_space", &Messages::CmdTrimTrailingWhiteSpace},
              {"auto_complete", &Messages::ShortcutShowCompletions}});
    return i;
}

// "delete_blank_lines" and "delete_blank_lines surplus" are separate entries, since an id includes
// its argument and lookup compares the whole of it.
Items textItems() {
    Items i;
    plain(i, {{"upper_case", &Messages::CmdUpperCase},
              {"lower_case", &Messages::CmdLowerCase},
              {"title_case", &Messages::CmdTitleCase},
              {"swap_case", &Messages::CmdSwapCase},
              {"convert_to_snake", &Messages::CmdSnakeCase},
              {"convert_to_dash", &Messages::CmdKebabCase},
              {"convert_to_camel", &Messages::CmdCamelCase},
              {"convert_to_pascal", &Messages::CmdPascalCase},
              {"sort_lines", &Messages::CmdSortLines},
              {"sort_lines_case_sensitive", &Messages::CmdSortLinesCaseSensitive},
              {"reverse_lines", &Messages::CmdReverseLines},
              {"unique_lines", &Messages::CmdUniqueLines},
              {"delete_blank_lines", &Messages::CmdDeleteBlankLines},
              {"delete_blank_lines surplus", &Messages::CmdDeleteSurplusBlankLines},
              {"format_json", &Messages::CmdFormatJSON},
              {"minify_json", &Messages::CmdMinifyJSON}});
    return i;
}

Items selectionItems() {
    Items i;
    plain(i, {{"select_line", &Messages::ShortcutSelectLine},
              {"expand_selection", &Messages::ShortcutExpandSelection},
              {"split_selection_into_lines", &Messages::CmdSplitSelection},
              {"add_cursor_above", &Messages::ShortcutAddCursorAbove},
              {"add_cursor_below", &Messages::ShortcutAddCursorBelow},
              {"move_to_bracket", &Messages::ShortcutMoveToBracket}});
    return i;
}

// show_panel is listed three times, once per argument, each with its own name. That "show_panel
// find" also begins "show_panel find_in_files" does no harm, because ids are not matched by
// prefix.
Items findItems() {
    Items i;
    plain(i, {{"show_panel find", &Messages::MenuFindEllipsis},
              {"find_next", &Messages::MenuFindNext},
              {"find_prev", &Messages::MenuFindPrevious},
              {"show_panel replace", &Messages::MenuReplace},
              {"find_all_under", &Messages::MenuQuickFindAll},
              {"find_under_expand", &Messages::MenuQuickAddNext},
              {"find_under_expand_skip", &Messages::MenuQuickSkipNext},
              {"slurp_find_string", &Messages::MenuUseSelectionForFind},
              {"show_panel find_in_files", &Messages::MenuFindInFiles},
              {"next_result", &Messages::ShortcutNextResult},
              {"prev_result", &Messages::ShortcutPrevResult}});
    return i;
}

// The 13 fixed rows are followed by one per cursor style and one per file icon set, so the group
// grows with those tables. The 21 entries the test expects leave 8 for the two tables together.
Items viewItems() {
    Items i;
    plain(i, {{"toggle_side_bar", &Messages::StatusSideBar},
              {"toggle_files_panel", &Messages::SideBarFilesPanel},
              {"toggle_git_panel", &Messages::SideBarGitPanel},
              {"toggle_word_wrap", &Messages::MenuWordWrap},
              {"toggle_rampage_mode", &Messages::MenuRampageMode},
              {"increase_font_size", &Messages::MenuLargerFont},
              {"decrease_font_size", &Messages::MenuSmallerFont},
              {"reset_font_size", &Messages::MenuResetFontSize},
              {"select_color_scheme", &Messages::ShortcutSelectColorScheme},
              {"select_syntax", &Messages::CmdSetSyntax},
              {"show_at_center", &Messages::ShortcutScrollToCursor},
              {"open_markdown_preview", &Messages::CmdOpenPreview},
              {"open_markdown_preview_to_the_side", &Messages::CmdOpenPreviewToTheSide}});
    // The space that ends the prefix separates command and argument. Without it the style named
    // spark would get the id "cursor_stylespark", and a lookup of "cursor_style spark" would miss
    // it.
    labelled(i, cursorStyleTable(), "cursor_style ", &Messages::CmdCursorStyle);
    labelled(i, fileIconSetTable(), "set_file_icons ", &Messages::CmdFileIcons);
    return i;
}

// Separate calls keep the eight tab widths between the toggle and the conversions: 1 + 8 + 3 gives
// 12 entries.
Items indentationItems() {
    Items i;
    plain(i, {{"toggle_setting translate_tabs_to_spaces", &Messages::MenuIndentUsingSpaces}});
    // The argument is the width itself, so the range starts at 1 and "set_setting tab_size 8" also
    // shows 8.
    counted(i, "set_setting tab_size ", 1, 8, &Messages::MenuTabWidth);
    plain(i, {{"detect_indentation", &Messages::MenuGuessIndentation},
              {"expand_tabs", &Messages::MenuConvertToSpaces},
              {"unexpand_tabs", &Messages::MenuConvertToTabs}});
    return i;
}

Items lineEndingsItems() {
    Items i;
    // These rows bring a complete command id and their own label, so no prefix or outer message is
    // needed.
    for (const LineEnding& e : lineEndingTable())
        i.push_back({e.commandID(), of(e.label)});
    return i;
}

Items foldingItems() {
    Items i;
    plain(i, {{"fold", &Messages::ShortcutFold},
              {"unfold", &Messages::ShortcutUnfold},
              {"fold_all", &Messages::ShortcutFoldAll},
              {"unfold_all", &Messages::ShortcutUnfoldAll}});
    // Levels count from 1 in the ids too, from "fold_by_level 1" to "fold_by_level 9".
    counted(i, "fold_by_level ", 1, 9, &Messages::ShortcutFoldLevel);
    return i;
}

Items goToItems() {
    Items i;
    plain(i, {{"show_goto", &Messages::MenuGotoAnything},
              {"goto_symbol", &Messages::MenuGotoSymbol},
              {"goto_line", &Messages::MenuGotoLine},
              {"show_command_palette", &Messages::MenuCommandPalette},
              {"goto_definition", &Messages::ShortcutGotoDefinition},
              {"next_modification", &Messages::MenuNextModification},
              {"prev_modification", &Messages::MenuPreviousModification},
              {"revert_hunk", &Messages::CmdRevertHunk},
              {"jump_back", &Messages::CmdJumpBack},
              {"jump_forward", &Messages::CmdJumpForward}});
    return i;
}

Items tabsItems() {
    Items i;
    plain(i, {{"close_other_tabs", &Messages::MenuCloseOtherTabs},
              {"next_view", &Messages::ShortcutNextTab},
              {"prev_view", &Messages::ShortcutPrevTab},
              {"next_view_in_stack", &Messages::ShortcutNextTabInStack},
              {"prev_view_in_stack", &Messages::ShortcutPrevTabInStack}});
    // The ids count from 0 and the names from 1: "select_by_index 0" shows 1 and "select_by_index
    // 7" shows 8. The last tab has a command of its own, listed after them.
    counted(i, "select_by_index ", 0, 8, &Messages::ShortcutSelectTab);
    plain(i, {{"select_last_tab", &Messages::ShortcutSelectLastTab}});
    return i;
}

Items layoutItems() {
    Items i;
    // Layouts and layout styles share one outer message, so only the inner label tells them apart
    // in a name. The different prefixes keep the ids distinct even if a layout and a style have
    // the same name.
    labelled(i, layouts(), "layout ", &Messages::CmdLayout);
    labelled(i, layoutStyleTable(), "layout_style ", &Messages::CmdLayout);
    plain(i, {{"new_pane", &Messages::MenuNewGroup},
              {"close_pane", &Messages::MenuCloseGroup},
              {"focus_next_group", &Messages::ShortcutFocusNextGroup},
              {"focus_prev_group", &Messages::ShortcutFocusPrevGroup},
              {"move_to_next_group", &Messages::ShortcutMoveToNextGroup},
              {"move_to_prev_group", &Messages::ShortcutMoveToPrevGroup}});
    // "focus_group 3" is shown with the number 4. Raising the count here or below needs a command
    // for each added id, because the test compares the catalogue with the command table in both
    // directions.
    counted(i, "focus_group ", 0, 4, &Messages::ShortcutFocusGroup);
    counted(i, "move_to_group ", 0, 4, &Messages::ShortcutMoveToGroup);
    return i;
}

Items projectItems() {
    Items i;
    plain(i, {{"prompt_open_project", &Messages::MenuOpenProject},
              {"prompt_select_workspace", &Messages::MenuQuickSwitchProject},
              {"save_project_as", &Messages::MenuSaveProjectAs},
              {"close_project", &Messages::MenuCloseProject},
              {"prompt_add_folder", &Messages::MenuAddFolderToProject},
              {"refresh_folders", &Messages::MenuRefreshFolders}});
    return i;
}

// This list decides membership, not the id: several rows, such as "toggle_blame", have no git_
// prefix.
Items gitItems() {
    Items i;
    plain(i, {{"git_create_branch", &Messages::CmdCreateBranch},
              {"git_delete_branch", &Messages::CmdDeleteBranch},
              {"git_rename_branch", &Messages::CmdRenameBranch},
              {"git_uncommit", &Messages::CmdUncommit},
              {"git_push", &Messages::CmdPush},
              {"git_pull", &Messages::CmdPull},
              {"git_fetch", &Messages::CmdFetch},
              {"rivoruv_merge_file_history", &Messages::MenuFileHistory},
              {"toggle_blame", &Messages::ShortcutToggleBlame},
              {"toggle_inline_blame", &Messages::ShortcutToggleInlineBlame},
              {"copy_permalink_to_line", &Messages::MenuCopyPermalink},
              {"open_permalink_to_line", &Messages::MenuOpenOnGitHub}});
    return i;
}

Items terminalItems() {
    Items i;
    plain(i, {{"toggle_terminal", &Messages::ShortcutToggleTerminal},
              {"toggle_bottom_dock", &Messages::ShortcutToggleBottomDock},
              {"new_terminal", &Messages::ShortcutNewTerminal},
              {"close_terminal", &Messages::ShortcutCloseTerminal},
              {"clear_terminal", &Messages::ShortcutClearTerminal},
              {"toggle_terminal_zoom", &Messages::ShortcutToggleTerminalZoom},
              {"next_terminal", &Messages::ShortcutNextTerminal},
              {"prev_terminal", &Messages::ShortcutPrevTerminal},
              {"find_in_terminal", &Messages::ShortcutFindInTerminal}});
    return i;
}

}  // namespace

void initShortcuts() {
    std::vector<ShortcutGroup>& g = groups();
    // A non-empty vector is the only record that the build has run. Without this check a second
    // call would append the 15 groups again and list each command twice.
    if (!g.empty()) return;
    // The order of these calls is both the display order and the order shortcutNamed() searches.
    // The test holds the expected sizes by position and takes the file group as the first, so
    // moving a group means changing the test as well.
    g.push_back({of(&Messages::MenuFile), fileItems()});
    g.push_back({of(&Messages::ShortcutGroupEdit), editItems()});
    g.push_back({of(&Messages::ShortcutGroupText), textItems()});
    g.push_back({of(&Messages::ShortcutGroupSelection), selectionItems()});
    g.push_back({of(&Messages::MenuFind), findItems()});
    g.push_back({of(&Messages::MenuView), viewItems()});
    g.push_back({of(&Messages::MenuIndentation), indentationItems()});
    g.push_back({of(&Messages::MenuLineEndings), lineEndingsItems()});
    g.push_back({of(&Messages::ShortcutGroupFolding), foldingItems()});
    g.push_back({of(&Messages::MenuGoto), goToItems()});
    g.push_back({of(&Messages::ShortcutGroupTabs), tabsItems()});
    g.push_back({of(&Messages::ShortcutGroupLayout), layoutItems()});
    g.push_back({of(&Messages::MenuProject), projectItems()});
    g.push_back({of(&Messages::ShortcutGroupGit), gitItems()});
    g.push_back({of(&Messages::ShortcutGroupTerminal), terminalItems()});
}

// The span looks straight into the static vector. One taken before initShortcuts() stays empty
// after the build, so ask again instead of keeping an early one.
std::span<const ShortcutGroup> shortcutGroups() {
    return groups();
}

ShortcutName shortcutNamed(std::string_view id) {
    // A linear scan that stops at the first equal id. The functions returned are copies, so the
    // result does not refer back to the catalogue.
    for (const ShortcutGroup& g : groups())
        for (const Shortcut& s : g.items)
            if (s.id == id) return {s.name, g.title};
    // The id is copied into the lambda because the caller's text may be gone by the time the name
    // is asked for. One function fills both fields, so an unknown id reads the same as name and as
    // group in each locale.
    LabelFn self = [own = std::string(id)](const Messages&) { return own; };
    return {self, self};
}

}  // namespace tolva::app
