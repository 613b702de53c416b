#pragma once

#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/ui/color.h"

// The glyph set's data: a glyph per icon name and a pair of colours per
// colour name.
namespace tolva::app::fileicons {

// One character of an embedded icon font, and its size in a 16-unit box.
struct FileIconGlyph {
    std::string_view font;  // the font's name: "fontawesome" or "mdi"
    std::string_view ch;    // UTF-8, one private-use code point
    double size = 16;
};

// The name of the icon given when no rule matches.
inline constexpr std::string_view kDefaultIcon = "text";

const std::unordered_map<std::string_view, FileIconGlyph>& iconGlyphs();

// A colour name's colours for dark and for light schemes ("#rrggbb").
struct IconColorPair {
    std::string_view dark;
    std::string_view light;
};
const std::unordered_map<std::string_view, IconColorPair>& iconColors();

}  // namespace tolva::app::fileicons
