#include "platform/text/glyph_atlas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tolva::platform::text {
namespace {

constexpr int kPadding = 1;
constexpr size_t kMaxPlaces = 65536;

}  // namespace

SubpixelPosition splitSubpixel(float deviceX) {
    auto q = static_cast<long long>(std::floor(deviceX * kSubpixelSteps + 0.5f));
    long long whole = q >= 0 ? q / kSubpixelSteps : -((-q + kSubpixelSteps - 1) / kSubpixelSteps);
    return {static_cast<int>(whole), static_cast<uint8_t>(q - whole * kSubpixelSteps)};
}

size_t GlyphAtlas::KeyHash::operator()(const GlyphKey& k) const {
    uint64_t h = (uint64_t{k.face} << 32) ^ k.glyph;
    h ^= (uint64_t{std::bit_cast<uint32_t>(k.size)} << 20) * 0x9e3779b97f4a7c15ULL;
    h ^= (uint64_t{std::bit_cast<uint32_t>(k.scale)} << 3) * 0xff51afd7ed558ccdULL;
    h ^= k.subpixel;
    return static_cast<size_t>(h ^ (h >> 29));
}

GlyphAtlas::GlyphAtlas(TextSystem& system, int initialSize, int maxSize)
    : system_(system),
      width_(std::max(16, initialSize)),
      height_(std::max(16, initialSize)),
      initialSize_(std::max(16, initialSize)),
      maxSize_(std::max(initialSize_, maxSize)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {}

void GlyphAtlas::markDirty(int from, int to) {
    if (dirty_.empty()) {
        dirty_ = {from, to};
    } else {
        dirty_ = {std::min(dirty_.from, from), std::max(dirty_.to, to)};
    }
}

std::optional<AtlasGlyph> GlyphAtlas::find(const GlyphKey& key) {
    if (auto it = places_.find(key); it != places_.end()) return it->second;
    if (places_.size() >= kMaxPlaces) clear();
    std::optional<GlyphBitmap> bitmap = system_.rasterize(key);
    std::optional<AtlasGlyph> place;
    if (bitmap && bitmap->width > 0 && bitmap->height > 0 &&
        bitmap->pixels.size() >= static_cast<size_t>(bitmap->width) * bitmap->height) {
        place = pack(bitmap->width, bitmap->height);
        if (place) {
            for (int row = 0; row < bitmap->height; ++row) {
                std::memcpy(&pixels_[static_cast<size_t>(place->y + row) * width_ + place->x],
                            &bitmap->pixels[static_cast<size_t>(row) * bitmap->width],
                            static_cast<size_t>(bitmap->width));
            }
            markDirty(place->y, place->y + bitmap->height);
        }
    } else if (bitmap) {
        place = AtlasGlyph{};
    }
    if (place) {
        place->left = bitmap->left;
        place->top = bitmap->top;
    }
    places_.emplace(key, place);
    return place;
}

std::optional<AtlasGlyph> GlyphAtlas::tryPack(int w, int h) {
    int pw = w + kPadding;
    int ph = h + kPadding;
    // The lowest shelf that is tall enough without wasting much of its height.
    Shelf* best = nullptr;
    for (Shelf& s : shelves_) {
        if (s.height >= ph && s.height <= ph * 2 && s.x + pw <= width_ &&
            (!best || s.height < best->height)) {
            best = &s;
        }
    }
    if (!best) {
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

std::optional<AtlasGlyph> GlyphAtlas::pack(int w, int h) {
    if (w + kPadding > maxSize_ || h + kPadding > maxSize_) return std::nullopt;
    while (true) {
        if (auto g = tryPack(w, h)) return g;
        if (!grow()) break;
    }
    clear();
    return tryPack(w, h);
}

bool GlyphAtlas::grow() {
    if (width_ >= maxSize_ && height_ >= maxSize_) return false;
    int newWidth = width_;
    int newHeight = height_;
    // Height first: new rows leave every place and shelf as it was.
    if (height_ <= width_ && height_ < maxSize_) {
        newHeight = std::min(maxSize_, height_ * 2);
    } else {
        newWidth = std::min(maxSize_, width_ * 2);
    }
    std::vector<uint8_t> grown(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight), 0);
    for (int row = 0; row < height_; ++row) {
        std::memcpy(&grown[static_cast<size_t>(row) * newWidth],
                    &pixels_[static_cast<size_t>(row) * width_], static_cast<size_t>(width_));
    }
    pixels_ = std::move(grown);
    width_ = newWidth;
    height_ = newHeight;
    ++sizeVersion_;
    markDirty(0, height_);
    return true;
}

void GlyphAtlas::clear() {
    places_.clear();
    shelves_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    ++epoch_;
    markDirty(0, height_);
}

}  // namespace tolva::platform::text
