#pragma once

#include <memory>

#include "app/services/search/search.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::search {

// Gives the window `view` of `a` its find: fills the hooks' findInFilesBar,
// resultsView and findBar slots (pass `view.core().hooks`), shows the replace
// confirmation in the view's message boxes, and points the process-wide
// hooks that reach a window's find at it (closing the results tab stops its
// find; "Find in Folder…" opens the bar on the folder). The window's
// operations forward their find group to the returned search: showFind,
// showFindInFiles (with an empty text), stepResult, findStep and
// setFindQuery (its `find.query`).
std::shared_ptr<Search> installSearch(window::WindowHooks& hooks, const std::shared_ptr<App>& a,
                                      window::WindowView& view);

}  // namespace tolva::app::search
