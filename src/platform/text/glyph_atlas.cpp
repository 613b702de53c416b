/*
 * Caches glyph images by packing them into two pages of pixels, one for coverage and one for
 * colour, and remembers where each key landed. A lookup that misses rasterises the key, picks the
 * page by the bitmap's colour flag and asks it for room; the page tries its shelves, grows and
 * tries again until it is at full size. When even that fails, both pages and the map of places are
 * emptied together and the epoch moves, so a caller that keeps places must compare epochs before
 * using them. Writes widen one dirty row range per page, which lasts until it is marked uploaded.
 */
#include "platform/text/glyph_atlas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tolva::platform::text {
namespace {

constexpr int kPadding = 1;
constexpr size_t kMaxPlaces = 65536;
// Colour glyphs are few (emoji): their page starts small and stays below 16 MiB.
constexpr int kColorInitialSize = 64;
constexpr int kColorMaxSize = 2048;

}  // namespace

SubpixelPosition splitSubpixel(float deviceX) {
    auto q = static_cast<long long>(std::floor(deviceX * kSubpixelSteps + 0.5f));
    // Divides rounding down, because plain integer division rounds negatives towards zero and
    // would give a negative step. With 4 steps, -1.2 gives q = -5, whole = -2 and step = 3, which
    // stands for -1.25.
    long long whole = q >= 0 ? q / kSubpixelSteps : -((-q + kSubpixelSteps - 1) / kSubpixelSteps);
    return {static_cast<int>(whole), static_cast<uint8_t>(q - whole * kSubpixelSteps)};
}

AtlasPage::AtlasPage(int bytesPerPixel, int initialSize, int maxSize)
    : bytesPerPixel_(bytesPerPixel),
      width_(std::max(16, initialSize)),
      height_(std::max(16, initialSize)),
      maxSize_(std::max(width_, maxSize)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) *
                  static_cast<size_t>(bytesPerPixel),
              0) {}

void AtlasPage::markDirty(int from, int to) {
    if (dirty_.empty()) {
        dirty_ = {from, to};
    } else {
        dirty_ = {std::min(dirty_.from, from), std::max(dirty_.to, to)};
    }
}

bool AtlasPage::canHold(int w, int h) const {
    // The padding counts even at the page's edge, so a page limited to 64 takes images of at most
    // 63 pixels a side.
    return w + kPadding <= maxSize_ && h + kPadding <= maxSize_;
}

std::optional<AtlasGlyph> AtlasPage::insert(const GlyphBitmap& bitmap) {
    if (!canHold(bitmap.width, bitmap.height)) return std::nullopt;
    std::optional<AtlasGlyph> place;
    while (!(place = tryPack(bitmap.width, bitmap.height)))
        if (!grow()) return std::nullopt;
    auto rowBytes = static_cast<size_t>(bitmap.width) * static_cast<size_t>(bytesPerPixel_);
    // Computed only after the packing loop, since growing may have changed the width and with it
    // the row stride.
    auto stride = static_cast<size_t>(width_) * static_cast<size_t>(bytesPerPixel_);
    for (int row = 0; row < bitmap.height; ++row) {
        std::memcpy(&pixels_[static_cast<size_t>(place->y + row) * stride +
                             static_cast<size_t>(place->x) * static_cast<size_t>(bytesPerPixel_)],
                    &bitmap.pixels[static_cast<size_t>(row) * rowBytes], rowBytes);
    }
    markDirty(place->y, place->y + bitmap.height);
    return place;
}

std::optional<AtlasGlyph> AtlasPage::tryPack(int w, int h) {
    int pw = w + kPadding;
    int ph = h + kPadding;
    // The lowest shelf that is tall enough without wasting much of its height.
    Shelf* best = nullptr;
    for (Shelf& s : shelves_) {
        // A padded height of 10 accepts shelves 10 to 20 tall. The width is compared with the
        // current page, so widening the page reopens shelves that were full.
        if (s.height >= ph && s.height <= ph * 2 && s.x + pw <= width_ &&
            (!best || s.height < best->height)) {
            best = &s;
        }
    }
    if (!best) {
        // Shelves are stacked without gaps and never removed singly, so the last one marks where
        // free rows begin.
        int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
        if (top + ph > height_ || pw > width_) return std::nullopt;
        shelves_.push_back({top, ph, 0});
        best = &shelves_.back();
    }
    AtlasGlyph g;
    g.x = best->x;
    g.y = best->y;
    g.width = w;
    g.height = h;
    best->x += pw;
    return g;
}

