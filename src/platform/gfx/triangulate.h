#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/geometry.h"

namespace tolva::platform::gfx {

// Corners of one triangle of a polygon, as indexes into its points.
using TriangleIndexes = std::array<std::uint32_t, 3>;

// Splits a simple polygon (either winding) into triangles by clipping ears.
// Polygons that are not simple, or longer than `kEarClippingLimit` points,
// are split as a fan from the first point instead. Degenerate corners give no
// triangle.
std::vector<TriangleIndexes> triangulate(std::span<const ui::Point> polygon);

inline constexpr std::size_t kEarClippingLimit = 256;

}  // namespace tolva::platform::gfx
