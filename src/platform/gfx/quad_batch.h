#pragma once

#include <cstdint>
#include <vector>

#include "platform/text/glyph_atlas.h"
#include "platform/ui/display_list.h"

namespace tolva::platform::gfx {

enum class QuadKind : std::uint8_t { Shape = 0, Glyph = 1, Image = 2 };

// One corner of a quad. Shapes carry their rounded box (centre-relative
// position, half size, radii, border widths and colours) for the fragment
// shader's distance field; glyphs carry atlas texel coordinates, images
// coordinates in [0, 1].
struct QuadVertex {
    float x = 0, y = 0;
    float localX = 0, localY = 0;
    float halfW = 0, halfH = 0;
    float u = 0, v = 0;
    float radii[4] = {};   // top left, top right, bottom right, bottom left
    float widths[4] = {};  // top, right, bottom, left
    std::uint8_t fill[4] = {};
    std::uint8_t sides[4][4] = {};  // top, right, bottom, left
    float kind = 0;
};

// Window pixels, origin at the top left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// A run of vertices drawn in one call: one scissor, at most one image.
struct QuadBatch {
    std::size_t first = 0;
    std::size_t count = 0;
    std::uint64_t image = 0;  // 0: the batch samples no image
    PixelRect scissor;
};

struct QuadFrame {
    std::vector<QuadVertex> vertices;
    std::vector<QuadBatch> batches;
};

// Turns a display list into as few batches of plain triangles as its clips
// and images allow. Glyphs are placed in the atlas as they are met.
// Shadows, paths and layers are not drawn yet.
void buildQuads(const ui::DisplayList& list, int width, int height, text::GlyphAtlas& atlas,
                QuadFrame& out);

}  // namespace tolva::platform::gfx