bool AtlasPage::grow() {
    // One side doubles per call, so a 16 by 16 page goes to 16 by 32, then 32 by 32. False means
    // both sides are at the limit, which ends the loop in `insert`.
    if (width_ >= maxSize_ && height_ >= maxSize_) return false;
    int newWidth = width_;
    int newHeight = height_;
    // Height first: new rows leave every place and shelf as it was.
    if (height_ <= width_ && height_ < maxSize_) {
        newHeight = std::min(maxSize_, height_ * 2);
    } else {
        newWidth = std::min(maxSize_, width_ * 2);
    }
    auto bpp = static_cast<size_t>(bytesPerPixel_);
    std::vector<uint8_t> grown(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * bpp,
                               0);
    // Copied row by row because a wider page has a longer stride; one block copy would shear the
    // image.
    for (int row = 0; row < height_; ++row) {
        std::memcpy(&grown[static_cast<size_t>(row) * newWidth * bpp],
                    &pixels_[static_cast<size_t>(row) * width_ * bpp],
                    static_cast<size_t>(width_) * bpp);
    }
    pixels_ = std::move(grown);
    width_ = newWidth;
    height_ = newHeight;
    ++sizeVersion_;
    markDirty(0, height_);
    return true;
}

void AtlasPage::clear() {
    shelves_.clear();
    // The size stays as it is. Zeroing matters because `insert` writes no padding, and old ink
    // there would surround new glyphs.
    std::fill(pixels_.begin(), pixels_.end(), 0);
    markDirty(0, height_);
}

size_t GlyphAtlas::KeyHash::operator()(const GlyphKey& k) const {
    uint64_t h = (uint64_t{k.face} << 32) ^ k.glyph;
    h ^= (uint64_t{std::bit_cast<uint32_t>(k.size)} << 20) * 0x9e3779b97f4a7c15ULL;
    h ^= (uint64_t{std::bit_cast<uint32_t>(k.scale)} << 3) * 0xff51afd7ed558ccdULL;
    h ^= k.subpixel;
    // Folds high bits into the low ones, where the shifted size and scale bits would otherwise
    // have little effect.
    return static_cast<size_t>(h ^ (h >> 29));
}

GlyphAtlas::GlyphAtlas(TextSystem& system, int initialSize, int maxSize)
    : system_(system),
      coverage_(1, initialSize, maxSize),
      color_(4, std::min(initialSize, kColorInitialSize), std::min(maxSize, kColorMaxSize)) {}

std::optional<AtlasGlyph> GlyphAtlas::find(const GlyphKey& key) {
    ++lookups_;
    if (auto it = places_.find(key); it != places_.end()) return it->second;
    if (places_.size() >= kMaxPlaces) clear();
    std::optional<GlyphBitmap> bitmap = system_.rasterize(key);
    std::optional<AtlasGlyph> place;
    size_t bytes = bitmap && bitmap->color ? 4 : 1;
    // The length check keeps the row copies in `insert` inside the bitmap. A bitmap that fails
    // this test gets an empty place of width 0.
    if (bitmap && bitmap->width > 0 && bitmap->height > 0 &&
        bitmap->pixels.size() >=
            static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height) * bytes) {
        AtlasPage& page = bitmap->color ? color_ : coverage_;
        place = page.insert(*bitmap);
        // Clearing helps only an image that can fit at all. The failed insert has already grown
        // the page to its limit, so the retry on empty shelves succeeds.
        if (!place && page.canHold(bitmap->width, bitmap->height)) {
            clear();
            place = page.insert(*bitmap);
        }
    } else if (bitmap) {
        place = AtlasGlyph{};
    }
    if (place) {
        place->left = bitmap->left;
        place->top = bitmap->top;
        place->color = bitmap->color;
    }
    // A missing place is stored too, so a key without an image is not rasterised again until the
    // next clear. Storing comes last, so the entry outlives a clear made above.
    places_.emplace(key, place);
    return place;
}

void GlyphAtlas::clear() {
    places_.clear();
    coverage_.clear();
    color_.clear();
    ++epoch_;
}

}  // namespace tolva::platform::text
