#pragma once

#include "app/model/workspace/window.h"
#include "platform/ui/window.h"

// The quick panel's overlay: 40 px below the window's top, centred, at most
// 600 px wide; a prompt's caption, the input bound to the query, and for a
// picker up to 440 px of rows or "No matches". Up and Down move the
// selection ahead of the focused input; Escape and a press outside dismiss.
namespace tolva::app::panel {

// Builds the open panel of `a` into the frame, listing a picker first;
// nothing while it has none. Colours come from the window's scheme
// (`WindowPanel::scheme`), sizes from the frame's interface theme.
void panelView(platform::ui::Context& c, App& a);

}  // namespace tolva::app::panel
