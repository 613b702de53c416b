/*
 * Runs command ids against a fake workspace and checks what comes of them. A test sets up
 * documents and the fakes' state, then calls run() or runLog(). Rows that hand work to the window
 * are judged by the log of RecordingOps, rows that act on groups, tabs or text by the model and
 * the editor state afterwards. The tests share the fixture's w and ops; several put a fresh App
 * into w for each case, and ops then has to be installed on it before its calls are noted.
 */
#include "app/services/commands/command.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/services/commands/window_ops_testing.h"
#include "editor/syntax/languages.h"

namespace tolva::app {
namespace {

using Log = std::vector<std::string>;

// A comparison tab's view of another document.
class Compares : public ComparisonView {
public:
    explicit Compares(std::shared_ptr<Doc> of) : of_(std::move(of)) {}
    std::string title() const override { return "comparison"; }
    std::shared_ptr<Doc> source() const override { return of_; }

private:
    std::shared_ptr<Doc> of_;
};

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        initPackage();
        ops->install(*w);
    }

    // A tab of `kind` with `path`, made current; a comparison compares
    // "/source.txt".
    std::shared_ptr<Doc> open(DocKind kind, const std::string& path, const std::string& text = "") {
        // Kind and comparison are set before addDoc() hands the document to the workspace, so the
        // tab is complete from the start. The comparison's source has its own path, which lets the
        // log tell it from the comparison tab itself.
        auto d = newDocWithStamp(path, text, Stamp{});
        d->kind = kind;
        if (kind == DocKind::comparison)
            d->comparison = std::make_shared<Compares>(newDocWithStamp("/source.txt", "", Stamp{}));
        return w->addDoc(d);
    }

    // The first take() throws away what set-up steps have noted, so the returned log holds only
    // what this command caused. An empty log doesn't mean that nothing changed: a row acting on
    // the text alone leaves it empty too.
    Log runLog(std::string_view id) {
        ops->take();
        run(*w, id);
        return ops->take();
    }

    // Declared first because members are initialised in order of declaration and w is copied from
    // it.
    fake::Workspace ws;
    std::shared_ptr<App> w = ws.w;
    std::shared_ptr<fake::RecordingOps> ops = std::make_shared<fake::RecordingOps>();
};

// Besides the log, the layout pointer, the number of groups and the number of tabs have to stay as
// they were, since a layout id half understood could change the model without a noted call.
TEST_F(Commands, UnknownIdsDoNothing) {
    open(DocKind::text, "/a.txt");
    const Layout* before = w->layout;
    for (std::string_view id : {"", "unknown", "layout Foo", "layout ", "layout", "save "}) {
        EXPECT_EQ(runLog(id), Log{}) << id;
        EXPECT_EQ(w->layout, before) << id;
        EXPECT_EQ(w->groups.size(), 1u) << id;
        EXPECT_EQ(w->groups[0]->docs.size(), 1u) << id;
    }
}

TEST_F(Commands, WrappersActOnlyOnTheirKindOfDocument) {
    // What each row asks for, with no document and with each kind current.
    struct Case {
        std::string_view id;
        // Expected logs in the order in which the loop makes each state current. The image log is
        // also used for a preview tab, so the two kinds must act alike.
        Log none, text, comparison, image;
    };
    const Case cases[] = {
        // withSource: a comparison saves the document it compares.
        {"save", {}, {"save /a.txt"}, {"save /source.txt"}, {}},
        {"prompt_save_as", {}, {"saveAs /a.txt"}, {"saveAs /source.txt"}, {}},
        {"save UTF-16 LE with BOM",
         {},
         {"runFileAction /a.txt 1"},
         {"runFileAction /source.txt 1"},
         {}},
        // withDoc.
        {"revert", {}, {"revert /a.txt"}, {}, {}},
        {"set_line_ending unix", {}, {"runFileAction /a.txt 2"}, {}, {}},
        {"swap_case", {}, {"swapCase /a.txt"}, {}, {}},
        {"format_json", {}, {"formatJSON /a.txt false"}, {}, {}},
        // edit: the text's own editor acts (nothing noted), a comparison's
        // focused side gets the command.
        {"sort_lines", {}, {}, {"diffRun /cmp.txt sortLinesCaseInsensitive"}, {}},
        {"fold_by_level 3", {}, {}, {"diffRun /cmp.txt foldLevel3"}, {}},
        // convertCase.
        {"upper_case",
         {},
         {"caseSpans /a.txt uppercase false"},
         {"diffRun /cmp.txt uppercase"},
         {}},
        {"convert_to_snake",
         {},
         {"caseSpans /a.txt snakeCase true"},
         {"diffRun /cmp.txt snakeCase"},
         {}},
        // quickFind: the selection "ab" becomes the find query.
        {"find_under_expand", {}, {"setFindQuery ab"}, {}, {}},
    };
    // Documents stay open and each newly opened one becomes current, so the expected log changes
    // with the kind of the current document. The check for none has to come first, while the fresh
    // workspace has no document yet.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        fake::Workspace fresh;
        w = fresh.w;
        // SetUp() installed ops on the first App only, so the fresh one needs it again for its
        // calls to be noted.
        ops->install(*w);
        EXPECT_EQ(runLog(c.id), c.none);
        auto text = open(DocKind::text, "/a.txt", "ab ab");
        text->state.Select(0, 2);
        EXPECT_EQ(runLog(c.id), c.text);
        open(DocKind::comparison, "/cmp.txt");
        EXPECT_EQ(runLog(c.id), c.comparison);
        open(DocKind::image, "/i.png");
        EXPECT_EQ(runLog(c.id), c.image);
        open(DocKind::preview, "/p.md");
        EXPECT_EQ(runLog(c.id), c.image);
    }
}

