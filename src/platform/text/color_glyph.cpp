/*
 * Turns a colour glyph of a FreeType face into an RGBA image at the wanted size. rasterizeColor
 * sets the face's size, directly or through the strike that strikeFor picks, loads the glyph and
 * hands its BGRA rows to resampleBgra, which scales and reorders them in one pass. The glyph slot
 * belongs to the face and is overwritten by its next load, so the pixels are copied out before
 * returning. A FreeType error gives nullopt.
 */
#include "platform/text/color_glyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tolva::platform::text::detail {
namespace {

// The strike to scale from: the smallest at least as large as the size (a
// downscale keeps detail), else the largest.
int strikeFor(FT_Face face, float pixels) {
    // Stays -1 for a face without strikes, which rasterizeColor answers with nullopt.
    int best = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        float ppem = float(face->available_sizes[i].y_ppem) / 64;
        if (best < 0) {
            best = i;
            continue;
        }
        float bestPpem = float(face->available_sizes[best].y_ppem) / 64;
        bool fits = ppem >= pixels, bestFits = bestPpem >= pixels;
        // With strikes of 20, 32 and 64, a size of 24 moves from 20 to 32 and stays there; a size
        // of 100 ends at 64.
        if ((fits && (!bestFits || ppem < bestPpem)) || (!fits && !bestFits && ppem > bestPpem))
            best = i;
    }
    return best;
}

}  // namespace

std::vector<uint8_t> resampleBgra(std::span<const uint8_t> bgra, int sourceWidth, int sourceHeight,
                                  int pitch, int width, int height) {
    std::vector<uint8_t> out(std::size_t(width) * std::size_t(height) * 4, 0);
    // The last row needs its pixels but not its padding: 2x2 pixels at a pitch of 12 take 12 + 8 =
    // 20 bytes. A source that fails here leaves the zeroed image.
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0 ||
        pitch < sourceWidth * 4 ||
        bgra.size() <
            std::size_t(pitch) * std::size_t(sourceHeight - 1) + std::size_t(sourceWidth) * 4)
        return out;
    float sx = float(sourceWidth) / float(width), sy = float(sourceHeight) / float(height);
    for (int y = 0; y < height; ++y) {
        float y0 = float(y) * sy, y1 = float(y + 1) * sy;
        int rowFrom = int(y0), rowTo = std::min(sourceHeight, int(std::ceil(y1)));
        for (int x = 0; x < width; ++x) {
            float x0 = float(x) * sx, x1 = float(x + 1) * sx;
            // From 3 columns to 2, sx is 1.5: the first output pixel spans 0 to 1.5 and takes
            // column 0 with weight 1 and column 1 with weight 0.5. The min keeps a rounded-up edge
            // inside the source.
            int colFrom = int(x0), colTo = std::min(sourceWidth, int(std::ceil(x1)));
            float sum[4] = {}, area = 0;
            for (int r = rowFrom; r < rowTo; ++r) {
                float wy = std::min(y1, float(r + 1)) - std::max(y0, float(r));
                const uint8_t* row = bgra.data() + std::size_t(r) * std::size_t(pitch);
                for (int c = colFrom; c < colTo; ++c) {
                    float w = wy * (std::min(x1, float(c + 1)) - std::max(x0, float(c)));
                    const uint8_t* p = row + std::size_t(c) * 4;
                    // BGRA in, RGBA out.
                    sum[0] += w * p[2];
                    sum[1] += w * p[1];
                    sum[2] += w * p[0];
                    sum[3] += w * p[3];
                    area += w;
                }
            }
            uint8_t* d = &out[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            // Dividing by the weight gathered, not by sx * sy, keeps the mean right where the edge
            // was clipped.
            for (int i = 0; i < 4; ++i)
                d[i] = area > 0 ? uint8_t(std::clamp(std::lround(sum[i] / area), 0L, 255L)) : 0;
        }
    }
    return out;
}

std::optional<GlyphBitmap> rasterizeColor(FT_FaceRec_* face, uint32_t glyph, float pixels) {
    if (!FT_HAS_COLOR(face) || pixels <= 0) return std::nullopt;
    // Colour layers are drawn at the size; bitmap strikes only at their own.
    float scale = 1;
    if (FT_IS_SCALABLE(face)) {
        // The size is in 26.6 fixed point, and at 72 dpi a point is a pixel: 16 pixels become
        // 1024.
        if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(pixels * 64)), 72, 72) != 0)
            return std::nullopt;
    } else {
        int strike = strikeFor(face, pixels);
        if (strike < 0 || FT_Select_Size(face, strike) != 0) return std::nullopt;
        float ppem = float(face->available_sizes[strike].y_ppem) / 64;
        if (ppem <= 0) return std::nullopt;
        // A 64-pixel strike used at 16 gives 0.25, so a bitmap 68 wide comes out 17 wide; the
        // bearings shrink by the same factor.
        scale = pixels / ppem;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0) return std::nullopt;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return std::nullopt;
    const FT_Bitmap& bm = slot->bitmap;
    // A face with colour can still hold plain glyphs, which render to grey and are turned away
    // here. The pitch must be positive because resampleBgra steps forward from the first row.
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.buffer == nullptr || bm.pitch <= 0)
        return std::nullopt;
    int sw = int(bm.width), sh = int(bm.rows);
    GlyphBitmap out;
    out.color = true;
    if (sw == 0 || sh == 0) return out;
    out.width = std::max(1, int(std::lround(float(sw) * scale)));
    out.height = std::max(1, int(std::lround(float(sh) * scale)));
    out.left = int(std::lround(float(slot->bitmap_left) * scale));
    out.top = int(std::lround(float(slot->bitmap_top) * scale));
    std::span<const uint8_t> source(bm.buffer, std::size_t(bm.pitch) * std::size_t(sh));
    out.pixels = resampleBgra(source, sw, sh, bm.pitch, out.width, out.height);
    return out;
}

}  // namespace tolva::platform::text::detail
