#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/text/glyph_atlas.h"
#include "platform/ui/display_list.h"

namespace tolva::platform::gfx {

enum class QuadKind : std::uint8_t {
    Shape = 0,       // rounded box fill and border
    Glyph = 1,       // atlas coverage in a colour
    Image = 2,       // an image texture in a rounded box
    Shadow = 3,      // a blurred rounded box
    Gradient = 4,    // a triangle piece shaded by up to four colour stops
    Layer = 5,       // a finished layer composed into the one below
    ColorGlyph = 6,  // a colour atlas image at the run colour's alpha
};

// One corner of a triangle. Shapes carry their rounded box (centre-relative
// position, half size, radii, border widths and colours) for the fragment
// shader's distance field; glyphs carry texel coordinates in their atlas page, images
// coordinates in [0, 1]. Shadows keep their blur's deviation in widths[0].
// Gradient pieces keep stop colours in `sides`, stop positions in `widths`,
// the range of the gradient they draw in halfW to halfH, the distances to the
// triangle's outer edges in `edges` (0 … 2) and the gradient position in
// edges[3]. Layers (read where they are drawn, the window's size) keep their
// opacity, mask included, in edges[3].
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
    float edges[4] = {};
};

// Window pixels, origin at the top left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// A rounded clip the fragment shader applies (window pixels).
struct RoundedClip {
    float x = 0, y = 0, w = 0, h = 0;
    float radii[4] = {};  // top left, top right, bottom right, bottom left
    bool operator==(const RoundedClip&) const = default;
};

// At most this many rounded clips cut one batch: the innermost ones.
inline constexpr std::size_t kMaxRoundedClips = 4;
// Layers nest this deep; a deeper one draws straight into its parent.
inline constexpr int kMaxLayerDepth = 8;

// The shaders a batch draws with. The software rasteriser pays for every
// branch of a shader on every fragment, so glyphs and plain fills, most of a
// frame, have small ones of their own; the general one draws everything.
enum class Pipeline : std::uint8_t {
    General,     // borders, shadows, images, gradients
    Fill,        // a rounded box filled with one colour
    Glyph,       // coverage glyphs
    ColorGlyph,  // colour glyphs
    Layer,       // a finished layer composed into the one below
    Flat,        // a square-cornered box on whole pixels: one colour, no edges
};
inline constexpr std::size_t kPipelineCount = 6;

enum class BatchStep : std::uint8_t {
    Draw,        // draw the batch's vertices into its target
    BeginLayer,  // clear the target layer within the scissor
    Compose,     // draw layer target + 1 into the target through the triangles
};

// One step of a frame: a run of indexes drawn in one call (one pipeline, one
// scissor, one set of rounded clips, at most one image) or the start of a
// layer. Target 0 is the framebuffer, n the layer texture of depth n.
struct QuadBatch {
    std::size_t first = 0;  // in QuadFrame::indexes
    std::size_t count = 0;
    std::uint64_t image = 0;  // 0: the batch samples no image
    PixelRect scissor;
    BatchStep step = BatchStep::Draw;
    Pipeline pipeline = Pipeline::General;
    // Pixels of its quads by the pipeline each would take alone: small runs
    // of glyphs and fills between other shapes join their batch instead of
    // splitting it.
    std::array<std::size_t, kPipelineCount> areas{};
    // Flat boxes alone, all of one opaque colour and cut by no rounded clip:
    // each replaces what is below, so the batch draws without blending.
    bool opaque = false;
    // Some of its pixels lie where its rounded clips cut; otherwise they are
    // left to the scissor alone.
    bool clipped = false;
    std::size_t uncutArea = 0;  // pixels of its quads no rounded clip cuts
    int target = 0;
    std::uint32_t clipStart = 0, clipCount = 0;  // in QuadFrame::clips
};

// Triangles as indexes into the vertices: a quad's four corners are shaded
// once for its two triangles.
struct QuadFrame {
    std::vector<QuadVertex> vertices;
    std::vector<std::uint32_t> indexes;
    std::vector<QuadBatch> batches;
    std::vector<RoundedClip> clips;
    int layerDepth = 0;  // deepest layer used
};

// Turns a display list into as few batches of plain triangles as its clips,
// layers and images allow. Glyphs are placed in the atlas as they are met.
// Given `limits` (a redraw of only those boxes), an operation whose ink
// reaches none of them is left out: a typed character's frame then shades and
// uploads the few quads it shows, not a screen full of text.
void buildQuads(const ui::DisplayList& list, int width, int height, text::GlyphAtlas& atlas,
                QuadFrame& out, std::span<const PixelRect> limits = {});

}  // namespace tolva::platform::gfx
