#pragma once

#include <memory>

#include "app/model/workspace/group.h"
#include "app/services/search/search.h"
#include "app/ui/window/window_view.h"

namespace tolva::app::search {

// The results tab's editor: read-only, its matches highlighted in the
// scheme's find colour at 30 %, Enter and a double click opening the hit of
// the caret's line. `focus` is the window's focus binding target.
platform::ui::El resultsView(platform::ui::Context& c, Group& g, const std::shared_ptr<Doc>& d,
                             Search& s, window::WindowView& view, window::FocusTarget& focus);

}  // namespace tolva::app::search
