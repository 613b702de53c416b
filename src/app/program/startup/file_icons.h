#pragma once

#include "app/ui/fileicons/index.h"
#include "app/ui/fileicons/row_icon.h"
#include "app/ui/sidebar/side_bar.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/images.h"
#include "app/ui/window/window_view.h"

namespace tolva::app {

// The program's pieces every window's icons draw with.
struct FileIconParts {
    window::IconCache& icons;
    fileicons::IconFonts& fonts;
    fileicons::IconMatches& matches;
};

// Draws the icons `file_icons` picks in the window's side bar tree and tabs.
void wireFileIcons(window::WindowView& view, const FileIconParts& parts,
                   sidebar::SideBarSlots& slots, window::BarsSlots& bars);

}  // namespace tolva::app
