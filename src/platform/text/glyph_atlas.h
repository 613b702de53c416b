#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/text/text_system.h"

namespace tolva::platform::text {

// Where a glyph's image sits in the atlas, and where it goes relative to the pen
// position on the baseline (device pixels; `top` upwards). A glyph without ink (a
// space) has width 0.
struct AtlasGlyph {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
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

// Glyph images packed into one growable one-channel texture. Grows by doubling up to
// its largest size; when that is full it starts again empty (the epoch moves, and the
// places of earlier glyphs are void). Used from one thread, the renderer's.
class GlyphAtlas {
public:
    explicit GlyphAtlas(TextSystem& system, int initialSize = 256, int maxSize = 4096);

    // The glyph's place, rasterising and packing it on first use; none when the text
    // system has no image for it.
    std::optional<AtlasGlyph> find(const GlyphKey& key);

    int width() const { return width_; }
    int height() const { return height_; }
    std::span<const uint8_t> pixels() const { return pixels_; }
    uint64_t epoch() const { return epoch_; }
    // Bumped when the atlas changes size; the renderer then uploads it whole.
    uint64_t sizeVersion() const { return sizeVersion_; }
    DirtyRows dirty() const { return dirty_; }
    void markUploaded() { dirty_ = {}; }
    size_t glyphCount() const { return places_.size(); }

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    struct KeyHash {
        size_t operator()(const GlyphKey& k) const;
    };

    std::optional<AtlasGlyph> pack(int w, int h);
    std::optional<AtlasGlyph> tryPack(int w, int h);
    bool grow();
    void clear();
    void markDirty(int from, int to);

    TextSystem& system_;
    int width_;
    int height_;
    int initialSize_;
    int maxSize_;
    std::vector<uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    std::unordered_map<GlyphKey, std::optional<AtlasGlyph>, KeyHash> places_;
    uint64_t epoch_ = 0;
    uint64_t sizeVersion_ = 0;
    DirtyRows dirty_;
};

}  // namespace tolva::platform::text