// The order counts: the refusals are checked while repoRoot is still at its default, and the same
// git_push goes through once a root is set. A refused row notes an error and no git call, as the
// whole log is compared.
TEST_F(Commands, GitRowsNeedARepository) {
    for (std::string_view id :
         {"git_push", "git_pull", "git_fetch", "git_uncommit", "git_create_branch"})
        EXPECT_EQ(runLog(id), Log{"notifyError No Git Repository"}) << id;
    ops->git->repoRoot = "/r";
    EXPECT_EQ(runLog("git_push"), Log{"push"});
    EXPECT_EQ(runLog("git_delete_branch"), Log{"showDeleteBranch"});
}

TEST_F(Commands, FolderHoldsOnlyWholeFolders) {
    struct Case {
        std::string_view folder, path;
        bool holds;
    };
    // A folder holds itself and what lies below it behind a slash. "/a/bc" starts with "/a/b" as
    // text but is a sibling, so a plain prefix test isn't enough. An empty folder holds nothing,
    // and a backslash after the folder's name doesn't count as a separator.
    const Case cases[] = {
        {"/a/b", "/a/b", true},         {"/a/b", "/a/b/c.txt", true}, {"/a/b", "/a/bc", false},
        {"/a/b", "/a/bc/d.txt", false}, {"/a/b", "/a", false},        {"", "/a", false},
        {"/a/b", "/a/b\\c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folderHolds(c.folder, c.path), c.holds) << c.folder << " " << c.path;
}

TEST_F(Commands, PredicatesReadTheCurrentDocument) {
    struct Case {
        std::string_view name;
        DocKind kind;
        std::string path;  // "-" for no document
        // saved needs a path, so an untitled document fails it. revertable also depends on the
        // kind: the image has a path but can't be reverted. inProject needs the path to lie in a
        // project folder, and "/pa/a.txt" isn't in "/p".
        bool saved, revertable, inProject;
    };
    const Case cases[] = {
        {"none", DocKind::text, "-", false, false, false},
        {"untitled", DocKind::text, "", false, false, false},
        {"inside", DocKind::text, "/p/a.txt", true, true, true},
        {"next door", DocKind::text, "/pa/a.txt", true, true, false},
        {"image", DocKind::image, "/p/i.png", true, false, true},
    };
    ops->project->projectFolders = {"/p"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Workspace fresh;
        w = fresh.w;
        ops->install(*w);
        if (c.path != "-") open(c.kind, c.path);
        EXPECT_EQ(currentSaved(*w), c.saved);
        EXPECT_EQ(currentRevertable(*w), c.revertable);
        EXPECT_EQ(currentInProject(*w), c.inProject);
        EXPECT_EQ(findCommand("copy_path")->enabled(*w), c.saved);
        EXPECT_EQ(findCommand("revert")->enabled(*w), c.revertable);
        EXPECT_EQ(findCommand("reveal_in_side_bar")->enabled(*w), c.inProject);
        // The rest ask the window's parts, with a document.
        ops->previews->isMarkdown = ops->gitViews->isTracked = true;
        EXPECT_EQ(currentMarkdown(*w), c.path != "-");
        EXPECT_EQ(currentTracked(*w), c.path != "-");
        ops->previews->isMarkdown = ops->gitViews->isTracked = false;
        EXPECT_FALSE(currentMarkdown(*w));
        EXPECT_FALSE(currentTracked(*w));
    }
    // w is still the workspace of the last case, with the image as its one tab, so there is
    // nothing else to close. Opening "/x" adds a second tab and enables the row.
    const Command* others = findCommand("close_other_tabs");
    EXPECT_FALSE(others->enabled(*w));
    open(DocKind::text, "/x");
    EXPECT_TRUE(others->enabled(*w));
    const Command* closeTerminal = findCommand("close_terminal");
    EXPECT_FALSE(closeTerminal->enabled(*w));
    ops->terminal->activeTerminal = 0;
    EXPECT_TRUE(closeTerminal->enabled(*w));
}

TEST_F(Commands, TheBarsComposeIdsThatExist) {
    for (std::string_view id :
         {"set_line_ending windows", "set_line_ending unix", "set_line_ending cr", "reopen UTF-8",
          "save UTF-8", "reopen EUC-KR", "save Shift JIS", "set_setting tab_size 4",
          "toggle_setting translate_tabs_to_spaces", "detect_indentation", "expand_tabs",
          "unexpand_tabs", "toggle_files_panel", "toggle_git_panel", "toggle_terminal", "jump_back",
          "jump_forward"})
        EXPECT_NE(findCommand(id), nullptr) << id;
}

TEST_F(Commands, RowsAskTheWindowsParts) {
    struct Case {
        std::string_view name, id;
        std::function<void(fake::RecordingOps&, App&)> given;
        Log want;
    };
    auto none = [](fake::RecordingOps&, App&) {};
    auto panelFocused = [](fake::RecordingOps& o, App&) { o.terminal->panelFocused = true; };
    // Makes a set-up step that writes one setting. Name and value are captured by copy, because
    // the parameters are gone when the step is run.
    auto setting = [](std::string name, SettingValue v) {
        return [name, v](fake::RecordingOps& o, App&) { o.settings->settings[name] = v; };
    };
    // Font steps go by 1 from the current size. A size of 0 or -2 counts as 13, so an increase
    // from 0 gives 14 and a decrease from -2 gives 12, while 13.5 keeps its fraction and gives
    // 14.5. Several rows also choose their target by focus: with the terminal panel focused,
    // "close" becomes closeTerminal and the font rows change the terminal's size.
    const Case cases[] = {
        {"font from 0", "increase_font_size", setting("font_size", int64_t(0)), {"setFontSize 14"}},
        {"font from 13.5", "increase_font_size", setting("font_size", 13.5), {"setFontSize 14.5"}},
        {"font from 20",
         "increase_font_size",
         setting("font_size", int64_t(20)),
         {"setFontSize 21"}},
        {"font below 0",
         "decrease_font_size",
         setting("font_size", int64_t(-2)),
         {"setFontSize 12"}},
        {"terminal font",
         "increase_font_size",
         [](fake::RecordingOps& o, App&) {
             o.terminal->panelFocused = true;
             o.settings->settings["font_size"] = int64_t(30);
             o.settings->settings["terminal_font_size"] = int64_t(9);
         },
         {"setTerminalFontSize 10"}},
        {"reset", "reset_font_size", setting("font_size", int64_t(30)), {"setFontSize 13"}},
        {"reset terminal", "reset_font_size", panelFocused, {"setTerminalFontSize 13"}},
        {"rampage unset", "toggle_rampage_mode", none, {"changeSetting typing_mode rampage"}},
        {"rampage from normal",
         "toggle_rampage_mode",
         setting("typing_mode", std::string("normal")),
         {"changeSetting typing_mode rampage"}},
        {"rampage back",
         "toggle_rampage_mode",
         setting("typing_mode", std::string("rampage")),
         {"changeSetting typing_mode normal"}},
        {"word wrap", "toggle_word_wrap", none, {"changeSetting word_wrap true"}},
        {"word wrap off",
         "toggle_word_wrap",
         setting("word_wrap", true),
         {"changeSetting word_wrap false"}},
        {"inline blame", "toggle_inline_blame", none, {"changeSetting inline_blame true"}},
        {"layout style",
         "layout_style comfortable",
         none,
         {"changeSetting layout_style comfortable"}},
        {"cursor style", "cursor_style spark", none, {"changeSetting cursor_style spark"}},
        {"icons", "set_file_icons ombry", none, {"changeSetting file_icons ombry"}},
        {"open folder", "prompt_open_folder", none, {"promptAddFolder"}},
        {"add folder", "prompt_add_folder", none, {"promptAddFolder"}},
        {"close", "close", none, {"closeCurrent"}},
        {"close terminal", "close", panelFocused, {"closeTerminal"}},
        {"copy no path", "copy_path", none, {}},
        {"copy path",
         "copy_path",
         [](fake::RecordingOps&, App& a) { a.add("/a.txt", ""); },
         {"copyText /a.txt"}},
        {"reveal no path",
         "reveal_in_finder",
         [](fake::RecordingOps&, App& a) { a.newFile(); },
         {}},
        {"one terminal",
         "next_view",
         [](fake::RecordingOps& o, App&) {
             o.terminal->terminalHasFocus = true;
             o.terminal->terminals = 1;
             o.terminal->activeTerminal = 0;
         },
         {}},
        {"next terminal",
         "prev_view",
         [](fake::RecordingOps& o, App&) {
             o.terminal->terminalHasFocus = true;
             o.terminal->terminals = 3;
             o.terminal->activeTerminal = 2;
         },
         {"selectTerminal 1"}},
        {"find next", "find_next", none, {"findStep findNext"}},
        {"find prev in panel", "find_prev", panelFocused, {"findStep findPrevious"}},
        {"find in terminal",
         "find_prev",
         [](fake::RecordingOps& o, App&) {
             // Both flags are needed. With the panel focused but the find bar not opened, the case
             // above sends the same row to findStep findPrevious; here it becomes a terminal step
             // of -1, backwards.
             o.terminal->panelFocused = o.terminal->findBarOpen = true;
         },
         {"terminalFindStep -1"}},
        {"find bar", "show_panel find", none, {"showFind false"}},
        {"terminal find bar", "show_panel find", panelFocused, {"showTerminalFind"}},
        {"replace", "show_panel replace", panelFocused, {"showFind true"}},
        {"goto line", "goto_line", none, {"showGoto :"}},
        {"goto symbol", "goto_symbol", none, {"showGoto @"}},
        {"side bar",
         "toggle_side_bar",
         [](fake::RecordingOps&, App& a) { a.side = SidePanel::none; },
         {"showPanel files"}},
        {"side bar off",
         "toggle_side_bar",
         [](fake::RecordingOps&, App& a) { a.side = SidePanel::git; },
         {"showPanel none"}},
        {"git panel",
         "toggle_git_panel",
         [](fake::RecordingOps&, App& a) { a.side = SidePanel::git; },
         {"showPanel none"}},
        {"untracked history",
         "rivoruv_merge_file_history",
         [](fake::RecordingOps&, App& a) { a.add("/a.txt", ""); },
         {}},
        {"history",
         "rivoruv_merge_file_history",
         [](fake::RecordingOps& o, App& a) {
             o.gitViews->isTracked = true;
             a.add("/a.txt", "");
         },
         {"fileHistory /a.txt"}},
        {"blank lines",
         "delete_blank_lines surplus",
         [](fake::RecordingOps&, App& a) { a.add("/a.txt", ""); },
         {"deleteBlankLines /a.txt true"}},
        {"one terminal only",
         "next_terminal",
         [](fake::RecordingOps& o, App&) { o.terminal->terminals = 1; },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Workspace fresh;
        w = fresh.w;
        // New fakes for each case, unlike the loops above, because the set-up steps change
        // settings and terminal flags that would otherwise leak into the cases that follow.
        ops = std::make_shared<fake::RecordingOps>();
        ops->install(*w);
        c.given(*ops, *w);
        EXPECT_EQ(runLog(c.id), c.want);
    }
}

TEST_F(Commands, GroupAndTabRowsMoveInTheModel) {
    run(*w, "layout Columns: 3");
    ASSERT_EQ(w->groups.size(), 3u);
    EXPECT_EQ(w->focus, 0);
    run(*w, "focus_prev_group");
    EXPECT_EQ(w->focus, 2);
    run(*w, "focus_next_group");
    EXPECT_EQ(w->focus, 0);
    run(*w, "focus_group 1");
    EXPECT_EQ(w->focus, 1);
    run(*w, "focus_group 3");  // no such group
    EXPECT_EQ(w->focus, 1);

    for (const char* path : {"/a", "/b", "/c"})
        open(DocKind::text, path);
    Group& g = *w->groups[1];
    ASSERT_EQ(g.docs.size(), 3u);
    EXPECT_EQ(g.active, 2);
    // Index 5 is beyond the three tabs and leaves the active one alone. Tab stepping wraps around
    // as group stepping does above: prev from 0 gives 2, next from 2 gives 0.
    run(*w, "select_by_index 5");
    EXPECT_EQ(g.active, 2);
    run(*w, "select_by_index 0");
    EXPECT_EQ(g.active, 0);
    run(*w, "prev_view");
    EXPECT_EQ(g.active, 2);
    run(*w, "next_view");
    EXPECT_EQ(g.active, 0);
    run(*w, "select_last_tab");
    EXPECT_EQ(g.active, 2);
    run(*w, "move_to_prev_group");
    EXPECT_EQ(w->groups[0]->docs.size(), 1u);
    EXPECT_EQ(g.docs.size(), 2u);
    // Shrinking the layout keeps the documents: the 1 tab in group 0 and the 2 left in group 1 end
    // up together as 3.
    run(*w, "layout Single");
    EXPECT_EQ(w->groups.size(), 1u);
    EXPECT_EQ(w->groups[0]->docs.size(), 3u);
}

TEST_F(Commands, CloseWindowAsksTheNativeWindow) {
    run(*w, "close_window");  // none yet: nothing
    auto closes = std::make_shared<int>(0);
    w->win = std::make_shared<NativeWindow>();
    w->win->close = [closes] { ++*closes; };
    run(*w, "close_window");
    EXPECT_EQ(*closes, 1);
}

// Rows on a real editor: the text with its selection before, and after.
TEST_F(Commands, EditorRowsChangeTheText) {
    struct Case {
        std::string_view id;
        std::string text;
        // Offsets into text, counting line breaks. 0 to 5 covers all of "b\nC\na"; equal values
        // are a caret, and 4 in "ab\ncd" lies inside the second line.
        int64_t anchor, head;
        std::string want;
    };
    // The two sorts differ on the same text: ignoring case gives a, b, C, while the case-sensitive
    // one puts the upper-case C before a and b. The duplicate, swap and delete rows work from a
    // caret alone, so the line needn't be selected first.
    const Case cases[] = {
        {"sort_lines", "b\nC\na", 0, 5, "a\nb\nC"},
        {"sort_lines_case_sensitive", "b\nC\na", 0, 5, "C\na\nb"},
        {"reverse_lines", "a\nb\nc", 0, 5, "c\nb\na"},
        {"duplicate_line", "ab\ncd", 1, 1, "ab\nab\ncd"},
        {"swap_line_up", "ab\ncd", 4, 4, "cd\nab"},
        {"swap_line_down", "ab\ncd", 0, 0, "cd\nab"},
        {"delete_line", "ab\ncd\nef", 4, 4, "ab\nef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        fake::Workspace fresh;
        w = fresh.w;
        auto d = open(DocKind::text, "/a.txt", c.text);
        d->state.Select(c.anchor, c.head);
        run(*w, c.id);
        EXPECT_EQ(d->state.Document->String(), c.want);
    }
}

TEST_F(Commands, FoldByLevelFoldsTheOutermostBlocks) {
    auto d =
        open(DocKind::text, "/a.go", "package main\n\nfunc main() {\n\tif x {\n\t\ty()\n\t}\n}\n");
    d->state.Document->SetLanguage(editor::LanguageNamed("Go"));
    run(*w, "fold_by_level 1");
    EXPECT_EQ(d->state.Folded(), (std::vector<int64_t>{2}));
}

TEST_F(Commands, QuickFindKeepsTheQueryWithoutALineBreak) {
    auto d = open(DocKind::text, "/a.txt", "a\nb a\nb");
    // The selection "a\nb" spans a line break. The next match, at offset 4, is still added as a
    // second selection, but no setFindQuery is noted.
    d->state.Select(0, 3);
    EXPECT_EQ(runLog("find_under_expand"), Log{});
    EXPECT_EQ(d->state.Selections().size(), 2u);

    d = open(DocKind::text, "/b.txt", "ab ab ab");
    d->state.Select(0, 2);
    // Skipping drops the selection at 0 to 2 and takes the next match at 3 to 5, so one selection
    // remains. find_all_under then starts from that one and selects all three words.
    EXPECT_EQ(runLog("find_under_expand_skip"), Log{"setFindQuery ab"});
    EXPECT_EQ(d->state.Selections(), (std::vector<editor::Selection>{{3, 5}}));
    EXPECT_EQ(runLog("find_all_under"), Log{"setFindQuery ab"});
    EXPECT_EQ(d->state.Selections().size(), 3u);
}

TEST_F(Commands, SkipNextWithACaretSelectsTheWord) {
    editor::State st;
    st.Document = editor::NewBuffer("ab ab");
    st.Select(0, 0);
    // With only a caret there is no match to skip yet, so the call selects a word and returns
    // true. Both words read "ab", so the check below proves that one was selected, not which.
    EXPECT_TRUE(skipNext(st));
    EXPECT_EQ(selectionQuery(st), "ab");
}

}  // namespace
}  // namespace tolva::app
