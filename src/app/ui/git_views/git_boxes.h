#pragma once

#include "app/services/git/git_host.h"
#include "platform/ui/widgets/dialog.h"

// The message boxes of what the git client asks a window (`GitHost::confirm`
// and `GitHost::showFailure`).
namespace tolva::app::git {

// A warning with no title: the command's button first, the default and drawn
// destructive, then Cancel, the cancel button.
platform::ui::widgets::MessageBox confirmBox(Confirmation question);

// An error with one OK button, which Escape presses too.
platform::ui::widgets::MessageBox failureBox(Failure failure);

}  // namespace tolva::app::git
