#pragma once

#include "platform/ui/color.h"
#include "platform/ui/element.h"

// The side bar's own 16 × 16 stroked drawings, scaled to `size` and drawn in
// `color`.
namespace tolva::app::sidebar {

// A small file tree: a root box with two branches to leaf boxes (the files
// panel toggle).
platform::ui::El fileTreeIcon(float size, platform::ui::Color color);
// Three circles joined by a line and a curve (the git panel toggle, the
// branch button).
platform::ui::El branchIcon(float size, platform::ui::Color color);
// A folder outline with a dot (the worktree button).
platform::ui::El worktreeIcon(float size, platform::ui::Color color);

}  // namespace tolva::app::sidebar
