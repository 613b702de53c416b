/*
 * Checks the context menus mostly without a toolkit popup: a test gets a builder, runs it on a
 * plain menu, and compares the rows or runs one entry's action. Effects are read from two records,
 * `calls` for the context menu slots and `ops->log` for the window's operations, besides the
 * clipboard and the documents left open. Tests about deleted files and folder indexing use real
 * temporary directories, and one test clicks through the real popup to check how often builder and
 * action run.
 */
#include "app/ui/menu/context_menus.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/application.h"
#include "app/program/startup/package_init.h"
#include "app/services/closing/close.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/services/project/folders.h"
#include "app/services/slots/services.h"
#include "platform/shell/test_dir.h"
#include "platform/ui/harness.h"

namespace tolva::app {
namespace {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;
using widgets::Menu;
using widgets::MenuBuilder;

// A menu as a test reads it: labels, "(off)" for a disabled entry, "---".
std::vector<std::string> entryRows(const Menu& m) {
    // Flattens the menu so that one vector comparison covers order, labels, separators and enabled
    // states together.
    std::vector<std::string> out;
    for (const widgets::MenuEntry& e : m.entries())
        out.push_back(e.separator ? "---" : e.label + (e.enabled ? "" : " (off)"));
    return out;
}

// Each call is like a new opening and reads the model again. An empty result means the builder
// found its window or tab gone.
Menu built(const MenuBuilder& build) {
    Menu m;
    build(m);
    return m;
}

// Runs the entry labelled `label` of a fresh build, as the toolkit does on a
// choice: only while it is enabled.
void chooseEntry(const MenuBuilder& build, std::string_view label) {
    // The build must be fresh, since enabled states are fixed when it runs. A label that matches
    // nothing is ignored without a failure, so tests have to check the effect afterwards.
    Menu m = built(build);
    for (widgets::MenuEntry& e : m.entries()) {
        if (e.label != label) continue;
        if (e.enabled && e.action) e.action();
        // Stops at the first match, so one choice can't run two actions.
        return;
    }
}

// A window with a recording operations set; builders are made inside a
// frame of a headless window whose clipboard Copy Path fills.
struct ContextMenuTest : ::testing::Test {
    std::shared_ptr<Tolva> t;
    std::shared_ptr<App> w;
    std::shared_ptr<fake::RecordingOps> ops = std::make_shared<fake::RecordingOps>();
    // Set only while `builder` runs its frame; the harness closure below then calls it and stores
    // the result in `menu`.
    std::function<MenuBuilder(ui::Context&)> make;
    MenuBuilder menu;
    ui::Harness h{[this](ui::Context& c) {
        if (make) menu = make(c);
        return ui::column();
    }};
    // Slot calls in the order they were made, as short phrases with the path.
    std::vector<std::string> calls;

