/*
 * Stands in for a real shaper with arithmetic: shapeSegment turns characters into glyphs of fixed
 * width, and rasterize draws them as filled boxes from the same options. The face number comes
 * from weight and slant alone, so registering a font changes no glyph; it only moves the
 * generation. The mutex guards the set of registered names, while the generation and the shape
 * counter are atomic and read without it.
 */
#include "platform/text/fake_text_system.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "platform/text/chars.h"

namespace tolva::platform::text {
namespace {

// Covers the U+0300 combining marks, the zero-width joiner and the variation selectors; marks of
// other blocks take a cell like ordinary characters.
bool isMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}

}  // namespace

FakeTextSystem::FakeTextSystem() : FakeTextSystem(Options{}) {}

FakeTextSystem::FakeTextSystem(Options options) : options_(std::move(options)) {}

Metrics FakeTextSystem::metrics(const TextStyle& style) {
    float size = effectiveSize(style);
    Metrics m{options_.ascent * size, options_.descent * size, 0};
    // At size 10 the default options give 8 + 2 + 2 = 12, unless the style sets a positive line
    // height.
    m.lineHeight = style.lineHeight > 0
                       ? style.lineHeight
                       : (options_.ascent + options_.descent + options_.lineGap) * size;
    return m;
}

uint64_t FakeTextSystem::fontGeneration() const {
    return generation_.load();
}

Result<void> FakeTextSystem::registerFont(std::string_view family, std::span<const uint8_t> data) {
    if (family.empty()) return fail("A font needs a family name");
    if (data.empty()) return fail("The font data is empty");
    std::lock_guard lock(mutex_);
    registered_.emplace(family);
    // Moves even when the name was already registered, since new data may have come with it.
    ++generation_;
    return {};
}

bool FakeTextSystem::removeFont(std::string_view family) {
    std::lock_guard lock(mutex_);
    auto it = registered_.find(family);
    if (it == registered_.end()) return false;
    registered_.erase(it);
    ++generation_;
    return true;
}

bool FakeTextSystem::hasFont(std::string_view family) const {
    std::lock_guard lock(mutex_);
    return registered_.contains(family);
}

std::vector<FontFamily> FakeTextSystem::installedFamilies() {
    return options_.families;
}

std::optional<GlyphBitmap> FakeTextSystem::rasterize(const GlyphKey& key) {
    // Faces 0 to 3 are the combinations shapeSegment hands out; others, kNoFace among them, have
    // no image.
    if (key.face > 3) return std::nullopt;
    GlyphBitmap b;
    // A space has an image, but an empty one, unlike the nullopt of an unknown face.
    if (key.glyph == ' ') return b;
    // Capped like the real rasteriser, so an absurd size cannot ask for a huge image.
    float px = std::clamp(key.size * key.scale, 0.f, 512.f);
    float cells = detail::isWide(key.glyph) ? 2.f : 1.f;
    b.width = std::max(1, static_cast<int>(std::lround(options_.advance * px * cells)));
    b.height = std::max(1, static_cast<int>(std::lround(options_.ascent * px)));
    b.top = b.height;
    b.pixels.assign(static_cast<size_t>(b.width) * static_cast<size_t>(b.height), 255);
    return b;
}

void FakeTextSystem::shapeSegment(std::string_view text, int from, int to, const TextStyle& style,
                                  int weight, bool italic, bool /*rightToLeft*/,
                                  std::vector<Glyph>& out) {
    ++shapes_;
    float cell = options_.advance * effectiveSize(style);
    uint32_t face = (weight >= 600 ? 1u : 0u) | (italic ? 2u : 0u);
    int cluster = from;
    for (int p = from; p < to;) {
        auto d = utf8::decode(text.substr(static_cast<size_t>(p), static_cast<size_t>(to - p)));
        Glyph g;
        g.id = static_cast<uint32_t>(d.rune);
        g.face = face;
        // A mark that opens the segment has no cluster to join, so it starts its own and takes a
        // full cell.
        if (isMark(d.rune) && p > from) {
            g.cluster = cluster;
        } else {
            cluster = p;
            g.cluster = p;
            g.advance = detail::isWide(d.rune) ? 2 * cell : cell;
        }
        out.push_back(g);
        p += d.size;
    }
}

}  // namespace tolva::platform::text
