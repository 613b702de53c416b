// The program's own wiring, as `main` gets it, in an executable of its own:
// wiring points the editor library's process-wide comparison element at the
// program, which must not outlive it into other tests.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/program/startup/package_init.h"
#include "app/program/startup/program.h"
#include "app/program/startup/program_git_host.h"
#include "app/services/commands/window_ops.h"
#include "app/services/slots/services.h"

namespace tolva::app {
namespace {

// Every slot is a std::function, all of one size: each record's size pins
// the count of its slots listed below, so a new one cannot go unlisted.
constexpr size_t kSlot = sizeof(std::function<void()>);
static_assert(sizeof(SaveSlots) == 13 * kSlot);
static_assert(sizeof(OpenSlots) == 8 * kSlot);
static_assert(sizeof(project::ProjectSlots) == 9 * kSlot);
static_assert(sizeof(SettingsSlots) == 8 * kSlot);
static_assert(sizeof(MenuSlots) == 8 * kSlot);
static_assert(sizeof(RecentSlots) == 12 * kSlot);
static_assert(sizeof(CloseSlots) == 2 * kSlot);
static_assert(sizeof(ContextMenuSlots) == 9 * kSlot);
static_assert(sizeof(ReloadSlots) == 2 * kSlot);
static_assert(sizeof(DocWatchSlots) == 4 * kSlot);
static_assert(sizeof(git::ViewSlots) == 3 * kSlot);
static_assert(sizeof(git::CommitSlots) == 2 * kSlot);
static_assert(sizeof(panel::SymbolSlots) == 3 * kSlot);
static_assert(sizeof(cli::LaunchSlots) == 5 * kSlot);
static_assert(sizeof(DocCommandSlots) == 4 * kSlot);
static_assert(sizeof(Services) == 92 * kSlot);

struct Slot {
    std::string name;
    bool set = false;
};

std::vector<Slot> slotsOf(const Services& s) {
    return {
        {"save.trimOnSave", bool(s.save.trimOnSave)},
        {"save.newlineOnSave", bool(s.save.newlineOnSave)},
        {"save.showError", bool(s.save.showError)},
        {"save.messageBox", bool(s.save.messageBox)},
        {"save.saveDialog", bool(s.save.saveDialog)},
        {"save.reloadFromDisk", bool(s.save.reloadFromDisk)},
        {"save.reloadSettings", bool(s.save.reloadSettings)},
        {"save.projectFolders", bool(s.save.projectFolders)},
        {"save.refreshFolders", bool(s.save.refreshFolders)},
        {"save.readMarks", bool(s.save.readMarks)},
        {"save.readWorktree", bool(s.save.readWorktree)},
        {"save.readBases", bool(s.save.readBases)},
        {"save.diskChanged", bool(s.save.diskChanged)},
        {"open.fallbackEncoding", bool(s.open.fallbackEncoding)},
        {"open.detectIndentation", bool(s.open.detectIndentation)},
        {"open.addFolder", bool(s.open.addFolder)},
        {"open.addRecent", bool(s.open.addRecent)},
        {"open.showError", bool(s.open.showError)},
        {"open.openDialog", bool(s.open.openDialog)},
        {"open.readBases", bool(s.open.readBases)},
        {"open.loopPoster", bool(s.open.loopPoster)},
        {"project.host", bool(s.project.host)},
        {"project.showError", bool(s.project.showError)},
        {"project.askMessage", bool(s.project.askMessage)},
        {"project.pickOpen", bool(s.project.pickOpen)},
        {"project.pickSave", bool(s.project.pickSave)},
        {"project.askText", bool(s.project.askText)},
        {"project.writeFile", bool(s.project.writeFile)},
        {"project.moveToTrash", bool(s.project.moveToTrash)},
        {"project.open", bool(s.project.open)},
        {"settings.newKeymap", bool(s.settings.newKeymap)},
        {"settings.setLocale", bool(s.settings.setLocale)},
        {"settings.refreshMenu", bool(s.settings.refreshMenu)},
        {"settings.repaint", bool(s.settings.repaint)},
        {"settings.reloadChanged", bool(s.settings.reloadChanged)},
        {"settings.unwatch", bool(s.settings.unwatch)},
        {"settings.refreshFolders", bool(s.settings.refreshFolders)},
        {"settings.showError", bool(s.settings.showError)},
        {"menu.nativeOf", bool(s.menu.nativeOf)},
        {"menu.reopen", bool(s.menu.reopen)},
        {"menu.post", bool(s.menu.post)},
        {"menu.run", bool(s.menu.run)},
        {"menu.recording", bool(s.menu.recording)},
        {"menu.chordPending", bool(s.menu.chordPending)},
        {"menu.schemeOf", bool(s.menu.schemeOf)},
        {"menu.updaterItem", bool(s.menu.updaterItem)},
        {"recent.refreshMenu", bool(s.recent.refreshMenu)},
        {"recent.menuItem", bool(s.recent.menuItem)},
        {"recent.reopenWindows", bool(s.recent.reopenWindows)},
        {"recent.nativeOf", bool(s.recent.nativeOf)},
        {"recent.postTo", bool(s.recent.postTo)},
        {"recent.projectFile", bool(s.recent.projectFile)},
        {"recent.projectFolders", bool(s.recent.projectFolders)},
        {"recent.raise", bool(s.recent.raise)},
        {"recent.readProject", bool(s.recent.readProject)},
        {"recent.addFolder", bool(s.recent.addFolder)},
        {"recent.showError", bool(s.recent.showError)},
        {"recent.newTask", bool(s.recent.newTask)},
        {"close.stopSearch", bool(s.close.stopSearch)},
        {"close.release", bool(s.close.release)},
        {"contextMenu.project", bool(s.contextMenu.project)},
        {"contextMenu.promptRename", bool(s.contextMenu.promptRename)},
        {"contextMenu.trash", bool(s.contextMenu.trash)},
        {"contextMenu.startCreate", bool(s.contextMenu.startCreate)},
        {"contextMenu.openTerminalInDir", bool(s.contextMenu.openTerminalInDir)},
        {"contextMenu.showFindInFiles", bool(s.contextMenu.showFindInFiles)},
        {"contextMenu.permalinkMenu", bool(s.contextMenu.permalinkMenu)},
        {"contextMenu.revealInFolder", bool(s.contextMenu.revealInFolder)},
        {"contextMenu.openPath", bool(s.contextMenu.openPath)},
        {"reload.background", bool(s.reload.background)},
        {"reload.settle", bool(s.reload.settle)},
        {"docWatch.docWatchEnabled", bool(s.docWatch.docWatchEnabled)},
        {"docWatch.newDocWatcher", bool(s.docWatch.newDocWatcher)},
        {"docWatch.postToUI", bool(s.docWatch.postToUI)},
        {"docWatch.newTask", bool(s.docWatch.newTask)},
        {"gitView.showCommitIn", bool(s.gitView.showCommitIn)},
        {"gitView.shownCommit", bool(s.gitView.shownCommit)},
        {"gitView.selectHistoryTab", bool(s.gitView.selectHistoryTab)},
        {"commit.read", bool(s.commit.read)},
        {"commit.remote", bool(s.commit.remote)},
        {"symbols.cachedSymbols", bool(s.symbols.cachedSymbols)},
        {"symbols.symbols", bool(s.symbols.symbols)},
        {"symbols.run", bool(s.symbols.run)},
        {"launch.post", bool(s.launch.post)},
        {"launch.activate", bool(s.launch.activate)},
        {"launch.windowBounds", bool(s.launch.windowBounds)},
        {"launch.reopen", bool(s.launch.reopen)},
        {"launch.restoreSession", bool(s.launch.restoreSession)},
        {"docCommand.closeDoc", bool(s.docCommand.closeDoc)},
        {"docCommand.builtOn", bool(s.docCommand.builtOn)},
        {"docCommand.revealPath", bool(s.docCommand.revealPath)},
        {"docCommand.openFolder", bool(s.docCommand.openFolder)},

    };
}

// Unset by design, each with what an unset one means.
const std::set<std::string> kOptional = {
    "contextMenu.openPath",        // the desktop's opener
    "contextMenu.revealInFolder",  // the platform's file manager
    "docCommand.builtOn",          // what a comparison or preview shows
    "menu.post",                   // posted to the native window
    "menu.run",                    // the command table's `run`
    "menu.updaterItem",            // the updater's, wired with it in `run`
    "symbols.run",                 // `background` on the window's poster
};

// Every slot a command row, menu or prompt can reach is bound by the wiring
// `run` does before the session: a forgotten one would make its operation a
// silent no-op.
TEST(ProgramWiring, EverySlotIsBoundButTheOptionalOnes) {
    initPackage();
    Program program;
    program.wire("");
    std::vector<std::string> unbound, stale;
    for (const Slot& slot : slotsOf(program.services())) {
        const bool excused = kOptional.contains(slot.name);
        if (!slot.set && !excused) unbound.push_back(slot.name);
        // An excused slot the wiring binds after all is listed wrongly.
        if (slot.set && excused) stale.push_back(slot.name);
    }
    EXPECT_EQ(unbound, std::vector<std::string>{});
    EXPECT_EQ(stale, std::vector<std::string>{});
}

// A window model has the program's operations from the moment it is made,
// before its native window: nothing reaches a window without them.
TEST(ProgramWiring, AWindowModelHasTheProgramsOperationsFromTheStart) {
    initPackage();
    Program program;
    program.wire("");
    const std::shared_ptr<App> w = program.tolva().newWindow();
    ASSERT_TRUE(w->ops);
    const WindowOps& o = *w->ops;
    const bool groups[] = {!!o.shell, !!o.settings, !!o.files,   !!o.text,     !!o.pickers,
                           !!o.find,  !!o.sideBar,  !!o.project, !!o.terminal, !!o.previews,
                           !!o.git,   !!o.gitRows,  !!o.gitViews};
    for (size_t i = 0; i < std::size(groups); ++i)
        EXPECT_TRUE(groups[i]) << "group " << i;
    EXPECT_NE(dynamic_cast<ProgramGitHost*>(o.git.get()), nullptr);
    EXPECT_EQ(o.git->app(), w);
}

}  // namespace
}  // namespace tolva::app
