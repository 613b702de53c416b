/*
 * Serves the project operations of one window through a weak reference, which each operation locks
 * anew, so the project record never keeps a closed window alive. Once the window has gone, the
 * queries return empty values and the actions do nothing, while the folder picker still calls back
 * with a failure.
 */
#include "app/program/startup/window_project.h"

#include <fmt/format.h>

#include <filesystem>

#include "app/messages.h"
#include "app/program/startup/program_window.h"
#include "app/services/project/project_slots.h"
#include "app/services/recent/recent.h"
#include "app/services/slots/services.h"
#include "app/ui/git_views/marks_window.h"
#include "app/ui/panel/panel.h"
#include "platform/shell/file_dialogs.h"
#include "platform/sys/files.h"

namespace tolva::app {

namespace shell = platform::shell;

platform::shell::Poster WindowProject::poster() const {
    auto a = window_.lock();
    ProgramWindow* pw = a ? programWindow(*a) : nullptr;
    // Both the program's window and its native window have to exist; otherwise the caller gets a
    // default-made poster.
    return pw && pw->native ? shell::Poster(*pw->native) : shell::Poster();
}

project::ExcludeSettings WindowProject::excludeSettings() const {
    auto a = window_.lock();
    if (!a || !a->set) return {};
    return {a->set->FolderExcludePatterns, a->set->FileExcludePatterns};
}

void WindowProject::showFilesWhenNoSide() {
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
    if (auto t = a ? a->tolva.lock() : nullptr) addRecent(*t, {}, folders);
}

void WindowProject::pickFolders(shell::Picked then) {
    auto a = window_.lock();
    if (!a || !a->services().project.pickOpen) return then(fail("the window has closed"));
    const auto& pick = a->services().project.pickOpen;
    shell::PickOptions options;
    options.several = true;
    options.folders = true;
    pick(*a, options,
         [weak = std::weak_ptr(a), then = std::move(then)](Result<std::vector<std::string>> got) {
             // The window can close while the dialog is open, so the callback holds it weakly and
             // looks again.
             auto a = weak.lock();
             if (!a || !got) return then(std::move(got));
             // A typed path need not be a folder, as the dialog's answers are.
             std::erase_if(*got, [&](const std::string& path) {
                 std::error_code ec;
                 // With the error_code overload a path that cannot be examined gives false instead
                 // of throwing, and is then dropped like a plain file.
                 if (std::filesystem::is_directory(path, ec)) return false;
                 project::showError(*a, DialogUnableToOpen(platform::sys::baseName(path)),
                                    fmt::format("{} is not a folder", path));
                 return true;
             });
             then(std::move(got));
         });
}

}  // namespace tolva::app
