#pragma once

#include "app/ui/git_views/changes_panel.h"
#include "app/ui/git_views/commit_box.h"
#include "app/ui/git_views/staging.h"

namespace tolva::app::git {

// Fills the action slots the Changes tab leaves in `env`: Space
// (`stageChosen`), the rows' stage boxes, their context menu (`changeMenu`,
// opened at the pointer) and the commit box below the list, which also
// builds that menu while it is open. `c` is the window's context and `env`
// the window's, both outliving the frames.
void fillChangesSlots(ChangesEnv& env, platform::ui::Context& c, const GitPanel& p,
                      MessageEditor messageEditor);

}  // namespace tolva::app::git
