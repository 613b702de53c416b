#pragma once
#include "app/model/workspace/window.h"

// The switch-project panel: the recent folders and project files in the
// window's quick panel. UI thread.
namespace tolva::app::panel {

// Lists the recent folders and project files ranked by name against the
// query, each under its path; choosing one switches the window to it
// (`switchProject`). Replaces an open panel; no placeholder, no cancel.
void showWorkspaces(App& a);

}  // namespace tolva::app::panel
