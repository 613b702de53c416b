#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "platform/ui/display_list.h"

namespace tolva::platform::ui {

// Where two display lists draw differently, in device pixels: the union of
// the ink of the operations that differ between their common start and
// common end (an empty rect when they draw the same). None when a clip or
// layer differs or the scale does, which only a whole redraw can follow.
std::optional<Rect> damageBetween(const DisplayList& shown, const DisplayList& next);

// The same ink as at most `kDamageRects` rectangles that do not overlap
// (none when the lists draw the same): a typed character and the status
// bar's column are two small boxes, not the box around both.
inline constexpr std::size_t kDamageRects = 6;
std::optional<std::vector<Rect>> damageRectsBetween(const DisplayList& shown,
                                                    const DisplayList& next);

// Where an operation may leave ink, in device pixels: a box no pixel it
// draws lies outside (glyphs' reach past their layout included); none for
// clips and layers, which shape what follows instead of drawing.
std::optional<Rect> inkOf(const DisplayList& list, const DrawOp& op);

// The box around rectangles (an empty rect for none).
Rect boundsOf(std::span<const Rect> rects);

}  // namespace tolva::platform::ui
