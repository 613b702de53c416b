#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>

// The icons drawn as SVG text: the two-tone set and the glyph set's folders.
namespace tolva::app::fileicons {

// The two-tone drawing of that SVG name; none for a name not drawn.
std::optional<std::string_view> ombryDrawing(std::string_view name);
// Every two-tone drawing by name.
std::span<const std::pair<std::string_view, std::string_view>> ombryDrawings();

// Outline folders, closed and open.
std::string_view folderSvg();
std::string_view folderOpenSvg();

}  // namespace tolva::app::fileicons
