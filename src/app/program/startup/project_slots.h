#pragma once

#include "app/model/workspace/window.h"
#include "app/services/recent/recent.h"
#include "app/services/session/session.h"

// The project-file slots other parts left: session restore reads a window's
// project and loads a project file's keys; the workspace switcher names a
// window's project, reads a project file into the step that uses it and adds
// a folder. UI thread.
namespace tolva::app::project {

// Reads the project file at `path` into the step that opens it in a window,
// or the reason it cannot be read (the workspace switcher's `readProject`).
Result<std::function<void(App&)>> projectStep(const std::string& path);

// Sets those slots of `session` and `recent` to this folder's operations
// (through the window's `services().project.host`).
void fillProjectSlots(session::SessionSlots& session, RecentSlots& recent);

}  // namespace tolva::app::project
