#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/services/git/marks.h"
#include "app/ui/sidebar/side_bar.h"
#include "app/ui/window/window_view.h"

// A window's tree marks: read in the background while the files panel shows,
// answered to the tree rows, tinted by the window's scheme.
namespace tolva::app::git {

// Makes the marks of `a`, the window's part, and fills the side bar's
// `mark`, `tint` and `markFolders` slots with them.
void installMarks(const std::shared_ptr<App>& a, window::WindowView& view,
                  sidebar::SideBarSlots& slots);

// Asks for a new read of the marks of the project folders of `a`: none while
// the files panel is hidden (the folders are forgotten, the marks kept), one
// at a time, and requests during a read make one more read after it. UI
// thread; nothing for a window without marks.
void readMarks(App& a);

// The marks of `a` (its part), or none.
std::shared_ptr<GitMarks> marksOf(const App& a);

}  // namespace tolva::app::git
