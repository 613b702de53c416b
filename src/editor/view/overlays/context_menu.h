#pragma once

#include "editor/editor.h"
#include "platform/ui/widgets/menu.h"

namespace tolva::editor {

// Fills the editor's context menu: the clipboard entries, select all, toggle
// comment, the selection, transform and folding submenus, then the host's
// entries after a separator. The toolkit runs it once to show the menu and
// again on a pick, when the picked entry runs its command through `run`.
void menu(Editor& e, platform::ui::widgets::Menu& m);

}  // namespace tolva::editor
