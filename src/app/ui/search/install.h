#pragma once

#include <memory>

#include "app/model/workspace/window.h"
#include "app/services/search/search.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::search {

// Gives the window `view` of `a` its find, the window's part: fills the
// window's findInFilesBar, resultsView and findBar slots (pass
// `view.core().slots`) and shows the replace confirmation in the view's
// message boxes. The window's
// operations forward their find group to the returned search: showFind,
// showFindInFiles (with an empty text), stepResult, findStep and
// setFindQuery (its `find.query`).
std::shared_ptr<Search> installSearch(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                                      window::WindowView& view);

// Points the slots that reach a window's find at it: closing the results tab
// stops its find; "Find in Folder…" opens the bar on the folder. Start-up
// binds them once for every window.
void wireSearch(Services& services);

}  // namespace tolva::app::search
