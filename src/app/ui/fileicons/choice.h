#pragma once

#include <string_view>

#include "app/ui/fileicons/row_icon.h"

// The icons of a window: the set the setting `file_icons` names, for the
// window's scheme.
namespace tolva::app::fileicons {

struct IconChoice {
    std::string_view set;  // "ombry", else the glyph set
    bool dark = true;
    ui::Color accent;
    // The program's remembered rows of the glyph set; none matches afresh.
    IconMatches* matches = nullptr;
};

RowIcon fileIcon(std::string_view path, const IconChoice& choice, IconFonts* fonts);
RowIcon folderIcon(bool open, const IconChoice& choice);

}  // namespace tolva::app::fileicons
