/*
 * Connects a window's project to a file on disk: reads one into the window, writes the window's
 * state out, or resets it. The state lives in the `Project` of the window's host, and each entry
 * point looks the host up first. The two prompts wrap opening and saving in a file dialog and show
 * failures in an error box. Their callbacks hold the window weakly, since it may be gone when the
 * answer arrives.
 */
#include "app/services/project/window_project.h"

#include "app/messages.h"
#include "app/model/workspace/document.h"
#include "app/services/project/project_slots.h"
#include "app/services/slots/services.h"
#include "platform/sys/files.h"

namespace tolva::app::project {

namespace sys = platform::sys;

void useProject(App& a, const std::string& path, const std::vector<ProjectFolder>& folders,
                std::map<std::string, std::string> keys) {
    auto host = hostOf(a);
    if (!host) return;
    Project& project = host->project();
    // The reset drops the old path and folders, so it has to come before the new ones are stored.
    project.reset();
    project.path = path;
    project.jump = true;
    project.loadProjectFields(path, folders, std::move(keys));
    host->showFilesWhenNoSide();
    indexFolders(host);
    host->addRecentFolders({path});
}

Result<void> openProject(App& a, const std::string& path) {
    ProjectRead read = readProject(path);
    // Returning before `useProject` is what keeps the old project intact when the file cannot be
    // read.
    if (read.error) return std::unexpected(*read.error);
    useProject(a, path, read.folders, std::move(read.keys));
    return {};
}

Result<void> saveProject(App& a, const std::string& path) {
    auto host = hostOf(a);
    // Saving without a host is an error, whereas opening without one changes nothing and still
    // reports success.
    if (!host) return fail("the window has no project");
    Project& project = host->project();
    const auto& write = a.services().project.writeFile;
    // The text is built for the target path because folders are written relative to it. The
    // project takes the new path only after the write has succeeded.
    if (auto wrote = write(path, projectFileText(project, path)); !wrote) return wrote;
    project.path = path;
    host->addRecentFolders({path});
    return {};
}

void closeProject(App& a) {
    if (auto host = hostOf(a)) host->project().reset();
}

platform::shell::PickOptions projectPickOptions() {
    platform::shell::PickOptions options;
    options.filters.push_back({FilterProject(), {"*" + std::string(kProjectExtension)}});
    return options;
}

std::string proposedProjectPath(const Project& project) {
    if (!project.path.empty()) return project.path;
    if (project.folders.empty()) return "untitled" + std::string(kProjectExtension);
    const std::string& first = project.folders.front();
    // For a first folder "/w/app" this proposes "/w/app/app.rivoruv-project".
    return joinPath(first, std::string(sys::baseName(first)) + std::string(kProjectExtension));
}

void promptOpenProject(App& a) {
    const auto& pick = a.services().project.pickOpen;
    if (!pick) return;
    pick(a, projectPickOptions(), [weak = a.weak_from_this()](auto chosen) {
        auto a = weak.lock();
        if (!a || !chosen || chosen->empty()) return;
        if (auto opened = openProject(*a, chosen->front()); !opened)
            showError(*a, DialogUnableToOpenProject(), opened.error().message);
    });
}

void promptSaveProject(App& a) {
    const auto& pick = a.services().project.pickSave;
    auto host = hostOf(a);
    if (!pick || !host) return;
    pick(a, proposedProjectPath(host->project()), projectPickOptions(),
         [weak = a.weak_from_this()](auto chosen) {
             auto a = weak.lock();
             if (!a || !chosen || chosen->empty() || chosen->front().empty()) return;
             if (auto saved = saveProject(*a, chosen->front()); !saved)
                 showError(*a, DialogUnableToSaveProject(), saved.error().message);
         });
}

}  // namespace tolva::app::project
