/*
 * Checks the menu bar's model: its rows, the commands clicks run, accelerators, and the marks and
 * enabled states a sync sets. The recorder's services queue each posted action in rec.posted, and
 * a command reaches rec.ran only when rec.drain() runs that queue, so tests click, drain, then
 * compare. Marks are read from the shared model after syncMenu on the last-focused window. A
 * locale hook set by a test lasts until the recorder is destroyed.
 */
#include "app/ui/menu/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/theme/scheme.h"
#include "app/model/workspace/layout.h"
#include "app/services/commands/command.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/menu_testing.h"
#include "platform/ui/harness.h"

namespace tolva::app {
namespace {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;
using widgets::ItemKind;
using widgets::MenuBarItem;

// One item as a test reads it: label, identifier, kind, accelerator.
std::string itemRow(const MenuBarItem& it) {
    // Parts an item lacks are left out of its row: a check item labelled Side Bar with the id
    // toggle_side_bar reads "Side Bar [toggle_side_bar] check".
    if (it.kind == ItemKind::Separator) return "---";
    std::string row = it.label;
    if (!it.role.empty()) row += " <" + it.role + ">";
    if (!it.id.empty()) row += " [" + it.id + "]";
    if (it.kind == ItemKind::Check) row += " check";
    if (it.kind == ItemKind::Radio) row += " radio";
    if (!it.submenu.empty()) row += " >";
    return row;
}

// Lists one level only. A nested menu shows as " >" on its parent's row, and its own items need a
// second call.
std::vector<std::string> itemRows(const std::vector<MenuBarItem>& items) {
    std::vector<std::string> out;
    for (const MenuBarItem& it : items)
        out.push_back(itemRow(it));
    return out;
}

// The reference points into the parent's submenu, so it must not be used after the model's items
// are rebuilt.
const MenuBarItem& child(const MenuBarItem& parent, std::string_view label) {
    for (const MenuBarItem& it : parent.submenu)
        if (it.label == label) return it;
    // A missing label fails the test without stopping it; returning the parent gives the caller a
    // valid item to go on with.
    ADD_FAILURE() << "no " << label << " in " << parent.label;
    return parent;
}

// Every accelerator of the model, depth first.
std::vector<std::string> accelerators(const std::vector<MenuBarItem>& items) {
    std::vector<std::string> out;
    for (const MenuBarItem& it : items) {
        // An item without a key adds nothing, but its submenu is still searched, so an empty
        // result means that no level has an accelerator.
        if (!it.accelerator.empty()) out.push_back(it.label + " " + it.accelerator);
        for (const std::string& sub : accelerators(it.submenu))
            out.push_back(sub);
    }
    return out;
}

// The recorder is declared first because the application is made with its services, whose slots
// point back at the recorder; it must be built before the application and destroyed after it.
struct MenuBarTest : ::testing::Test {
    fake::MenuRecorder rec;
    std::shared_ptr<Tolva> t = newTolva("", Settings{}, {}, rec.services);
    // This first window counts as the last-focused one. Windows made later do not take its place
    // by themselves, so tests that need another one set t->last.
    std::shared_ptr<App> w = t->newWindow();
    // Click handlers need a toolkit window; this one holds no bar, so clicks
    // from it go to the last-focused window.
    ui::Harness h{[](ui::Context&) { return ui::column(); }};

