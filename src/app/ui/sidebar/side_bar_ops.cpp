/*
 * Forwards the operation to the free showPanel for as long as the window lives.
 */
#include "app/ui/sidebar/side_bar_ops.h"

#include "app/ui/sidebar/side_bar.h"

namespace tolva::app::sidebar {

void SideBarPanels::showPanel(SidePanel panel) {
    if (auto a = window_.lock()) sidebar::showPanel(*a, panel);
}

}  // namespace tolva::app::sidebar
