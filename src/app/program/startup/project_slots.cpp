/*
 * Fills the project slots of session restore and the workspace switcher with functions that look
 * up the window's project host at each call, so they can be set before a window has one. Without a
 * host the readers give null or empty values and no folder is added.
 */
#include "app/program/startup/project_slots.h"

#include "app/services/project/project_slots.h"
#include "app/services/project/window_project.h"

namespace tolva::app::project {

Result<std::function<void(App&)>> projectStep(const std::string& path) {
    ProjectRead read = readProject(path);
    if (read.error) return std::unexpected(*read.error);
    // The file is read once, before the step exists, so a bad file fails here; the step passes its
    // copy on unchanged and can run again.
    return [path, read = std::move(read)](App& a) { useProject(a, path, read.folders, read.keys); };
}

void fillProjectSlots(session::SessionSlots& session, RecentSlots& recent) {
    session.project = [](App& a) -> Project* {
        auto host = hostOf(a);
        return host ? &host->project() : nullptr;
    };
    session.loadProject = [](App& a, const std::string& path) -> Result<void> {
        auto host = hostOf(a);
        // With no host this counts as success and the file is not read.
        if (!host) return {};
        ProjectRead read = readProject(path);
        if (read.error) return std::unexpected(*read.error);
        host->project().loadProjectFields(path, read.folders, std::move(read.keys));
        return {};
    };
    recent.projectFile = [](const App& a) {
        auto host = hostOf(a);
        return host ? host->project().path : std::string();
    };
    recent.projectFolders = [](const App& a) {
        auto host = hostOf(a);
        return host ? host->project().folders : std::vector<std::string>();
    };
    recent.readProject = projectStep;
    recent.addFolder = [](App& a, const std::string& folder) {
        if (auto host = hostOf(a)) addFolder(host, folder);
    };
}

}  // namespace tolva::app::project
