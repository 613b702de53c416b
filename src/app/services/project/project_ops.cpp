/*
 * Passes a window's project commands on to the project functions. Each call locks the weak window
 * pointer again, which keeps the window alive until the call returns and makes the command do
 * nothing once it has gone.
 */
#include "app/services/project/project_ops.h"

#include "app/services/project/file_actions.h"
#include "app/services/project/folders.h"
#include "app/services/project/project_slots.h"
#include "app/services/project/window_project.h"

namespace tolva::app::project {

std::vector<std::string> ProjectCommands::folders() const {
    auto a = window_.lock();
    auto host = a ? hostOf(*a) : nullptr;
    // The list is returned by value, so it stays valid after `host` is released.
    return host ? host->project().folders : std::vector<std::string>{};
}

void ProjectCommands::refreshProjectFolders() {
    auto a = window_.lock();
    if (auto host = a ? hostOf(*a) : nullptr) refreshFolders(host);
}

void ProjectCommands::promptOpenProject() {
    // The `project::` is needed: the bare name would find this member function first.
    if (auto a = window_.lock()) project::promptOpenProject(*a);
}

void ProjectCommands::promptSaveProject() {
    if (auto a = window_.lock()) project::promptSaveProject(*a);
}

void ProjectCommands::closeProject() {
    if (auto a = window_.lock()) project::closeProject(*a);
}

void ProjectCommands::promptRename(const std::string& path) {
    if (auto a = window_.lock()) project::promptRename(*a, path);
}

void ProjectCommands::trash(const std::string& path, bool isFolder) {
    if (auto a = window_.lock()) project::trash(*a, path, isFolder);
}

void ProjectCommands::startCreate(const std::string& folder, bool isFolder) {
    if (auto a = window_.lock()) project::startCreate(*a, folder, isFolder);
}

}  // namespace tolva::app::project
