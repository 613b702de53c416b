#pragma once

#include "app/ui/git_views/changes_panel.h"
#include "app/ui/git_views/commit_box.h"
#include "app/ui/git_views/staging.h"

namespace tolva::app::git {

// Fills the action slots the Changes tab leaves in `env`: Space
// (`stageChosen`), the rows' stage boxes, their context menu (`changeMenu`)
// and the commit box below the list. `env` is the window's, outliving the
// frames.
void fillChangesSlots(ChangesEnv& env, const GitPanel& p, MessageEditor messageEditor);

}  // namespace tolva::app::git
