#pragma once

#include "app/model/theme/scheme.h"
#include "app/services/search/search.h"
#include "editor/view/overlays/find_bar.h"
#include "platform/ui/window.h"

namespace tolva::app::search {

// Every editor's find bar, the window's own (`RenderFindBar`): the active
// bar first exchanges state with the window's find, then `el` becomes a band
// along the bottom of the editor with the option toggles, the query and its
// status, the find buttons and close, and the replace row under them.
void findBar(platform::ui::Context& c, platform::ui::El el, editor::FindBar& bar, Doc& d, Search& s,
             const theme::Scheme& scheme);

}  // namespace tolva::app::search
