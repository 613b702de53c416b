/*
 * Exercises the recent lists, the menu and panel rows built from them, and project switching,
 * through a fake workspace whose service slots are replaced by lambdas. The fixture counts menu
 * rebuilds and runs tasks inline, so a result can be checked as soon as the call returns. Tests
 * that need more replace further slots with ones that append to a log, and comparing the log
 * checks the order of events as well as their effect. The system list and project switching work
 * on real temporary directories, removed when the test finishes.
 */
#include "app/services/recent/recent.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/slots/services.h"
#include "platform/shell/recent_documents.h"
#include "platform/ui/harness.h"

namespace tolva::app {
namespace {
namespace fs = std::filesystem;
namespace widgets = platform::ui::widgets;
using Paths = std::vector<std::string>;

// The fake workspace with recent slots that count menu rebuilds and run
// tasks at once.
class Recent : public ::testing::Test {
protected:
    void SetUp() override {
        ws.services->recent.refreshMenu = [this](Tolva&) { ++menus; };
        // Replaces the default, which starts a program thread. The slots set in the tests log into
        // local variables without a lock, so they rely on staying on the calling thread.
        ws.services->recent.newTask = [](std::function<void()> task) { task(); };
    }

    Tolva& t() { return *ws.tolva; }
    static Paths numbered(const std::string& prefix, int n) {
        Paths out;
        for (int i = 0; i < n; ++i)
            out.push_back(prefix + std::to_string(i));
        return out;
    }
    // Flattens the direct children of the menu to text, with "-" for a separator, so that one
    // comparison covers the order, the grouping and the labels.
    static Paths labels(const widgets::MenuBarItem& menu) {
        Paths out;
        for (const auto& item : menu.submenu)
            out.push_back(item.kind == widgets::ItemKind::Separator ? "-" : item.label);
        return out;
    }

