#pragma once

#include "platform/ui/widgets/menu.h"

// Which element a context menu shared by many (every tab of a bar, every row
// of the tree) was opened for, so that element can show it while the menu is
// open. UI thread.
namespace tolva::app {

// Opens the menu keyed `menu` at `at` for the element keyed `target`.
void openMenuFor(platform::ui::Context& c, platform::ui::Key menu, platform::ui::Key target,
                 platform::ui::Point at, platform::ui::widgets::MenuBuilder build);

// Whether the menu keyed `menu` is open, opened for `target`. Asked in every
// frame by the elements it may be for.
bool menuOpenFor(platform::ui::Context& c, platform::ui::Key menu, platform::ui::Key target);

}  // namespace tolva::app
