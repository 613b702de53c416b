#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/model/workspace/window.h"
#include "app/services/project/project_file.h"
#include "base/error.h"
#include "platform/shell/file_dialogs.h"

// A window and its project file: opening one, saving the folders into one,
// closing it. UI thread; the dialogs answer later on it. A window without a
// project host (the window's `services().project.host`) has no project and nothing happens.
namespace tolva::app::project {

// Switches the window to the project of `path` with its folders and keys:
// the project is reset and tied to the file, the files panel shows when no
// panel did, the folders are indexed and the file goes first in the recent
// folders.
void useProject(App& a, const std::string& path, const std::vector<ProjectFolder>& folders,
                std::map<std::string, std::string> keys);

// Reads `path` and uses it; an error leaves the project as it was.
Result<void> openProject(App& a, const std::string& path);

// Writes the project to `path` safely (a new file renamed over the old, so
// a failed write leaves the old file whole); then the window is tied to it
// and it goes first in the recent folders. On failure the window stays tied
// to the file it had.
Result<void> saveProject(App& a, const std::string& path);

// Resets the project: folders, file, keys, expansion, index and listings go.
void closeProject(App& a);

// Asks for one project file and opens it; a failure is shown in "Unable to
// open the project" with the reader's text.
void promptOpenProject(App& a);

// Asks where to save (the project's file, else the first folder's own name
// inside it, else "untitled.rivoruv-project") and saves; a failure is shown
// in "Unable to save the project".
void promptSaveProject(App& a);

// The dialogs' options: one file, the "Rivoruv Project" filter.
platform::shell::PickOptions projectPickOptions();

// The path the save dialog proposes for `project`.
std::string proposedProjectPath(const Project& project);

}  // namespace tolva::app::project