    fake::Workspace ws;
    int menus = 0;
};

TEST_F(Recent, ListsKeepTheMostRecentFirstWithinTheirLimits) {
    for (const auto& f : numbered("/f", 9))
        addRecent(t(), {f}, {});
    // Nine files, /f0 to /f8, are pushed one at a time against a limit of 8, so /f0 falls off the
    // end. Each call changed the list, hence nine rebuilds.
    EXPECT_EQ(t().recent.Files, (Paths{"/f8", "/f7", "/f6", "/f5", "/f4", "/f3", "/f2", "/f1"}));
    EXPECT_EQ(menus, 9);
    addRecent(t(), {"/f8"}, {});  // already first: nothing, no rebuild
    EXPECT_EQ(menus, 9);
    addRecent(t(), {"/f6"}, {});
    // Moving an entry from third place to the front shortens nothing: the list still holds 8
    // entries, so /f1 stays last.
    EXPECT_EQ(t().recent.Files, (Paths{"/f6", "/f8", "/f7", "/f5", "/f4", "/f3", "/f2", "/f1"}));
    EXPECT_EQ(menus, 10);
    addRecent(t(), {}, {});
    EXPECT_EQ(menus, 10);

    // Several at once: the last given ends up first; folders keep thirty.
    addRecent(t(), {"/a", "/b"}, numbered("/d", 31));
    EXPECT_EQ(t().recent.Files[0], "/b");
    EXPECT_EQ(t().recent.Files[1], "/a");
    // The 31 folders /d0 to /d30 exceed the limit of 30 by one. The last given is at the front and
    // the first given, /d0, is cut, which leaves /d1 at the back.
    ASSERT_EQ(t().recent.Folders.size(), kRecentFolders);
    EXPECT_EQ(t().recent.Folders.front(), "/d30");
    EXPECT_EQ(t().recent.Folders.back(), "/d1");
    // One call that changes both lists, with 33 paths in all, rebuilds the menu once: 10 becomes
    // 11.
    EXPECT_EQ(menus, 11);

    // Exact texts: letter case counts.
    addRecent(t(), {"/B"}, {});
    EXPECT_EQ(t().recent.Files[0], "/B");
    EXPECT_EQ(t().recent.Files[1], "/b");
}

TEST_F(Recent, RenamingRewritesEntriesAtAndBelowThePath) {
    struct Case {
        char separator;
        Paths files;
        std::string from, to;
        Paths after;
        bool rebuilt;
    };
    // In the first two cases the renamed a.txt becomes equal to the fourth entry, and only the
    // earlier occurrence stays, so four entries become three. The pp entry starts with the old
    // path but has no separator after it, so it is not below it. In the last case /p occurs only
    // in the middle of one entry and as the start of a longer name in the other.
    const Case cases[] = {
        {'\\',
         {"C:\\p", "C:\\p\\a.txt", "C:\\pp\\b.txt", "C:\\q\\a.txt"},
         "C:\\p",
         "C:\\q",
         {"C:\\q", "C:\\q\\a.txt", "C:\\pp\\b.txt"},
         true},
        {'/',
         {"/p", "/p/a.txt", "/pp/b.txt", "/q/a.txt"},
         "/p",
         "/q",
         {"/q", "/q/a.txt", "/pp/b.txt"},
         true},
        // The other platform's separator is an ordinary character.
        {'/', {"C:\\p\\a.txt"}, "C:\\p", "C:\\q", {"C:\\p\\a.txt"}, false},
        {'/', {"/x/p/a.txt", "/pa"}, "/p", "/q", {"/x/p/a.txt", "/pa"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " " + c.separator);
        // Both lists get the same entries, so one expected result checks both, and the count shows
        // that rewriting two lists still rebuilds the menu only once.
        t().recent.Files = c.files;
        t().recent.Folders = c.files;
        menus = 0;
        renameRecent(t(), c.from, c.to, c.separator);
        EXPECT_EQ(t().recent.Files, c.after);
        EXPECT_EQ(t().recent.Folders, c.after);
        EXPECT_EQ(menus, c.rebuilt ? 1 : 0);
    }
}

TEST_F(Recent, TheSubmenuListsFilesAndTheFirstEightFolders) {
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    ws.services->recent.menuItem = [](Tolva&, std::string_view command) {
        widgets::MenuBarItem item;
        item.id = std::string(command);
        item.accelerator = "Ctrl+Shift+T";
        return item;
    };
    // With both lists empty, their groups bring no separators of their own; a single one divides
    // the two fixed items.
    EXPECT_EQ(labels(recentMenu(t())), (Paths{"Reopen Closed File", "-", "Clear Items"}));

    t().recent.Folders = numbered("/d", 30);
    auto menu = recentMenu(t());
    EXPECT_EQ(menu.label, "Open Recent");
    Paths want{"Reopen Closed File", "-"};
    // Of the 30 folders only /d0 to /d7 reach the submenu, and the empty file group leaves no
    // second separator before them.
    for (int i = 0; i < 8; ++i)
        want.push_back("/d" + std::to_string(i));
    want.insert(want.end(), {"-", "Clear Items"});
    EXPECT_EQ(labels(menu), want);
    EXPECT_EQ(menu.submenu[0].id, "reopen_last_file");
    EXPECT_EQ(menu.submenu[0].accelerator, "Ctrl+Shift+T");
    EXPECT_EQ(workspaceRows(t().recent).size(), 30u);

    // A file below the home folder is shortened to "~", while the home folder itself keeps its
    // full path. The expectation needs a real home folder, so it is skipped when HOME is unset,
    // empty or the root.
    if (!home.empty() && home != "/") {
        t().recent.Files = {home + "/a.txt", "/elsewhere/b.txt"};
        t().recent.Folders = {home};
        EXPECT_EQ(labels(recentMenu(t())),
                  (Paths{"Reopen Closed File", "-", "~/a.txt", "/elsewhere/b.txt", "-", home, "-",
                         "Clear Items"}));
    }
}

TEST_F(Recent, WorkspaceRowsNameProjectsWithoutTheirEnding) {
    t().recent.Folders = {"/w/site.rivoruv-project", "/w/code", "/w/x.rivoruv-project.bak",
                          "/w/Y.RIVORUV-PROJECT"};
    auto rows = workspaceRows(t().recent);
    ASSERT_EQ(rows.size(), 4u);
    // The ending is dropped only at the very end of the name and in exactly this letter case, so
    // the .bak and upper-case names keep theirs. The path always keeps the ending, since it is
    // what gets opened.
    EXPECT_EQ(rows[0].label, "site");
    EXPECT_EQ(rows[0].path, "/w/site.rivoruv-project");
    EXPECT_EQ(rows[1].label, "code");
    EXPECT_EQ(rows[2].label, "x.rivoruv-project.bak");
    EXPECT_EQ(rows[3].label, "Y.RIVORUV-PROJECT");
}

TEST_F(Recent, AClickActsInItsWindowAndReopensWindowsFirst) {
    platform::ui::Harness h([](platform::ui::Context&) { return platform::ui::column(); });
    Paths log;
    // The key of a window's first group serves as its identity in the log.
    ws.services->recent.postTo = [&](App& a, std::function<void(App&)> action) {
        log.push_back(fmt::format("posted to {}", a.groups[0]->keyAny));
        action(a);
    };
    std::shared_ptr<App> second;
    // Returns null until `second` is set, which stands for a click whose native window belongs to
    // no known window.
    ws.services->recent.nativeOf = [&](platform::ui::Window&) -> const NativeWindow* {
        return second ? second->win.get() : nullptr;
    };
    // The new window has to become `last` as well, because the click looks there for a window to
    // act in once the windows are back.
    ws.services->recent.reopenWindows = [&](Tolva& l) {
        log.push_back("reopen");
        l.last = l.newWindow();
    };
    // Refills both lists on each call, so that finding them empty afterwards proves that this
    // click cleared them.
    auto clickClear = [&] {
        t().recent.Files = {"/f"};
        t().recent.Folders = {"/d"};
        auto menu = recentMenu(t());
        ASSERT_EQ(menu.submenu.back().label, "Clear Items");
        menu.submenu.back().click(h.window());
        EXPECT_TRUE(t().recent.Files.empty());
        EXPECT_TRUE(t().recent.Folders.empty());
    };

    // No window holds the click's native window: the last focused one.
    t().last = ws.w;
    clickClear();
    EXPECT_EQ(log, (Paths{fmt::format("posted to {}", ws.w->groups[0]->keyAny)}));

    second = t().newWindow();
    // The click is matched by the address of the native window, so the second window needs one of
    // its own.
    second->win = std::make_shared<NativeWindow>();
    log.clear();
    clickClear();
    EXPECT_EQ(log, (Paths{fmt::format("posted to {}", second->groups[0]->keyAny)}));

    // Every window closed: they come back first.
    second = nullptr;
    // The native lookup now gives null, and emptying both the window list and `last` takes away
    // the fallback too, so the click has to reopen a window before it can post.
    t().wins.clear();
    t().last.reset();
    log.clear();
    clickClear();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "reopen");
    EXPECT_EQ(log[1], fmt::format("posted to {}", t().wins.at(0)->groups[0]->keyAny));
}

TEST_F(Recent, TheSystemListGetsOpenedFilesOnceReadyAndIsCleared) {
    std::string tmpl = (fs::temp_directory_path() / "tolva-recent-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `tmpl` holds the real directory name from
    // here on.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    auto l = newTolva(tmpl, Settings{}, {}, ws.services);
    platform::shell::RecentDocuments system(tmpl + "/recent-documents.json");

    addRecent(*l, {"/early"}, {});
    EXPECT_TRUE(system.list().empty());
    l->ready = true;
    addRecent(*l, {"/a", "/b"}, {"/folder"});
    // /early was added before the program was ready and is not sent afterwards, and the folder
    // given in the same call stays out: the system list holds just the two files, last given
    // first.
    EXPECT_EQ(system.list(), (Paths{"/b", "/a"}));
    addRecent(*l, {}, {"/other"});
    EXPECT_EQ(system.list(), (Paths{"/b", "/a"}));
    clearRecent(*l);
    EXPECT_TRUE(system.list().empty());
    EXPECT_TRUE(l->recent.Files.empty());
    fs::remove_all(tmpl);
}

TEST_F(Recent, SwitchingOpensInPlaceInANewWindowOrBringsTheHolderForward) {
    std::string tmpl = (fs::temp_directory_path() / "tolva-switch-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string folder = tmpl + "/code", project = tmpl + "/site.rivoruv-project";
    fs::create_directory(folder);
    std::ofstream(project) << "{}";

    struct Case {
        const char* label;
        std::string path;
        bool dirty = false;       // the choosing window has a modified document
        bool hasFolder = false;   // ... or a project folder
        bool otherHolds = false;  // another window shows the path already
        bool unreadable = false;  // the project file cannot be read
        Paths log;                // what happened, in order
    };
    const Case cases[] = {
        {"folder in place", folder, false, false, false, false, {"add " + folder + " in 0"}},
        {"folder beside a modified document",
         folder,
         true,
         false,
         false,
         false,
         {"made at 124,224", "add " + folder + " in 1"}},
        {"folder beside a project",
         folder,
         false,
         true,
         false,
         false,
         {"made at 124,224", "add " + folder + " in 1"}},
        {"project in place", project, false, false, false, false, {"use " + project + " in 0"}},
        {"project beside a modified document",
         project,
         true,
         false,
         false,
         false,
         {"made at 124,224", "use " + project + " in 1"}},
        {"shown elsewhere", folder, true, false, true, false, {"raise 1"}},
        {"missing",
         tmpl + "/gone",
         false,
         false,
         false,
         false,
         {"error Unable to open gone | No such file or directory"}},
        {"unreadable project",
         project,
         false,
         false,
         false,
         true,
         {"error Unable to open the project | bad project"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own windows and lists but shares the services of the fixture, so the
        // slots set through `ws.services` below act on it. They capture locals of this pass by
        // reference and must be set again in every pass.
        fake::Workspace fresh{.services = ws.services};
        std::vector<std::shared_ptr<App>> wins{fresh.w};
        // Numbers windows in the order they become known: 0 is the choosing window, and a window
        // made by the switch is found in the program's list and appended, becoming 1. The result
        // 99 marks a window that is in neither list.
        auto indexOf = [&](const App& a) {
            for (size_t i = 0; i < wins.size(); ++i)
                if (wins[i].get() == &a) return i;
            for (const auto& w : fresh.tolva->wins) {
                if (w.get() != &a) continue;
                wins.push_back(w);
                return wins.size() - 1;
            }
            return size_t(99);
        };
        // A new window opens 24 units right of and below the choosing one, so 100,200 gives the
        // 124,224 expected in the log.
        fresh.w->bounds = {100, 200, 640, 480};
        if (c.dirty) fresh.w->add("", "x")->state.Document->Set("changed");
        if (c.otherHolds) wins.push_back(fresh.tolva->newWindow());
        Paths log;
        RecentSlots& h = ws.services->recent;
        h.projectFile = [](const App&) { return std::string(); };
        h.projectFolders = [&](const App& a) {
            // A folder other than the chosen path makes window 0 count as having a project without
            // already showing the path.
            if (indexOf(a) == 0 && c.hasFolder) return Paths{"/other"};
            if (indexOf(a) == 1 && c.otherHolds) return Paths{c.path};
            return Paths{};
        };
        h.raise = [&](App& a) { log.push_back(fmt::format("raise {}", indexOf(a))); };
        h.readProject = [&](const std::string& p) -> Result<std::function<void(App&)>> {
            if (c.unreadable) return fail("bad project");
            return [&, p](App& a) { log.push_back(fmt::format("use {} in {}", p, indexOf(a))); };
        };
        h.addFolder = [&](App& a, const std::string& f) {
            log.push_back(fmt::format("add {} in {}", f, indexOf(a)));
        };
        h.showError = [&](App&, std::string title, std::string detail) {
            log.push_back("error " + title + " | " + detail);
        };
        fresh.tolva->slots.makeWindow = [&](App&, platform::ui::Rect at) {
            log.push_back(fmt::format("made at {},{}", at.x, at.y));
            return std::make_shared<NativeWindow>();
        };
        // The chosen path starts second, so a move to the front is visible.
        fresh.tolva->recent.Folders = {"/first", c.path};
        switchProject(*fresh.w, c.path);
        EXPECT_EQ(log, c.log);
        // Adding a folder or raising its holder moves the path to the front. Project files are put
        // first by the step that `readProject` returns, which here only logs, so their order stays
        // as it was, as it does after an error.
        const bool added = c.log.back().starts_with("add") || c.log.back().starts_with("raise");
        EXPECT_EQ(fresh.tolva->recent.Folders,
                  (added ? Paths{c.path, "/first"} : Paths{"/first", c.path}));
    }
    fs::remove_all(tmpl);
}

}  // namespace
}  // namespace tolva::app
