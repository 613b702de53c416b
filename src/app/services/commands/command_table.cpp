/*
 * Builds the rows that `initCommands` stores. `makeCommands` passes one `Rows` through
 * `fixedRows`, `familyRows` and `fileRows`, and the order of these calls and of the lines in them
 * is the order of the table. The small builders before them return actions that capture steps,
 * names or commands but no window; the window arrives when the action runs, so one table serves
 * them all. Since `run` does not consult a row's predicate, several actions test the same
 * condition again before they act.
 */
#include <string>
#include <utility>

#include "app/model/settings/styles.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/model_slots.h"
#include "app/services/commands/command.h"
#include "app/services/commands/doc_commands.h"
#include "app/services/commands/file_ops.h"
#include "app/services/commands/git_row_ops.h"
#include "app/services/commands/picker_ops.h"
#include "app/services/commands/preview_ops.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/side_bar_ops.h"
#include "app/services/commands/terminal_ops.h"
#include "app/services/commands/text_ops.h"
#include "app/services/files/file_commands.h"
#include "app/services/git/git_view_ops.h"
#include "app/services/project/project_ops.h"
#include "app/services/search/find_ops.h"
#include "app/services/settings/settings_ops.h"

namespace tolva::app {
namespace {

using editor::Command;
using Label = std::string (Messages::*)() const;
using Caption = std::function<std::string(const Messages&)>;

// Stores the pointer to the message method and calls it only when a caption is asked for, so the
// text follows the messages passed in and the table need not be rebuilt for another locale.
Caption captionOf(Label label) {
    return [label](const Messages& m) { return (m.*label)(); };
}

// A row whose whole work is one operation of a group of the window's ops.
template <typename Group>
Action on(std::shared_ptr<Group> WindowOps::*group,
          std::type_identity_t<std::function<void(Group&)>> op) {
    // The group is fetched from the window on each call. `Group` is deduced from the member
    // pointer alone, because `type_identity_t` takes `op` out of deduction; that is what lets
    // callers pass a lambda or a plain method pointer such as `&FileOps::saveAll`.
    return [group, op = std::move(op)](App& a) { op(*(opsOf(a).*group)); };
}

struct Rows {
    // Spelled in full because plain `Command` means the editor's enum inside this namespace block.
    std::vector<tolva::app::Command> list;

