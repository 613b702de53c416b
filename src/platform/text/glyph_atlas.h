#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/text/text_system.h"

namespace tolva::platform::text {

// Where a glyph's image sits in the atlas (the colour page with `color`, else the
// coverage page), and where it goes relative to the pen position on the baseline
// (device pixels; `top` upwards). A glyph without ink (a space) has width 0.
struct AtlasGlyph {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    bool color = false;
};

// A device x split into a whole pixel and the subpixel step of a glyph key.
struct SubpixelPosition {
    int whole = 0;
    uint8_t step = 0;
};
SubpixelPosition splitSubpixel(float deviceX);

// Rows of the atlas changed since the last upload, [from, to).
struct DirtyRows {
    int from = 0;
    int to = 0;
    bool empty() const { return from >= to; }
};

// Glyph images of one pixel size (1 byte of coverage or 4 of premultiplied RGBA)
// packed on shelves into one texture that grows by doubling up to its largest size.
class AtlasPage {
public:
    AtlasPage(int bytesPerPixel, int initialSize, int maxSize);

    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    std::span<const uint8_t> pixels() const { return pixels_; }
    // Bumped when the page changes size; the renderer then uploads it whole.
    uint64_t sizeVersion() const { return sizeVersion_; }
    DirtyRows dirty() const { return dirty_; }
    void markUploaded() { dirty_ = {}; }

    // Whether an image of this size could ever fit.
    bool canHold(int w, int h) const;
    // Packs and copies the image in, growing as needed; none when the page is full.
    std::optional<AtlasGlyph> insert(const GlyphBitmap& bitmap);
    void clear();

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };

    std::optional<AtlasGlyph> tryPack(int w, int h);
    bool grow();
    void markDirty(int from, int to);

    int bytesPerPixel_;
    int width_;
    int height_;
    int maxSize_;
    std::vector<uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    uint64_t sizeVersion_ = 0;
    DirtyRows dirty_;
};

// Glyph images packed into a one-channel coverage page and an RGBA page for colour
// glyphs. When a page is full at its largest size both start again empty (the epoch
// moves, and the places of earlier glyphs are void). Used from one thread, the
// renderer's.
class GlyphAtlas {
public:
    explicit GlyphAtlas(TextSystem& system, int initialSize = 256, int maxSize = 4096);

    // The glyph's place, rasterising and packing it on first use; none when the text
    // system has no image for it.
    std::optional<AtlasGlyph> find(const GlyphKey& key);

    const AtlasPage& coverage() const { return coverage_; }
    const AtlasPage& color() const { return color_; }
    AtlasPage& coverage() { return coverage_; }
    AtlasPage& color() { return color_; }
    uint64_t epoch() const { return epoch_; }
    size_t glyphCount() const { return places_.size(); }
    // Calls of `find` so far (what drawing only the visible glyphs saves).
    uint64_t lookups() const { return lookups_; }

private:
    struct KeyHash {
        size_t operator()(const GlyphKey& k) const;
    };

    void clear();

    TextSystem& system_;
    AtlasPage coverage_;
    AtlasPage color_;
    std::unordered_map<GlyphKey, std::optional<AtlasGlyph>, KeyHash> places_;
    uint64_t epoch_ = 0;
    uint64_t lookups_ = 0;
};

}  // namespace tolva::platform::text
