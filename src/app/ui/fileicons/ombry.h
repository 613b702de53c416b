#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/ui/fileicons/row_icon.h"

// The two-tone icon set: drawings picked by exact file name or by ending.
namespace tolva::app::fileicons {

// A name's drawing and colours ("#rrggbb"; empty for none). `bg` colours
// recolour the drawing's back layer; an opacity strictly between 0 and 1
// scales the colour's alpha.
struct OmbryIconRow {
    std::string_view svg;
    std::string_view dark;
    std::string_view light;
    std::string_view bgDark;
    std::string_view bgLight;
    double opacity = 0;
};

const std::unordered_map<std::string_view, OmbryIconRow>& ombryIconRows();
// Lower-case file names and endings (without the first dot) to icon names.
const std::unordered_map<std::string_view, std::string_view>& ombryIconNames();
const std::unordered_map<std::string_view, std::string_view>& ombryIconExtensions();

// The icon name of a path: its name (lower-cased), then its endings longest
// first; "file-duo" when nothing matches.
std::string matchOmbryIcon(std::string_view path);

RowIcon ombryFileIcon(std::string_view path, bool dark);
// The icon of a row's name (a key of ombryIconRows()); the generic file for another.
RowIcon ombryIconNamed(std::string_view name, bool dark);
RowIcon ombryFolderIcon(bool open, ui::Color accent);

// A name's drawing (the generic file for a name without one), with the fill
// of its "bg" layer (empty: its own). The text is the program's constant
// data; the icon cache parses it once.
struct OmbrySvg {
    std::string_view text;
    std::optional<ui::Color> background;
};
OmbrySvg ombrySvg(std::string_view name, std::string_view background);

}  // namespace tolva::app::fileicons
