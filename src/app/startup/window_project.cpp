/*
 * Gives a project access to the window it belongs to: its settings, side bar, git marks and recent
 * folders. The window is held weakly, so these methods lock it first and do nothing, or return an
 * empty value, once it has gone. The folder picker is different: it returns a function that does
 * not touch the window.
 */
#include "app/startup/window_project.h"

#include <cstdlib>

#include "app/git/marks_window.h"
#include "app/panel/panel.h"
#include "app/recent/recent.h"
#include "app/startup/program_window.h"
#include "app/workspace/workspace.h"
#include "platform/process/process.h"
#include "platform/shell/file_dialogs.h"

namespace tolva::app {

namespace shell = platform::shell;

platform::shell::Poster WindowProject::poster() const {
    auto a = window_.lock();
    ProgramWindow* pw = a ? programWindow(*a) : nullptr;
    return pw && pw->native ? shell::Poster(*pw->native) : shell::Poster();
}

project::ExcludeSettings WindowProject::excludeSettings() const {
    auto a = window_.lock();
    if (!a || !a->set) return {};
    return {a->set->FolderExcludePatterns, a->set->FileExcludePatterns};
}

void WindowProject::showFilesWhenNoSide() {
    // A side bar already showing another panel is left as it is.
    if (auto a = window_.lock(); a && a->side == SidePanel::none) a->side = SidePanel::files;
}

void WindowProject::markQuickPanelStale() {
    if (auto a = window_.lock()) panel::markStale(*a);
}

void WindowProject::readMarks() {
    if (auto a = window_.lock()) git::readMarks(*a);
}

void WindowProject::addRecentFolders(const std::vector<std::string>& folders) {
    auto a = window_.lock();
    // Two weak links are followed, the window and then its `l`; if either has gone, nothing is
    // recorded.
    if (auto t = a ? a->l.lock() : nullptr) addRecent(*t, {}, folders);
}

// PATH is copied now, a missing one as an empty string, so the returned function does not depend
// on this object. It looks for zenity at each call and reports a missing program as an error.
project::FolderPicker WindowProject::folderPicker() const {
    const char* path = std::getenv("PATH");
    return [searchPath = std::string(path ? path : "")]() -> Result<std::vector<std::string>> {
        const std::string program = shell::findProgram("zenity", searchPath);
        if (program.empty()) return fail("no file dialog program (zenity) is installed");
        shell::PickOptions options;
        options.several = true;
        options.folders = true;
        std::vector<std::string> argv{program};
        for (auto& arg : shell::zenityOpenArgs(options, ""))
            argv.push_back(std::move(arg));
        return shell::zenityAnswer(platform::process::run({.argv = std::move(argv)}));
    };
}

}  // namespace tolva::app
