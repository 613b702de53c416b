#pragma once

#include <string>

#include "app/model/workspace/window.h"
#include "app/services/git/picker.h"
#include "platform/shell/file_dialogs.h"

// The pickers and prompts other parts describe in their own records, opened
// in the quick panel.
namespace tolva::app::panel {

// Opens a git picker or prompt: its rows, list, caption and submit copied
// into a new panel.
void openGitPanel(App& a, git::Panel from);

// The open and save dialogs' stand-in without zenity: a prompt under `title`
// holding `suggested`; an answer not starting with "/" or "~/" is taken
// relative to `folder`. Enter with a path answers it; an empty answer,
// Escape or a press outside answers no paths.
void askPath(App& a, std::string title, std::string suggested, std::string folder,
             platform::shell::Picked then);

}  // namespace tolva::app::panel
