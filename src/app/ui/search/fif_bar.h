#pragma once

#include "app/model/theme/scheme.h"
#include "app/services/search/search.h"
#include "platform/ui/window.h"

namespace tolva::app::search {

// The find-in-files bar across the window above the status bar, while it
// is open: the toggles, Find, Where and Replace fields with their buttons
// and the replace search's status; none while it is closed.
platform::ui::El findInFilesBar(platform::ui::Context& c, Search& s, const theme::Scheme& scheme);

}  // namespace tolva::app::search