    // Without this the model has no items, and the fallback to the first item in top() would have
    // nothing to return.
    MenuBarTest() { installMenu(*t); }
    widgets::MenuModel& model() { return appMenu(*t).model; }
    const MenuBarItem& top(std::string_view label) {
        for (const MenuBarItem& it : model().items)
            if (it.label == label) return it;
        ADD_FAILURE() << "no menu " << label;
        return model().items.front();
    }
    // The commands the items run, clicked in order.
    std::vector<std::string> idsOf(const MenuBarItem& menu) {
        // Commands from an earlier click are dropped, so the result covers this menu alone.
        rec.ran.clear();
        // Only direct children with a click handler count. The File menu has 18 rows, of which 3
        // are separators and 3 open submenus, leaving 12 commands.
        for (const MenuBarItem& it : menu.submenu)
            if (it.click) it.click(h.window());
        // Clicks have only been queued so far; draining is what fills rec.ran.
        rec.drain();
        std::vector<std::string> out;
        for (const auto& r : rec.ran)
            out.push_back(r.id);
        return out;
    }
};

TEST_F(MenuBarTest, EightMenusInOrderTheApplicationMenuFirst) {
    // The application menu has an empty label and no submenu, so its row starts with a space and
    // has no " >".
    EXPECT_EQ(itemRows(model().items),
              (std::vector<std::string>{" <appMenu>", "File >", "Edit <editMenu> >", "Find >",
                                        "View >", "Goto >", "Project >", "Window <windowMenu> >"}));
}

TEST_F(MenuBarTest, FileMenuItemsAndTheirCommands) {
    const MenuBarItem& file = top("File");
    EXPECT_EQ(itemRows(file.submenu),
              (std::vector<std::string>{
                  "New File", "New Window", "Open…", "Open Folder…", "Open Recent >",
                  "Reopen with Encoding >", "Revert File [revert]", "---", "Save",
                  "Save with Encoding >", "Save As…", "Save All", "---", "Close File",
                  "Close Window", "---", "Settings…", "Install CLI"}));
    EXPECT_EQ(idsOf(file), (std::vector<std::string>{
                               "new_file", "new_window", "prompt_open", "prompt_open_folder",
                               "revert", "save", "prompt_save_as", "save_all", "close",
                               "close_window", "show_settings", "install_cli"}));
    // These items carry an id that equals the command they run, and the sync test uses such an id
    // to find "reopen GBK" and read its enabled state.
    const MenuBarItem& reopen = child(file, "Reopen with Encoding");
    ASSERT_EQ(reopen.submenu.size(), 11u);
    EXPECT_EQ(reopen.submenu[0].id, "reopen UTF-8");
    EXPECT_EQ(idsOf(reopen).front(), "reopen UTF-8");
    const MenuBarItem& save = child(file, "Save with Encoding");
    ASSERT_EQ(save.submenu.size(), 11u);
    // The save items have no id, so model().find cannot reach them by one; their command shows
    // only when they are clicked.
    EXPECT_EQ(save.submenu[0].id, "");
    EXPECT_EQ(idsOf(save).front(), "save UTF-8");
}

TEST_F(MenuBarTest, EditMenuIsRolesThenConvertCase) {
    const MenuBarItem& edit = top("Edit");
    // The positions matter elsewhere too: the locale test reads Cut at index 3 and Select All at
    // index 8.
    EXPECT_EQ(itemRows(edit.submenu),
              (std::vector<std::string>{"Undo <undo>", "Redo <redo>", "---", "Cut <cut>",
                                        "Copy <copy>", "Paste <paste>", "Delete <delete>", "---",
                                        "Select All <selectAll>", "---", "Convert Case >"}));
    EXPECT_EQ(idsOf(child(edit, "Convert Case")),
              (std::vector<std::string>{"title_case", "upper_case", "lower_case", "swap_case",
                                        "convert_to_snake", "convert_to_dash", "convert_to_camel",
                                        "convert_to_pascal"}));
}

TEST_F(MenuBarTest, ViewMenuWithItsRadioGroupsAndChecks) {
    const MenuBarItem& view = top("View");
    EXPECT_EQ(itemRows(view.submenu),
              (std::vector<std::string>{
                  "Side Bar [toggle_side_bar] check", "Terminal [toggle_terminal] check", "---",
                  "Layout >", "Groups >", "Color Scheme >", "Syntax…", "Indentation >",
                  "Line Endings >", "---", "Word Wrap [toggle_word_wrap] check",
                  "Rampage Mode [toggle_rampage_mode] check", "---", "Larger Font", "Smaller Font",
                  "Reset Font Size", "---", "Toggle Full Screen <togglefullscreen>"}));
    // Two radio groups share this submenu. Their ids keep them apart: "layout" plus a layout name
    // above the separator, "layout_style" plus a style below it.
    EXPECT_EQ(itemRows(child(view, "Layout").submenu),
              (std::vector<std::string>{
                  "Single [layout Single] radio", "Columns: 2 [layout Columns: 2] radio",
                  "Columns: 3 [layout Columns: 3] radio", "Columns: 4 [layout Columns: 4] radio",
                  "Grid: 4 [layout Grid: 4] radio", "Rows: 2 [layout Rows: 2] radio",
                  "Rows: 3 [layout Rows: 3] radio", "---", "Compact [layout_style compact] radio",
                  "Comfortable [layout_style comfortable] radio"}));
    const MenuBarItem& indentation = child(view, "Indentation");
    EXPECT_EQ(itemRow(indentation.submenu[0]),
              "Indent Using Spaces [toggle_setting translate_tabs_to_spaces] check");
    // The id holds the setting's name and its value. The sync test builds the same form from a
    // number, so 2 becomes "set_setting tab_size 2".
    EXPECT_EQ(itemRow(indentation.submenu[5]), "Tab Width: 4 [set_setting tab_size 4] radio");
    EXPECT_EQ(itemRows(child(view, "Line Endings").submenu),
              (std::vector<std::string>{"Windows [set_line_ending windows] radio",
                                        "Unix [set_line_ending unix] radio",
                                        "Mac OS 9 [set_line_ending cr] radio"}));
    const MenuBarItem& schemes = child(view, "Color Scheme");
    // There is one item for each scheme, and the first item is the first scheme of the table.
    ASSERT_EQ(schemes.submenu.size(), theme::schemes().size());
    EXPECT_EQ(schemes.submenu[0].id, "scheme " + std::string(theme::schemes()[0].name));
    EXPECT_EQ(idsOf(child(view, "Groups")), (std::vector<std::string>{"new_pane", "close_pane"}));
}

TEST_F(MenuBarTest, EveryCommandItemNamesARowOfTheTable) {
    // The stack holds pointers into the model, so nothing in the loop may rebuild its items.
    std::vector<const MenuBarItem*> stack;
    for (const MenuBarItem& it : model().items)
        stack.push_back(&it);
    int items = 0;
    while (!stack.empty()) {
        const MenuBarItem* it = stack.back();
        stack.pop_back();
        // An item's children are pushed here and clicked below by idsOf, so a nested item is
        // clicked once, through its parent.
        for (const MenuBarItem& sub : it->submenu)
            stack.push_back(&sub);
        // Clicking a scheme item applies the scheme and records no command, so there is no id to
        // look up. The label test relies on the English labels.
        if (it->label.find("Scheme") != std::string::npos || it->role == "windowMenu") continue;
        for (const std::string& id : idsOf(*it)) {
            EXPECT_NE(findCommand(id), nullptr) << id;
            ++items;
        }
    }
    // Without a lower bound the test would also pass if the walk clicked nothing at all.
    EXPECT_GT(items, 90);
}

TEST_F(MenuBarTest, TheLabelsFollowTheInterfaceLocale) {
    // The items already have English labels from the fixture's constructor, so the hook needs the
    // refresh after it to show in the model.
    platform::msgfmt::setLocaleHook([] { return std::string("zh-Hans"); });
    refreshMenu(*t);
    // The count equals the rows of the English File menu: a locale changes labels, not the set of
    // items.
    EXPECT_EQ(top("文件").submenu.size(), 18u);
    const MenuBarItem& edit = top("编辑");
    EXPECT_EQ(edit.submenu[3].label, "剪切");
    EXPECT_EQ(edit.submenu[8].label, "全选");
    EXPECT_EQ(top("视图").submenu[3].label, "布局");
    EXPECT_EQ(model().items.back().label, "窗口");
}

TEST_F(MenuBarTest, AcceleratorsAreTheFirstOwnedPlainKeys) {
    // Empty keys mean that menuKey gives no accelerator, both for a command without one, such as
    // new_pane, and for an id that names no command.
    const struct {
        const char* id;
        const char* keys;
    } cases[] = {
        {"new_file", "Ctrl+N"},  {"show_panel find", "Ctrl+F"},  {"close", "Ctrl+W"},
        {"jump_back", "Alt+-"},  {"find_under_expand_skip", ""}, {"new_pane", ""},
        {"no_such_command", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(menuKey(*t, c.id), c.keys) << c.id;
    // The items must show the same keys that menuKey reports for their commands.
    EXPECT_EQ(child(top("File"), "New File").accelerator, "Ctrl+N");
    EXPECT_EQ(child(top("File"), "Close File").accelerator, "Ctrl+W");
}

TEST_F(MenuBarTest, AKeyTakenByAnOverrideGoesToItsNewOwner) {
    Settings s;
    // By default Ctrl+F belongs to "show_panel find". The override hands it to find_next, and
    // since one key has one owner, the find panel falls back to Ctrl+I. The setting is written in
    // lower case, the accelerator as "Ctrl+F".
    s.Keys = {{"find_next", {"ctrl+f"}}};
    auto stolen = newTolva("", s, {}, rec.services);
    EXPECT_EQ(menuKey(*stolen, "find_next"), "Ctrl+F");
    // Its next owned key.
    EXPECT_EQ(menuKey(*stolen, "show_panel find"), "Ctrl+I");
}

TEST_F(MenuBarTest, PausingClearsEveryAcceleratorUntilItEnds) {
    const struct {
        const char* why;
        // A pointer to member lets one loop raise and lower either flag; the recorder's recording
        // and chordPending slots read them.
        bool fake::MenuRecorder::*flag;
    } pauses[] = {{"recording", &fake::MenuRecorder::recording},
                  {"chord", &fake::MenuRecorder::chord}};
    // Taken before any pause, this count is what must come back after each one.
    const std::size_t keyed = accelerators(model().items).size();
    ASSERT_GT(keyed, 20u);
    for (const auto& p : pauses) {
        SCOPED_TRACE(p.why);
        rec.*p.flag = true;
        // Raising the flag changes nothing by itself; the sync reads it and pauses the bar.
        syncMenu(*w);
        EXPECT_TRUE(appMenu(*t).paused);
        EXPECT_EQ(accelerators(model().items), std::vector<std::string>{});
        // The lookup by id goes quiet as well, not just the items.
        EXPECT_EQ(menuKey(*t, "new_file"), "");
        rec.*p.flag = false;
        syncMenu(*w);
        EXPECT_FALSE(appMenu(*t).paused);
        EXPECT_EQ(accelerators(model().items).size(), keyed);
    }
}

TEST_F(MenuBarTest, PausingWithTheSameFlagDoesNothing) {
    const uint64_t generation = appMenu(*t).generation;
    // The bar starts unpaused, so this call asks for the state it already has and must leave the
    // generation alone.
    pauseMenu(*t, false);
    EXPECT_EQ(appMenu(*t).generation, generation);
    // A recording pauses (the sync of the rebuilt bar agrees with the flag).
    rec.recording = true;
    pauseMenu(*t, true);
    pauseMenu(*t, true);
    // Of the two pausing calls only the first changes the state, so a generation of 7 would become
    // 8 and not 9.
    EXPECT_EQ(appMenu(*t).generation, generation + 1);
}

TEST_F(MenuBarTest, NothingBeforeTheBarIsInstalled) {
    auto early = newTolva("", Settings{}, {}, rec.services);
    auto win = early->newWindow();
    // With no installMenu call for this application, both calls must return without building a
    // model.
    refreshMenu(*early);
    syncMenu(*win);
    EXPECT_FALSE(appMenu(*early).installed);
    EXPECT_TRUE(appMenu(*early).model.items.empty());
}

// --- syncing ---

struct SyncCase {
    const char* name;
    // Runs on a fresh window before the sync, to give it the document the case is about.
    std::function<void(App&)> setUp;
    std::string ending;  // the line ending checked
    // Expected enabled states of the "reopen" and "revert" items.
    bool reopen, revert;
    // The expected tab width. Cases that leave it out expect 4, the width that applies when the
    // document sets none of its own.
    int64_t tabSize = 4;
};

std::shared_ptr<Doc> placeDoc(App& a, std::string path, std::string text, DocKind kind) {
    auto d = a.addDoc(newDocWithStamp(std::move(path), std::move(text), Stamp{}));
    // The kind is set after the document joins the window, so it must be in place before the sync
    // that reads it.
    d->kind = kind;
    return d;
}

TEST_F(MenuBarTest, MarksAndEnabledStatesFollowTheCurrentDocument) {
    // Read together, the cases give the rule: revert needs a text document with a path, and reopen
    // also needs it to have no unsaved edits. That is why "dirty" expects false and then true.
    const SyncCase cases[] = {
        {"no document", [](App&) {}, "unix", false, false},
        {"saved text", [](App& a) { placeDoc(a, "/p/a.txt", "x\n", DocKind::text); }, "unix", true,
         true},
        {"untitled", [](App& a) { placeDoc(a, "", "x\n", DocKind::text); }, "unix", false, false},
        {"dirty", [](App& a) { placeDoc(a, "/p/a.txt", "x\n", DocKind::text)->state.Insert("y"); },
         "unix", false, true},
        {"carriage returns",
         [](App& a) {
             // The current and the saved ending are both carriage returns, so this case differs
             // from "saved text" in its ending alone.
             auto d = placeDoc(a, "/p/mac.txt", "x\n", DocKind::text);
             d->crEnding = true;
             d->savedEnding = "\r";
         },
         "cr", true, true},
        {"own tab size", [](App& a) { placeDoc(a, "/p/b.txt", "x\n", DocKind::text)->tabSize = 2; },
         "unix", true, true, 2},
        {"image", [](App& a) { placeDoc(a, "/p/i.png", "", DocKind::image); }, "unix", false,
         false},
        {"comparison", [](App& a) { placeDoc(a, "", "", DocKind::comparison); }, "unix", false,
         false},
        {"commit", [](App& a) { placeDoc(a, "", "", DocKind::commit); }, "unix", false, false},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto win = t->newWindow();
        // Syncing a window that is not the last-focused one is ignored, so each case's window has
        // to take that place first.
        t->last = win;
        c.setUp(*win);
        syncMenu(*win);
        const MenuStateKey& k = appMenu(*t).state;
        EXPECT_TRUE(k.valid);
        EXPECT_EQ(k.reopen, c.reopen);
        EXPECT_EQ(k.revert, c.revert);
        EXPECT_EQ(k.tabSize, c.tabSize);
        // A case's ending completes the id: "cr" looks up "set_line_ending cr".
        EXPECT_TRUE(model().find("set_line_ending " + c.ending)->checked);
        EXPECT_EQ(model().find("revert")->enabled, c.revert);
        EXPECT_EQ(model().find("reopen GBK")->enabled, c.reopen);
        EXPECT_TRUE(model().find("set_setting tab_size " + std::to_string(c.tabSize))->checked);
    }
}

TEST_F(MenuBarTest, SettingsAndTheWindowSetTheOtherMarks) {
    t->set->WordWrap = false;
    t->set->TypingMode = "rampage";
    t->set->LayoutStyle = "fancy";
    t->set->TranslateTabsToSpaces = false;
    w->side = SidePanel::none;
    w->setLayout(*layoutNamed("Grid: 4"));
    // One sync picks up all the changes made above, those to the settings and those to the window.
    syncMenu(*w);
    EXPECT_FALSE(model().find("toggle_word_wrap")->checked);
    EXPECT_TRUE(model().find("toggle_rampage_mode")->checked);
    EXPECT_FALSE(model().find("toggle_side_bar")->checked);
    EXPECT_TRUE(model().find("layout Grid: 4")->checked);
    EXPECT_FALSE(model().find("layout Single")->checked);
    // An unknown style checks the first.
    EXPECT_TRUE(model().find("layout_style compact")->checked);
    EXPECT_FALSE(model().find("toggle_setting translate_tabs_to_spaces")->checked);
    EXPECT_TRUE(model().find("scheme GitHub Light")->checked);
}

TEST_F(MenuBarTest, MarksChangeOnlyWhenTheKeyDiffers) {
    syncMenu(*w);
    // The first sync may apply marks, so counting starts after it. From here the expected steps
    // are +0 for the two repeated syncs, +1 for the changed setting, +1 still for the other
    // window, and +2 after the refresh.
    const uint64_t after = appMenu(*t).markUpdates;
    syncMenu(*w);
    syncMenu(*w);
    EXPECT_EQ(appMenu(*t).markUpdates, after);
    t->set->WordWrap = !t->set->WordWrap;
    syncMenu(*w);
    EXPECT_EQ(appMenu(*t).markUpdates, after + 1);
    // A window that is not the last-focused one never syncs.
    auto other = t->newWindow();
    // The setting really changes here, so an unchanged count shows that the window was refused,
    // not that the key was equal.
    t->set->WordWrap = !t->set->WordWrap;
    syncMenu(*other);
    EXPECT_EQ(appMenu(*t).markUpdates, after + 1);
    // A refresh forgets the marks: the next sync applies them all.
    refreshMenu(*t);
    // The count has already risen when refreshMenu returns, with no syncMenu call from the test.
    EXPECT_EQ(appMenu(*t).markUpdates, after + 2);
}

// --- clicks ---

TEST_F(MenuBarTest, AClickIsPostedAndRunsOnce) {
    clickCommand(*t, w, "save");
    EXPECT_TRUE(rec.ran.empty());
    ASSERT_EQ(rec.posted.size(), 1u);
    rec.drain();
    EXPECT_EQ(rec.ran, (std::vector<fake::MenuRecorder::Ran>{{w.get(), "save"}}));
    // The first drain emptied the queue, so a second one finds nothing to run.
    rec.drain();
    EXPECT_EQ(rec.ran.size(), 1u);
}

TEST_F(MenuBarTest, AClickForgetsTheSyncedMarks) {
    syncMenu(*w);
    ASSERT_TRUE(appMenu(*t).state.valid);
    clickCommand(*t, w, "set_line_ending windows");
    // The drawn bar checks a clicked item by itself. If the key stayed valid and the command
    // changed nothing, the next sync would see an equal key and leave the wrong mark in place.
    EXPECT_FALSE(appMenu(*t).state.valid);
}

TEST_F(MenuBarTest, AClosedWindowsClickGoesToTheLastFocused) {
    // This window was never added to the application, so the click treats it as closed even though
    // the object is alive.
    auto closed = std::make_shared<App>();
    clickCommand(*t, closed, "save");
    rec.drain();
    EXPECT_EQ(rec.ran, (std::vector<fake::MenuRecorder::Ran>{{w.get(), "save"}}));
}

TEST_F(MenuBarTest, WithNoWindowTheWindowsComeBackFirst) {
    auto empty = newTolva("", Settings{}, {}, rec.services);
    // Bringing the windows back already yields one, so new_window is not posted as well; otherwise
    // two windows would appear.
    clickCommand(*empty, nullptr, "new_window");
    EXPECT_EQ(rec.reopened, 1);
    EXPECT_EQ(empty->wins.size(), 1u);
    EXPECT_TRUE(rec.posted.empty());
    auto again = newTolva("", Settings{}, {}, rec.services);
    clickCommand(*again, nullptr, "save");
    // The recorder is shared by both applications, so its count goes on from 1.
    EXPECT_EQ(rec.reopened, 2);
    rec.drain();
    ASSERT_EQ(again->wins.size(), 1u);
    // Any other command still has work to do and is posted to the window that came back.
    EXPECT_EQ(rec.ran, (std::vector<fake::MenuRecorder::Ran>{{again->wins[0].get(), "save"}}));
}

TEST(MenuBarRunTest, PostedCommandsRunThroughTheTableAndUnknownIdsDoNothing) {
    // Passing true keeps the real run slot. The fixture's recorder replaces it, which is why this
    // test stands outside the fixture.
    fake::MenuRecorder rec(true);
    auto t = newTolva("", Settings{}, {}, rec.services);
    auto w = t->newWindow();
    clickCommand(*t, w, "new_file");
    clickCommand(*t, w, "no_such_command");
    rec.drain();
    // The one document comes from new_file; the unknown id adds none and does not stop the queue.
    EXPECT_EQ(w->allDocs().size(), 1u);
}

TEST_F(MenuBarTest, SchemeItemsApplyTheirScheme) {
    const theme::Scheme* dark = nullptr;
    // The loop does not stop at a match, so the last fitting dark scheme is taken. GitHub Dark is
    // left out because it is the starting value, and choosing it would show no change.
    for (const theme::Scheme& s : theme::schemes())
        if (s.dark && s.name != "GitHub Dark") dark = &s;
    ASSERT_NE(dark, nullptr);
    clickScheme(*t, w, *dark);
    // The click is only queued, so the setting keeps its old value until the drain.
    EXPECT_EQ(t->set->DarkTheme, "GitHub Dark");
    rec.drain();
    EXPECT_EQ(t->set->DarkTheme, dark->name);
    EXPECT_EQ(t->set->Appearance, "dark");
    // A scheme is applied by the posted action itself, not through the run slot.
    EXPECT_TRUE(rec.ran.empty());
}

TEST_F(MenuBarTest, TheWindowMenuListsTheWindows) {
    auto second = t->newWindow();
    t->last = second;
    syncMenu(*second);
    const MenuBarItem& windows = model().items.back();
    EXPECT_EQ(itemRows(windows.submenu), (std::vector<std::string>{"Minimize", "Maximize", "---",
                                                                   "Tolva radio", "Tolva radio"}));
    // Both windows have the same title, so only position tells them apart: index 3 is the first
    // window and index 4 the second, which is the last-focused one.
    EXPECT_FALSE(windows.submenu[3].checked);
    EXPECT_TRUE(windows.submenu[4].checked);
}

}  // namespace
}  // namespace tolva::app
