#pragma once

#include <span>
#include <string_view>

// The ordered rules that give a file its glyph icon and colour names.
namespace tolva::app::fileicons {

// One rule: a pattern (RE2 syntax, matched anywhere unless it anchors itself)
// over the file name, or over the whole path when `matchPath`.
struct FileIconRule {
    std::string_view icon;   // a key of iconGlyphs()
    std::string_view dark;   // colour name for dark schemes; may be empty
    std::string_view light;  // colour name for light schemes; may be empty
    std::string_view pattern;
    double priority = 0;
    bool matchPath = false;
};

// The rules by descending priority; of the rules that match, the first
// wins, path rules before name rules.
std::span<const FileIconRule> iconRules();

}  // namespace tolva::app::fileicons
