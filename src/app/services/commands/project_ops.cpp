/*
 * Forwards project and item-menu requests to the `project::` function of the same name, passing
 * the window the set belongs to. That window is held weakly and locked for the length of each
 * call, so it stays alive while a request runs, and a request made after it has gone does nothing.
 */
#include "app/services/commands/window_ops.h"
#include "app/services/project/file_actions.h"
#include "app/services/project/window_project.h"

// The project-file and item-menu group of the window's operations, acting on
// the set's window.
namespace tolva::app {

void WindowOps::promptOpenProject() {
    if (auto a = window.lock()) project::promptOpenProject(*a);
}

void WindowOps::promptSaveProject() {
    if (auto a = window.lock()) project::promptSaveProject(*a);
}

void WindowOps::closeProject() {
    if (auto a = window.lock()) project::closeProject(*a);
}

void WindowOps::promptRename(const std::string& path) {
    if (auto a = window.lock()) project::promptRename(*a, path);
}

void WindowOps::trash(const std::string& path, bool isFolder) {
    if (auto a = window.lock()) project::trash(*a, path, isFolder);
}

void WindowOps::startCreate(const std::string& folder, bool isFolder) {
    if (auto a = window.lock()) project::startCreate(*a, folder, isFolder);
}

}  // namespace tolva::app