    // A null label gives an empty caption, which is how a row is kept for keys and menus but stays
    // out of the palette.
    void add(std::string id, Label label, Action run, Predicate enabled = {}) {
        list.push_back({std::move(id), label ? captionOf(label) : Caption(), std::move(run),
                        Command::none, std::move(enabled)});
    }
    void edit(std::string id, Label label, Command c) {
        // The command goes in twice: inside the action, which runs it, and as `ed`, which the key
        // tables read. `app::` is needed because this method hides the free function of the same
        // name.
        list.push_back({std::move(id), label ? captionOf(label) : Caption(), app::edit(c), c, {}});
    }
};

// A setting that holds something other than a bool reads as false, so `flip` would then set it to
// true.
bool flagSetting(App& a, std::string_view name) {
    SettingValue v = opsOf(a).settings->setting(name);
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

std::string textSetting(App& a, std::string_view name) {
    SettingValue v = opsOf(a).settings->setting(name);
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
}

// A font size setting, fraction kept; zero or negative counts as the default 13.
float fontSetting(App& a, std::string_view name) {
    // The type of the setting is left to `numberOf`. The test is written as "greater than zero" so
    // that a result that is not a number also falls back to 13.
    const auto size = static_cast<float>(numberOf(opsOf(a).settings->setting(name)));
    return size > 0 ? size : 13;
}

Action flip(std::string name) {
    // The current value is read when the command runs, not when the row is built, so repeated runs
    // alternate: false gives true, then true gives false.
    return [name = std::move(name)](App& a) {
        opsOf(a).settings->changeSetting(name, !flagSetting(a, name));
    };
}

Action setTo(std::string name, std::string value) {
    // Both strings are owned by the action, which lives as long as the table, so callers may build
    // them from temporaries.
    return [name = std::move(name), value = std::move(value)](App& a) {
        opsOf(a).settings->changeSetting(name, value);
    };
}

// Editor font by `step` (0: back to 13), or the terminal's while the terminal
// panel has the focus.
Action fontBy(int step) {
    return [step](App& a) {
        WindowOps& o = opsOf(a);
        // Step 0 sets 13 without reading the setting. Otherwise the step is added to the stored
        // size with its fraction kept: 14.5 and a step of 1 give 15.5.
        if (o.terminal->termPanelFocused())
            o.text->setTerminalFontSize(step == 0 ? 13
                                                  : fontSetting(a, "terminal_font_size") + step);
        else
            o.text->setFontSize(step == 0 ? 13 : fontSetting(a, "font_size") + step);
    };
}

// The next or previous tab: of the terminal dock while the terminal has the
// focus (only with two or more), else of the focused group.
Action viewBy(int step) {
    return [step](App& a) {
        TerminalOps& t = *opsOf(a).terminal;
        // The index is passed on without wrapping. From tab 0 a step of -1 asks for tab -1, the
        // same argument that the `select_last_tab` row uses to reach the last one.
        if (!t.termFocused())
            a.selectTab(a.groups[size_t(a.focus)]->active + step);
        else if (t.terminalCount() > 1)
            t.selectTerminal(t.terminalActive() + step);
    };
}

Action terminalBy(int step) {
    // Unlike `viewBy` this does not look at the focus, so the terminal tabs can be switched while
    // the user is in the editor.
    return on(&WindowOps::terminal, [step](TerminalOps& t) {
        if (t.terminalCount() > 1) t.selectTerminal(t.terminalActive() + step);
    });
}

// Wraps into 0..count-1 for any step.
Action focusGroupBy(int step) {
    return [step](App& a) {
        int n = int(a.groups.size());
        // The remainder of a negative number is negative in C++, hence the second step. With three
        // groups, focus 0 and step -1: -1 % 3 is -1, plus 3 is 2, and 2 % 3 is 2, the last group.
        // There must be at least one group, as `n` is the divisor.
        a.focusGroup(((a.focus + step) % n + n) % n);
    };
}

Action moveToGroupBy(int step) {
    return [step](App& a) {
        int n = int(a.groups.size());
        // Same wrap as in `focusGroupBy`; with a single group the target is the focused group
        // itself.
        a.moveToGroup(((a.focus + step) % n + n) % n);
    };
}

Action togglePanel(SidePanel panel) {
    return
        [panel](App& a) { opsOf(a).sideBar->showPanel(a.side == panel ? SidePanel::none : panel); };
}

Action findBy(int step) {
    return [step](App& a) {
        WindowOps& o = opsOf(a);
        // Both conditions are needed: with the terminal panel focused but its find closed, the
        // step goes to the window's own find. There only the sign of `step` counts, while the
        // terminal gets the number itself.
        if (o.terminal->termPanelFocused() && o.terminal->terminalFindOpen())
            o.terminal->terminalFindStep(step);
        else
            o.find->findStep(step > 0 ? Command::findNext : Command::findPrevious);
    };
}

// A negative active index counts as having no terminal tab.
bool terminalHasTab(App& a) {
    return opsOf(a).terminal->terminalActive() >= 0;
}
bool terminalMany(App& a) {
    return opsOf(a).terminal->terminalCount() > 1;
}

void fixedRows(Rows& r) {
    using M = Messages;
    // Files, tabs and windows.
    r.add("new_file", &M::CmdNewFile, [](App& a) { a.newFile(); });
    // A method without arguments can be handed to `on` as it is, since `std::function` calls it on
    // the group. Methods that need an argument are wrapped in a lambda.
    r.add("prompt_open", &M::CmdOpen, on(&WindowOps::files, &FileOps::promptOpen));
    r.add("prompt_open_folder", &M::CmdOpenFolder,
          on(&WindowOps::files, &FileOps::promptAddFolder));
    r.add("reopen_last_file", &M::CmdReopenClosedFile,
          on(&WindowOps::files, &FileOps::reopenClosed));
    // `withSource` makes saving work from a comparison tab too, where it saves the compared
    // document. `revert` below uses `withDoc` and so acts on a text tab only.
    r.add("save", &M::CmdSave, withSource([](App& a, Doc& d) { opsOf(a).files->save(d); }));
    r.add("prompt_save_as", &M::CmdSaveAs,
          withSource([](App& a, Doc& d) { opsOf(a).files->saveAs(d); }));
    r.add("save_all", &M::CmdSaveAll, on(&WindowOps::files, &FileOps::saveAll));
    r.add("revert", &M::CmdRevertFile, withDoc([](App& a, Doc& d) { opsOf(a).files->revert(d); }),
          currentRevertable);
    r.add("close", &M::CmdClose, [](App& a) {
        WindowOps& o = opsOf(a);
        // The focused terminal panel takes the command first, so the same key closes a terminal
        // there and a document elsewhere.
        if (o.terminal->termPanelFocused())
            o.terminal->closeTerminal();
        else
            o.files->closeCurrent();
    });
    r.add(
        "close_other_tabs", &M::CmdCloseOtherTabs,
        [](App& a) {
            int active = a.groups[size_t(a.focus)]->active;
            if (active >= 0) closeOtherTabs(a, a.focus, active);
        },
        [](App& a) { return a.groups[size_t(a.focus)]->docs.size() > 1; });
    r.add(
        "copy_path", &M::CmdCopyPath,
        [](App& a) {
            auto d = a.current();
            // Tested here as well as in `currentSaved`, because a key or button can run the row
            // while the palette would hide it. A document without a path then leaves the clipboard
            // alone.
            if (d && !d->path.empty()) opsOf(a).shell->copyText(d->path);
        },
        currentSaved);
    r.add(
        "reveal_in_side_bar", &M::CmdRevealInSideBar,
        [](App& a) {
            if (auto d = a.current()) revealInSideBar(a, d->path);
        },
        currentInProject);
    r.add(
        "reveal_in_finder", &M::CmdRevealInFinder,
        [](App& a) {
            auto d = a.current();
            if (d && !d->path.empty()) opsOf(a).shell->revealInFolder(d->path);
        },
        currentSaved);
    r.add("new_window", &M::CmdNewWindow, [](App& a) { a.openWindow(); });
    r.add("close_window", &M::CmdCloseWindow, [](App& a) {
        // The window pointer may be null, in which case there is nothing to close.
        if (a.win) a.win->close();
    });

    // Go to, find and tab navigation.
    r.add("show_goto", &M::CmdGotoAnything,
          on(&WindowOps::pickers, [](PickerOps& g) { g.showGoto(""); }));
    r.add("show_command_palette", nullptr, on(&WindowOps::pickers, &PickerOps::showCommandPalette));
    // This row and the next make the same picker call as `show_goto` and differ only in the text
    // it starts with.
    r.add("goto_line", &M::CmdGotoLine,
          on(&WindowOps::pickers, [](PickerOps& g) { g.showGoto(":"); }));
    r.add("goto_symbol", &M::CmdGotoSymbol,
          on(&WindowOps::pickers, [](PickerOps& g) { g.showGoto("@"); }));
    // Back and forward share one method: the two lists of jumps are passed in opposite order.
    r.add("jump_back", &M::CmdJumpBack, [](App& a) { a.jump(a.jumps.back, a.jumps.forward); });
    r.add("jump_forward", &M::CmdJumpForward,
          [](App& a) { a.jump(a.jumps.forward, a.jumps.back); });
    r.add("show_panel find", nullptr, [](App& a) {
        WindowOps& o = opsOf(a);
        // Plain find follows the focus into the terminal, whereas the replace row below goes to
        // the window's find wherever the focus is.
        if (o.terminal->termPanelFocused())
            o.terminal->showTerminalFind();
        else
            o.find->showFind(false);
    });
    r.add("show_panel replace", nullptr,
          on(&WindowOps::find, [](FindOps& g) { g.showFind(true); }));
    r.add("show_panel find_in_files", nullptr, on(&WindowOps::find, &FindOps::showFindInFiles));
    r.add("next_result", nullptr, on(&WindowOps::find, [](FindOps& g) { g.stepResult(1); }));
    r.add("prev_result", nullptr, on(&WindowOps::find, [](FindOps& g) { g.stepResult(-1); }));
    r.add("next_view", nullptr, viewBy(1));
    r.add("prev_view", nullptr, viewBy(-1));
    r.add("next_view_in_stack", nullptr, [](App& a) { a.cycleTabs(1); });
    r.add("prev_view_in_stack", nullptr, [](App& a) { a.cycleTabs(-1); });
    r.add("select_last_tab", nullptr, [](App& a) { a.selectTab(-1); });

    // Side bar, terminal and view.
    r.add("toggle_side_bar", &M::CmdToggleSideBar, [](App& a) {
        // Hiding does not remember the panel. With the git panel open, the first run hides it and
        // the second shows the files panel.
        opsOf(a).sideBar->showPanel(a.side == SidePanel::none ? SidePanel::files : SidePanel::none);
    });
    r.add("toggle_files_panel", &M::CmdToggleFilesPanel, togglePanel(SidePanel::files));
    r.add("toggle_git_panel", &M::CmdToggleGitPanel, togglePanel(SidePanel::git));
    r.add("toggle_terminal", &M::CmdToggleTerminal,
          on(&WindowOps::terminal, &TerminalOps::toggleTerminal));
    r.add("toggle_bottom_dock", &M::CmdToggleBottomDock,
          on(&WindowOps::terminal, &TerminalOps::toggleBottomDock));
    r.add("new_terminal", &M::CmdNewTerminal, on(&WindowOps::terminal, &TerminalOps::newTerminal));
    r.add("close_terminal", &M::CmdCloseTerminal,
          on(&WindowOps::terminal, &TerminalOps::closeTerminal), terminalHasTab);
    r.add("clear_terminal", &M::CmdClearTerminal,
          on(&WindowOps::terminal, &TerminalOps::clearTerminal), terminalHasTab);
    r.add("toggle_terminal_zoom", &M::CmdToggleTerminalZoom,
          on(&WindowOps::terminal, &TerminalOps::toggleTerminalZoom), [](App& a) {
              // An open panel or a single terminal is enough here, while `find_in_terminal` below
              // asks for both an open panel and an active tab.
              return opsOf(a).terminal->terminalOpen() || opsOf(a).terminal->terminalCount() > 0;
          });
    r.add("next_terminal", &M::CmdNextTerminal, terminalBy(1), terminalMany);
    r.add("prev_terminal", &M::CmdPrevTerminal, terminalBy(-1), terminalMany);
    r.add("find_in_terminal", &M::CmdFindInTerminal,
          on(&WindowOps::terminal, &TerminalOps::showTerminalFind), [](App& a) {
              return opsOf(a).terminal->terminalOpen() && opsOf(a).terminal->terminalActive() >= 0;
          });
    r.add("toggle_word_wrap", &M::CmdToggleWordWrap, flip("word_wrap"));
    r.add("toggle_rampage_mode", &M::CmdToggleRampageMode, [](App& a) {
        // Only the exact value "rampage" switches back to "normal"; another value, or one that is
        // not text, switches to "rampage". The new value is built as a `std::string`, the type
        // `textSetting` looks for when it reads the setting again.
        bool rampage = textSetting(a, "typing_mode") == "rampage";
        opsOf(a).settings->changeSetting("typing_mode",
                                         std::string(rampage ? "normal" : "rampage"));
    });
    r.add("increase_font_size", &M::CmdIncreaseFontSize, fontBy(1));
    r.add("decrease_font_size", &M::CmdDecreaseFontSize, fontBy(-1));
    r.add("reset_font_size", &M::CmdResetFontSize, fontBy(0));
    r.add("show_settings", &M::CmdSettings, on(&WindowOps::settings, &SettingsOps::showSettings));
    r.add("install_cli", &M::CmdInstallCLI, on(&WindowOps::shell, &ShellOps::installCLI));
    r.add("select_color_scheme", &M::CmdSelectColorScheme,
          on(&WindowOps::pickers, &PickerOps::showSchemes));
    r.add("select_syntax", &M::CmdSetSyntax, on(&WindowOps::pickers, &PickerOps::showSyntaxes));
    r.add("new_pane", &M::CmdNewPane, [](App& a) { a.newPane(); });
    r.add("close_pane", &M::CmdClosePane, [](App& a) { a.closePane(); });

    // Groups.
    r.add("focus_next_group", nullptr, focusGroupBy(1));
    r.add("focus_prev_group", nullptr, focusGroupBy(-1));
    r.add("move_to_next_group", nullptr, moveToGroupBy(1));
    r.add("move_to_prev_group", nullptr, moveToGroupBy(-1));

    // Project.
    r.add("prompt_add_folder", &M::CmdAddFolder, on(&WindowOps::files, &FileOps::promptAddFolder));
    r.add("prompt_open_project", &M::CmdOpenProject,
          on(&WindowOps::project, &ProjectOps::promptOpenProject));
    r.add("prompt_select_workspace", &M::CmdQuickSwitchProject,
          on(&WindowOps::pickers, &PickerOps::showWorkspaces));
    r.add("save_project_as", &M::CmdSaveProjectAs,
          on(&WindowOps::project, &ProjectOps::promptSaveProject));
    r.add("close_project", &M::CmdCloseProject, on(&WindowOps::project, &ProjectOps::closeProject));
    r.add("refresh_folders", &M::CmdRefreshFolders,
          on(&WindowOps::project, &ProjectOps::refreshProjectFolders));

    // Git.
    r.add("git_create_branch", &M::CmdCreateBranch, inRepo(&GitRowOps::promptCreateBranch));
    r.add("git_delete_branch", &M::CmdDeleteBranch, inRepo(&GitRowOps::showDeleteBranch));
    r.add("git_rename_branch", &M::CmdRenameBranch, inRepo(&GitRowOps::promptRenameBranch));
    r.add("git_uncommit", &M::CmdUncommit, inRepo(&GitRowOps::uncommit));
    r.add("git_push", &M::CmdPush, inRepo(&GitRowOps::push));
    r.add("git_pull", &M::CmdPull, inRepo(&GitRowOps::pull));
    r.add("git_fetch", &M::CmdFetch, inRepo(&GitRowOps::fetch));
    r.add(
        "rivoruv_merge_file_history", &M::CmdFileHistory,
        [](App& a) {
            // Besides repeating the palette's test, this call guards the line's own access:
            // `currentTracked` is true only when there is a current document, so `a.current()` can
            // be dereferenced.
            if (currentTracked(a)) opsOf(a).gitViews->fileHistory(a.current()->path);
        },
        currentTracked);
    r.add("toggle_blame", &M::CmdToggleBlame, on(&WindowOps::gitViews, &GitViewOps::toggleBlame),
          currentBlameable);
    r.add("toggle_inline_blame", &M::CmdToggleInlineBlame, flip("inline_blame"));
    // Adds the copy row first and then the open row. `open` is captured by value, so each action
    // keeps its own choice after the loop has ended.
    for (bool open : {false, true})
        r.add(
            open ? "open_permalink_to_line" : "copy_permalink_to_line",
            open ? &M::CmdOpenOnGitHub : &M::CmdCopyPermalink,
            [open](App& a) {
                if (auto d = a.current()) opsOf(a).gitViews->permalink(*d, open);
            },
            currentLinkable);

    // Text transformations, comparisons and previews.
    r.add("upper_case", &M::CmdUpperCase, convertCase(Command::uppercase, false));
    r.add("lower_case", &M::CmdLowerCase, convertCase(Command::lowercase, false));
    r.add("title_case", &M::CmdTitleCase, convertCase(Command::titleCase, false));
    r.add("swap_case", &M::CmdSwapCase,
          withDoc([](App& a, Doc& d) { opsOf(a).text->swapCase(d); }));
    r.add("convert_to_snake", &M::CmdSnakeCase, convertCase(Command::snakeCase, true));
    r.add("convert_to_dash", &M::CmdKebabCase, convertCase(Command::kebabCase, true));
    r.add("convert_to_camel", &M::CmdCamelCase, convertCase(Command::camelCase, true));
    r.add("convert_to_pascal", &M::CmdPascalCase, convertCase(Command::pascalCase, true));
    // Mind the crossed names: the id `sort_lines` runs the case-insensitive command, and the
    // editor's `sortLines` belongs to the case-sensitive row below.
    r.edit("sort_lines", &M::CmdSortLines, Command::sortLinesCaseInsensitive);
    r.edit("sort_lines_case_sensitive", &M::CmdSortLinesCaseSensitive, Command::sortLines);
    r.edit("reverse_lines", &M::CmdReverseLines, Command::reverseLines);
    r.edit("unique_lines", &M::CmdUniqueLines, Command::uniqueLines);
    r.add("delete_blank_lines", &M::CmdDeleteBlankLines,
          withDoc([](App& a, Doc& d) { opsOf(a).text->deleteBlankLines(d, false); }));
    // A separate row whose id merely begins like the one above. The lookup matches whole ids, so
    // the word after the space is not parsed as an argument.
    r.add("delete_blank_lines surplus", &M::CmdDeleteSurplusBlankLines,
          withDoc([](App& a, Doc& d) { opsOf(a).text->deleteBlankLines(d, true); }));
    r.add("format_json", &M::CmdFormatJSON,
          withDoc([](App& a, Doc& d) { opsOf(a).text->formatJSON(d, false); }));
    r.add("minify_json", &M::CmdMinifyJSON,
          withDoc([](App& a, Doc& d) { opsOf(a).text->formatJSON(d, true); }));
    r.add("compare_with", &M::CmdCompareWith,
          withDoc([](App& a, Doc& d) { opsOf(a).gitViews->showCompare(d); }));
    r.add("compare_with_clipboard", &M::CmdCompareWithClipboard,
          withDoc([](App& a, Doc& d) { opsOf(a).gitViews->compareClipboard(d); }));
    r.add("diff_changes", &M::CmdShowUnsavedChanges,
          withDoc([](App& a, Doc& d) { opsOf(a).gitViews->showUnsavedChanges(d); }));
    r.add("open_markdown_preview", &M::CmdOpenPreview,
          withDoc([](App& a, Doc& d) { opsOf(a).previews->openPreview(d, false); }),
          currentMarkdown);
    r.add("open_markdown_preview_to_the_side", &M::CmdOpenPreviewToTheSide,
          withDoc([](App& a, Doc& d) { opsOf(a).previews->openPreview(d, true); }),
          currentMarkdown);

    // Editor commands.
    static constexpr std::pair<std::string_view, Command> captionless[] = {
        {"soft_undo", Command::undoSelection},
        {"soft_redo", Command::redoSelection},
        {"indent", Command::indent},
        {"unindent", Command::outdent},
        {"insert_line_after", Command::newlineBelow},
        {"insert_line_before", Command::newlineAbove},
        {"transpose", Command::transpose},
        {"select_line", Command::selectLine},
        {"expand_selection", Command::selectLarger},
        {"add_cursor_above", Command::addCursorAbove},
        {"add_cursor_below", Command::addCursorBelow},
        {"move_to_bracket", Command::moveToBracket},
        {"fold", Command::fold},
        {"unfold", Command::unfold},
        {"goto_definition", Command::goToDefinition},
        {"auto_complete", Command::showCompletions},
        {"delete_to_eol", Command::deleteToLineEnd},
        {"delete_to_bol", Command::deleteToLineStart},
        {"show_at_center", Command::scrollCursorCenter},
    };
    r.edit("toggle_comment", &M::CmdToggleComment, Command::toggleComment);
    r.edit("toggle_block_comment", &M::CmdToggleBlockComment, Command::toggleBlockComment);
    r.edit("split_selection_into_lines", &M::CmdSplitSelection, Command::splitSelectionIntoLines);
    r.edit("join_lines", &M::CmdJoinLines, Command::joinLines);
    r.edit("duplicate_line", &M::CmdDuplicateLine, Command::duplicateSelection);
    r.edit("delete_line", &M::CmdDeleteLine, Command::deleteLine);
    r.edit("swap_line_up", &M::CmdSwapLineUp, Command::moveLinesUp);
    r.edit("swap_line_down", &M::CmdSwapLineDown, Command::moveLinesDown);
    r.edit("trim_trailing_white_space", &M::CmdTrimTrailingWhiteSpace,
           Command::trimTrailingWhitespace);
    r.edit("fold_all", &M::CmdFoldAll, Command::foldAll);
    r.edit("unfold_all", &M::CmdUnfoldAll, Command::unfoldAll);
    r.edit("next_modification", &M::CmdNextModification, Command::nextHunk);
    r.edit("prev_modification", &M::CmdPreviousModification, Command::previousHunk);
    r.edit("revert_hunk", &M::CmdRevertHunk, Command::revertHunk);
    // These rows are editor commands like the ones above but have no caption, so keys and menus
    // reach them and the palette does not list them.
    for (auto [id, c] : captionless)
        r.edit(std::string(id), nullptr, c);

    // Find helpers.
    r.add("find_next", nullptr, findBy(1));
    r.add("find_prev", nullptr, findBy(-1));
    // Turns an editor command into the function `quickFind` expects. `skipNext` already has that
    // shape and is passed directly.
    auto editorRun = [](Command c) { return [c](editor::State& st) { return st.Run(c); }; };
    r.add("find_under_expand", nullptr, quickFind(editorRun(Command::selectNext)));
    r.add("find_all_under", nullptr, quickFind(editorRun(Command::selectAllMatches)));
    r.add("find_under_expand_skip", nullptr, quickFind(skipNext));
    // The editor sets its own find text through this command, and `quickFind` then gives the
    // selected text to the window's find, so the two agree.
    r.add("slurp_find_string", nullptr, quickFind(editorRun(Command::useSelectionForFind)));
}

// A family caption: the catalog message formatted with the member's label,
// both in the one locale asked for.
template <typename Format>
Caption familyCaption(Format format, Label label) {
    return [format, label](const Messages& m) { return (m.*format)((m.*label)()); };
}

void familyRows(Rows& r) {
    using M = Messages;
    // Level 1 gives `foldLevel1` itself and level 9 the value eight above it. The nine fold levels
    // must therefore stay consecutive and in order in the editor's enum.
    for (int level = 1; level <= 9; ++level)
        r.edit("fold_by_level " + std::to_string(level), nullptr,
               Command(uint16_t(Command::foldLevel1) + level - 1));
    // Group ids count from 0, as the index into the window's groups does: `focus_group 0` to
    // `focus_group 3`.
    for (int i = 0; i < 4; ++i) {
        r.add("focus_group " + std::to_string(i), nullptr, [i](App& a) { a.focusGroup(i); });
        r.add("move_to_group " + std::to_string(i), nullptr, [i](App& a) { a.moveToGroup(i); });
    }
    for (int i = 0; i < 8; ++i)
        r.add("select_by_index " + std::to_string(i), nullptr, [i](App& a) {
            const Group& g = *a.groups[size_t(a.focus)];
            // An index past the last tab does nothing: with three tabs open, `select_by_index 2`
            // shows the third and `select_by_index 3` is ignored.
            if (size_t(i) < g.docs.size()) a.show(g.docs[size_t(i)]);
        });
    // The action captures the layout by reference, so the elements behind `layouts()` must stay in
    // place for as long as the table is used. The rows go into the list directly because `add`
    // takes a plain label and not a ready caption.
    for (const Layout& layout : layouts())
        r.list.push_back({"layout " + std::string(layout.name),
                          familyCaption(&M::CmdLayout, layout.label),
                          [&layout](App& a) { a.setLayout(layout); },
                          Command::none,
                          {}});
    // Shares the caption format of the layouts above but changes a setting instead of the window.
    // Here the name is copied into the action, so nothing refers back to the style table.
    for (const LayoutStyle& style : layoutStyleTable())
        r.list.push_back({"layout_style " + std::string(style.name),
                          familyCaption(&M::CmdLayout, style.label),
                          setTo("layout_style", std::string(style.name)),
                          Command::none,
                          {}});
    for (const CursorStyle& style : cursorStyleTable())
        r.list.push_back({"cursor_style " + std::string(style.name),
                          familyCaption(&M::CmdCursorStyle, style.label),
                          setTo("cursor_style", std::string(style.name)),
                          Command::none,
                          {}});
    for (const FileIconSet& icons : fileIconSetTable())
        r.list.push_back({"set_file_icons " + std::string(icons.name),
                          familyCaption(&M::CmdFileIcons, icons.label),
                          setTo("file_icons", std::string(icons.name)),
                          Command::none,
                          {}});
}

// The file commands act on the current text document; a save in an encoding
// saves the document a comparison tab compares.
void fileRows(Rows& r) {
    // The three functions must have the same signature, or the type of `make` could not be deduced
    // from the list. Their order here is the order of the rows.
    for (auto* make : {&indentCommands, &lineEndingCommands, &encodingCommands})
        for (FileCommand& fc : make()) {
            // The action is copied, not moved, because `fc.action` is read again just below to
            // choose the wrapper. The id and caption are not needed afterwards and are moved out.
            auto op = [action = fc.action](App& a, Doc& d) {
                opsOf(a).files->runFileAction(d, action);
            };
            // The kind of action decides the wrapper: a `SaveWithEncoding` reaches the compared
            // document from a comparison tab, while the other file commands do nothing there.
            bool saves = std::holds_alternative<SaveWithEncoding>(fc.action);
            r.list.push_back({std::move(fc.id),
                              std::move(fc.caption),
                              saves ? withSource(op) : withDoc(op),
                              Command::none,
                              {}});
        }
}

}  // namespace

std::vector<tolva::app::Command> makeCommands() {
    Rows r;
    // Only spares reallocations while the rows are added. A longer list still works, as
    // `initCommands` takes pointers to the rows after the vector is complete.
    r.list.reserve(215);
    fixedRows(r);
    familyRows(r);
    fileRows(r);
    // The move is needed because `list` is a member of a local and not a local itself: a plain
    // return would copy the rows with their strings and functions.
    return std::move(r.list);
}

}  // namespace tolva::app
