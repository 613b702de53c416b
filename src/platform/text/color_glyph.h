#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/text/text_system.h"

struct FT_FaceRec_;

namespace tolva::platform::text::detail {

// The colour image of a glyph at `pixels` per em, for faces with colour glyphs
// (bitmap strikes scaled to the size, or colour layers); none when the glyph has
// no colour image. Leaves the face's size set to whatever it used.
std::optional<GlyphBitmap> rasterizeColor(FT_FaceRec_* face, uint32_t glyph, float pixels);

// Premultiplied BGRA rows (`pitch` bytes apart) resampled by area to a premultiplied
// RGBA image of `width` × `height`.
std::vector<uint8_t> resampleBgra(std::span<const uint8_t> bgra, int sourceWidth, int sourceHeight,
                                  int pitch, int width, int height);

}  // namespace tolva::platform::text::detail