    ContextMenuTest() {
        // Package setup comes before the application object, and the window before the recording
        // operations, which are installed into it.
        initPackage();
        t = newTolva("", Settings{});
        w = t->newWindow();
        ops->install(*w);
        // Makes "/p" the only project folder, so paths below it count as inside the project for
        // Reveal in Side Bar.
        ops->project->projectFolders = {"/p"};
        // Filled on the application and reached by the menus through their window's services.
        ContextMenuSlots& slots = t->services().contextMenu;
        slots.promptRename = [this](App&, const std::string& p) { calls.push_back("rename " + p); };
        slots.trash = [this](App&, const std::string& p, bool folder) {
            calls.push_back(std::string(folder ? "trash folder " : "trash file ") + p);
        };
        slots.startCreate = [this](App&, const std::string& p, bool folder) {
            calls.push_back(std::string(folder ? "new folder in " : "new file in ") + p);
        };
        slots.openTerminalInDir = [this](App&, const std::string& p) {
            calls.push_back("terminal " + p);
        };
        slots.showFindInFiles = [this](App&, const std::string& p) {
            calls.push_back("find in " + p);
        };
        // Fails on purpose, so that choosing Reveal in Finder also exercises the error notice.
        slots.revealInFolder = [this](const std::string& p) -> Result<void> {
            calls.push_back("reveal " + p);
            return fail("no file manager");
        };
        // Succeeds, so opening a folder must leave no notice.
        slots.openPath = [this](const std::string& p) -> Result<void> {
            calls.push_back("open " + p);
            return {};
        };
    }
    // The text is handed in, so the path need not exist on disk. An empty path gives an untitled
    // document.
    std::shared_ptr<Doc> tab(std::string path, std::string text = "x\n") {
        return w->addDoc(newDocWithStamp(std::move(path), std::move(text), Stamp{}));
    }
    // The menu functions need a `ui::Context`, which is passed only to the harness closure. So the
    // request is stored, a rebuild forces the closure to run in the next frame, and the request is
    // cleared so that later frames don't replace `menu`.
    MenuBuilder builder(std::function<MenuBuilder(ui::Context&)> f) {
        make = std::move(f);
        h.window().rebuild();
        h.frame();
        make = nullptr;
        return menu;
    }
    MenuBuilder tabBuilder(const std::shared_ptr<Doc>& d) {
        // The group is looked up at the call, so a tab that has moved to another pane gets a menu
        // for its present group.
        auto g = w->groupOf(d.get());
        return builder([this, g, d](ui::Context& c) { return tabMenu(c, *w, g, d); });
    }
    std::vector<std::string> names(const std::vector<std::shared_ptr<Doc>>& docs) {
        std::vector<std::string> out;
        for (const auto& d : docs)
            out.push_back(d->path.empty() ? "untitled" : d->path);
        return out;
    }
};

TEST_F(ContextMenuTest, TabMenuEntriesAndTheirStates) {
    // The common start of the menu for a lone tab: with position 0 of 1, the other, left and right
    // entries are all off.
    const std::vector<std::string> closing = {"Close Tab",
                                              "Close Other Tabs (off)",
                                              "Close Tabs to the Left (off)",
                                              "Close Tabs to the Right (off)",
                                              "---",
                                              "Close Unmodified Tabs",
                                              "Close Tabs With Deleted Files",
                                              "---",
                                              "New File",
                                              "Open File…",
                                              "---"};
    auto rows = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = closing;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // No path, so copying, both reveals and the history are off.
    auto untitled = tab("");
    EXPECT_EQ(entryRows(built(tabBuilder(untitled))),
              rows({"Copy Path (off)", "Reveal in Side Bar (off)", "Reveal in Finder (off)", "---",
                    "File History (off)"}));
    auto outside = tab("/elsewhere/a.txt");
    // Leaves `outside` as the only tab, so `closing` still describes the first rows.
    remove(*w, untitled);
    EXPECT_EQ(entryRows(built(tabBuilder(outside))),
              rows({"Copy Path", "Reveal in Side Bar (off)", "Reveal in Finder", "---",
                    "File History (off)"}));
    // These flags steer the fake operations: the first adds the preview block, the second enables
    // File History.
    ops->previews->isMarkdown = true;
    ops->gitViews->isTracked = true;
    // Second of two tabs: position 1 of 2 turns on closing others and to the left, but not to the
    // right.
    auto inside = tab("/p/docs/readme.md");
    EXPECT_EQ(entryRows(built(tabBuilder(inside))),
              (std::vector<std::string>{
                  "Close Tab", "Close Other Tabs", "Close Tabs to the Left",
                  "Close Tabs to the Right (off)", "---", "Close Unmodified Tabs",
                  "Close Tabs With Deleted Files", "---", "New File", "Open File…", "---",
                  "Open Preview", "Open Preview to the Side", "---", "Copy Path",
                  "Reveal in Side Bar", "Reveal in Finder", "---", "File History"}));
}

TEST_F(ContextMenuTest, ClosingRangesNeverAskAndKeepModifiedTabs) {
    // Only c is modified, and it has to survive each closing entry below.
    auto a = tab("/p/a"), b = tab("/p/b"), c = tab("/p/c"), d = tab("/p/d");
    c->state.Insert("changed");
    // The range is b, c and d; c is skipped, which leaves a and c.
    chooseEntry(tabBuilder(a), "Close Tabs to the Right");
    EXPECT_EQ(names(w->allDocs()), (std::vector<std::string>{"/p/a", "/p/c"}));
    auto e = tab("/p/e");
    // The range left of e is a and c; only a goes.
    chooseEntry(tabBuilder(e), "Close Tabs to the Left");
    EXPECT_EQ(names(w->allDocs()), (std::vector<std::string>{"/p/c", "/p/e"}));
    // The menu's own tab e is unmodified and closes with the rest.
    chooseEntry(tabBuilder(e), "Close Unmodified Tabs");
    EXPECT_EQ(names(w->allDocs()), (std::vector<std::string>{"/p/c"}));
    // Shows that c was skipped outright, not kept because a question was pending.
    EXPECT_FALSE(c->prompting);
    auto f = tab("/p/f");
    tab("/p/g");
    chooseEntry(tabBuilder(f), "Close Other Tabs");
    // Closing others asks about the modified tab (no box here, so it stays).
    EXPECT_EQ(names(w->allDocs()), (std::vector<std::string>{"/p/c", "/p/f"}));
}

// Covers the answers `stat` can give: missing, present, not asked for an empty path, and failures
// other than "no such file".
TEST_F(ContextMenuTest, DeletedMeansNoSuchFileOnly) {
    platform::shell::TestDir dir;
    const std::string present = (dir.path() / "present.txt").string();
    std::ofstream(present) << "x";
    struct Case {
        std::string path;
        bool deleted;
    };
    std::vector<Case> cases = {
        {(dir.path() / "gone.txt").string(), true},
        {present, false},
        {"", false},
        // Asking through a file fails with "not a directory": kept.
        {present + "/child", false},
    };
    // A directory without permissions makes `stat` on a path inside it fail with a permission
    // error, which must not count as deleted. The mode is restored at the end so the temporary
    // directory can be cleaned up.
    const std::string locked = (dir.path() / "locked").string();
    ASSERT_EQ(::mkdir(locked.c_str(), 0700), 0);
    // Root passes permission checks, so the same path would give "no such file"; the case is added
    // only for other users.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        cases.push_back({locked + "/inside.txt", false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // No window is needed, as `deleted` looks only at the document's path.
        auto d = newDocWithStamp(c.path, "", Stamp{});
        EXPECT_EQ(deleted(*d), c.deleted);
    }
    ::chmod(locked.c_str(), 0700);
}

TEST_F(ContextMenuTest, CloseDeletedTabsKeepsModifiedUntitledAndPresentOnes) {
    platform::shell::TestDir dir;
    const std::string present = (dir.path() / "present.txt").string();
    std::ofstream(present) << "x";
    // The only tab that meets both conditions, a missing file and no changes.
    auto gone = tab((dir.path() / "gone.txt").string());
    // Its file is missing too, but the unsaved text may be the last copy, so it stays.
    auto goneDirty = tab((dir.path() / "gone-dirty.txt").string());
    goneDirty->state.Insert("unsaved");
    // Has no file at all; that is not the same as a deleted one.
    auto untitled = tab("");
    untitled->state.Insert("typed");
    auto here = tab(present);
    chooseEntry(tabBuilder(here), "Close Tabs With Deleted Files");
    // Compares the documents themselves, so it also shows that the survivors keep their order.
    EXPECT_EQ(w->allDocs(), (std::vector<std::shared_ptr<Doc>>{goneDirty, untitled, here}));
}

TEST_F(ContextMenuTest, NewFileGoesToTheTabsGroup) {
    tab("/p/one");
    auto second = tab("/p/two");
    // The current tab moves into the new pane.
    w->newPane();
    ASSERT_EQ(w->groups.size(), 2u);
    ASSERT_EQ(w->groupOf(second.get()), w->groups[1]);
    // Focus is put on the other group on purpose; otherwise the new file would land in the right
    // place even if the menu ignored its tab's group.
    w->focusGroup(0);
    const std::size_t first = w->groups[0]->docs.size(), other = w->groups[1]->docs.size();
    auto menu = tabBuilder(second);
    chooseEntry(menu, "New File");
    // The focus moved to the tab's group, which gained one untitled document, while the first
    // group kept its size.
    EXPECT_EQ(w->focus, 1);
    EXPECT_EQ(w->groups[0]->docs.size(), first);
    EXPECT_EQ(w->groups[1]->docs.size(), other + 1);
    EXPECT_EQ(w->current()->path, "");
    // Moves the focus away again so that Open File has to bring it back by itself.
    w->focusGroup(0);
    chooseEntry(menu, "Open File…");
    EXPECT_EQ(w->focus, 1);
    EXPECT_EQ(ops->log.back(), "promptOpen");
}

TEST_F(ContextMenuTest, AChoiceAfterTheTabClosedDoesNothing) {
    auto a = tab("/p/a"), b = tab("/p/b");
    auto menu = tabBuilder(a);
    // Keeps entries built while the tab was still open, as a menu left on screen would.
    Menu kept = built(menu);
    remove(*w, a);
    // Calls the actions directly, ignoring the enabled flag, so that the guard inside each action
    // is what gets tested.
    for (widgets::MenuEntry& e : kept.entries())
        if (e.action) e.action();
    EXPECT_EQ(names(w->allDocs()), (std::vector<std::string>{"/p/b"}));
    EXPECT_TRUE(ops->log.empty());
    // A new build for the closed tab gives no entries at all, not disabled ones.
    EXPECT_TRUE(built(menu).entries().empty());
    // A window gone takes its menus with it.
    auto other = t->newWindow();
    // Both owners are dropped, the fixture's pointer and the application's list entry; while
    // either remained, the builder's weak pointer would still lock.
    w.reset();
    t->wins.erase(t->wins.begin());
    EXPECT_TRUE(built(menu).entries().empty());
    (void)other;
    (void)b;
}

TEST_F(ContextMenuTest, ThroughTheToolkitAnEntryRunsOnce) {
    auto a = tab("/p/a");
    int builds = 0;
    // A harness of its own with a box to click on, since the fixture's shows just an empty column.
    ui::Harness th{[&](ui::Context& c) {
        auto g = w->groupOf(a.get());
        ui::El target = ui::box().key("tab").width(200).height(40);
        return ui::column().grow().child(widgets::contextMenu(
            c, "tabmenu", target, [inner = tabMenu(c, *w, g, a), &builds](Menu& m) {
                // Wraps the real builder to count how often the toolkit runs it.
                inner(m);
                ++builds;
            }));
    }};
    th.window().rebuild();
    th.frame();
    // A secondary click on the box opens the menu; the entry is then found by its label and
    // clicked like any other element.
    th.click(ui::centerOf(th.rect("tab")), ui::buttons::Secondary);
    ASSERT_NE(th.findByLabel("Copy Path"), nullptr);
    th.move(ui::centerOf(th.findByLabel("Copy Path")->rect));
    th.click(ui::centerOf(th.findByLabel("Copy Path")->rect));
    EXPECT_EQ(th.window().clipboard().text(), "/p/a");
    // The builder ran on opening and again on the choice; the copy once.
    EXPECT_EQ(builds, 2);
    // The popup has closed after the choice.
    EXPECT_EQ(th.findByLabel("Copy Path"), nullptr);
}

TEST_F(ContextMenuTest, FileMenuEntriesCallTheirOperations) {
    ops->gitViews->isTracked = true;
    // No document is open for this path; the file menu works without one.
    auto menu = builder([this](ui::Context& c) { return fileMenu(c, *w, "/p/src/a.cpp"); });
    EXPECT_EQ(entryRows(built(menu)),
              (std::vector<std::string>{"Rename…", "Delete File", "Reveal in Finder", "Copy Path",
                                        "---", "File History"}));
    for (const char* label :
         {"Rename…", "Delete File", "Reveal in Finder", "Copy Path", "File History"})
        chooseEntry(menu, label);
    // Copy Path and File History are missing here because they don't use slots; their effects are
    // checked below. The reveal is listed although it failed, since it is recorded before the
    // error is returned.
    EXPECT_EQ(calls, (std::vector<std::string>{"rename /p/src/a.cpp", "trash file /p/src/a.cpp",
                                               "reveal /p/src/a.cpp"}));
    EXPECT_EQ(h.window().clipboard().text(), "/p/src/a.cpp");
    // The reveal's failure is the window's notice.
    EXPECT_EQ(ops->log, (std::vector<std::string>{"notifyError no file manager",
                                                  "fileHistory /p/src/a.cpp"}));
    // The same builder is run again, which shows that the state is read at each build and not when
    // the builder was made.
    ops->gitViews->isTracked = false;
    EXPECT_EQ(entryRows(built(menu)).back(), "File History (off)");
}

TEST_F(ContextMenuTest, FolderMenusOfNestedAndTopLevelFolders) {
    // Used both as the expected rows and as the labels to choose; the "---" items run nothing.
    const std::vector<std::string> nested = {
        "New File",    "Rename…",       "Open Folder…", "Open in Terminal", "Copy Path", "---",
        "New Folder…", "Delete Folder", "---",          "Find in Folder…"};
    auto inner = builder([this](ui::Context& c) { return folderMenu(c, *w, "/p/src", false); });
    EXPECT_EQ(entryRows(built(inner)), nested);
    for (const std::string& label : nested)
        chooseEntry(inner, label);
    // In menu order, without Copy Path, which only fills the clipboard.
    EXPECT_EQ(calls, (std::vector<std::string>{"new file in /p/src", "rename /p/src", "open /p/src",
                                               "terminal /p/src", "new folder in /p/src",
                                               "trash folder /p/src", "find in /p/src"}));
    EXPECT_EQ(h.window().clipboard().text(), "/p/src");
    std::vector<std::string> top = nested;
    // A top-level folder's menu is the nested one with a separator and the removal entry added at
    // the end.
    top.insert(top.end(), {"---", "Remove Folder from Project"});
    auto outer = builder([this](ui::Context& c) { return folderMenu(c, *w, "/p", true); });
    EXPECT_EQ(entryRows(built(outer)), top);
}

TEST_F(ContextMenuTest, SideBarMenuWithAndWithoutFolders) {
    // Needs no frame, as this menu has no clipboard entry and takes no context.
    auto menu = projectMenu(*w);
    EXPECT_EQ(entryRows(built(menu)),
              (std::vector<std::string>{"New File", "New Folder…", "---", "Add Folder to Project…",
                                        "Refresh Folders"}));
    chooseEntry(menu, "New Folder…");
    chooseEntry(menu, "Refresh Folders");
    // The new folder goes into "/p", the first project folder.
    EXPECT_EQ(calls, (std::vector<std::string>{"new folder in /p"}));
    EXPECT_EQ(ops->log, (std::vector<std::string>{"refreshProjectFolders"}));
    // Without folders the creation entries disappear together with their separator, so the menu
    // doesn't start with one.
    ops->project->projectFolders.clear();
    EXPECT_EQ(entryRows(built(menu)),
              (std::vector<std::string>{"Add Folder to Project…", "Refresh Folders"}));
}

// A project alone, for removing folders.
class LoneProject : public project::ProjectHost {
public:
    // Public so that the test can set the folders and read the index directly. The overrides below
    // return empty values or do nothing.
    project::Project proj;
    project::Project& project() override { return proj; }
    platform::shell::Poster poster() const override { return {}; }
    project::ExcludeSettings excludeSettings() const override { return {}; }
    void showFilesWhenNoSide() override {}
    void markQuickPanelStale() override {}
    void addRecentFolders(const std::vector<std::string>&) override {}
    void readMarks() override {}
    void pickFolders(platform::shell::Picked) override {}
};

TEST_F(ContextMenuTest, RemovingAFolderDropsEveryEqualEntryAndIndexesAgain) {
    platform::shell::TestDir dir;
    const std::string a = (dir.path() / "a").string(), b = (dir.path() / "b").string();
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    // The only file on disk, placed in the folder that stays, so the new index has exactly one
    // expected entry.
    std::ofstream(b + "/kept.txt") << "x";
    auto host = std::make_shared<LoneProject>();
    // The folder is listed twice, around the other one, to show that removal doesn't stop at the
    // first match.
    host->proj.folders = {a, b, a};
    // Makes the removal act on this host instead of a project belonging to the window.
    t->services().contextMenu.project = [host](App&) { return host; };
    // Taken before the choice; a larger value afterwards shows that the project was indexed again.
    const uint64_t gen = host->proj.gen;
    auto menu = builder([&](ui::Context& c) { return folderMenu(c, *w, a, true); });
    chooseEntry(menu, "Remove Folder from Project");
    EXPECT_EQ(host->proj.folders, std::vector<std::string>{b});
    EXPECT_GT(host->proj.gen, gen);
    // Read right after the choice, so the test relies on indexing being finished when the action
    // returns.
    EXPECT_EQ(host->proj.files, std::vector<std::string>{b + "/kept.txt"});
    // The project still has no project file path after the removal.
    EXPECT_TRUE(host->proj.path.empty());
}

}  // namespace
}  // namespace tolva::app
