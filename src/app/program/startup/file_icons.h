#pragma once

#include "app/ui/fileicons/row_icon.h"
#include "app/ui/sidebar/side_bar.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/images.h"
#include "app/ui/window/window_view.h"

namespace tolva::app {

// Draws the icons `file_icons` picks in the window's side bar tree and tabs.
void wireFileIcons(window::WindowView& view, window::IconCache& icons, fileicons::IconFonts& fonts,
                   sidebar::SideBarSlots& seams, window::BarsSlots& bars);

}  // namespace tolva::app
