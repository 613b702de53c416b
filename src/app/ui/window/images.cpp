/*
 * Keeps decoded images under numbers and draws SVG icons into that store once per distinct
 * request. An icon request is hashed to a bucket, compared there field by field, and on a miss
 * parsed, drawn and added. The number returned is what image elements carry instead of the pixels,
 * and the store's source turns it back into an image.
 */
#include "app/ui/window/images.h"

#include <bit>
#include <functional>

namespace tolva::app::window {
namespace {

namespace gfx = platform::gfx;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    // Multiplying carries bits upwards only, so the shifted term brings high bits back down.
    return (h ^ v) * 0x100000001b3ull + (h >> 29);
}

std::uint64_t colorBits(gfx::Color c) {
    return (std::uint64_t(c.r) << 24) | (std::uint64_t(c.g) << 16) | (std::uint64_t(c.b) << 8) |
           c.a;
}

std::uint64_t requestHash(std::string_view svg, float size, float scale,
                          const gfx::SvgColors& colors) {
    std::uint64_t h = std::hash<std::string_view>{}(svg);
    h = mix(h, std::bit_cast<std::uint32_t>(size));
    h = mix(h, std::bit_cast<std::uint32_t>(scale));
    h = mix(h, colorBits(colors.current));
    for (const auto& [cls, color] : colors.classFills) {
        h = mix(h, std::hash<std::string_view>{}(cls));
        h = mix(h, colorBits(color));
    }
    return h;
}

// Fills are compared in order, as they are hashed: the same fills listed in another order count as
// another request.
bool sameColors(const gfx::SvgColors& a, const gfx::SvgColors& b) {
    if (colorBits(a.current) != colorBits(b.current)) return false;
    if (a.classFills.size() != b.classFills.size()) return false;
    for (std::size_t i = 0; i < a.classFills.size(); ++i)
        if (a.classFills[i].first != b.classFills[i].first ||
            colorBits(a.classFills[i].second) != colorBits(b.classFills[i].second))
            return false;
    return true;
}

}  // namespace

std::uint64_t ImageStore::add(std::shared_ptr<const gfx::Image> image) {
    // Numbers are not reused after a removal, so an old one finds nothing rather than another
    // image.
    const std::uint64_t id = next_++;
    images_.emplace(id, std::move(image));
    return id;
}

void ImageStore::remove(std::uint64_t id) {
    images_.erase(id);
}

const gfx::Image* ImageStore::get(std::uint64_t id) const {
    auto it = images_.find(id);
    return it == images_.end() ? nullptr : it->second.get();
}

gfx::ImageSource ImageStore::source() const {
    return [this](std::uint64_t id) { return get(id); };
}

std::uint64_t IconCache::icon(std::string_view svg, float size, float scale,
                              const gfx::SvgColors& colors) {
    // The hash only picks the bucket; the comparison below decides, so a collision cannot return
    // the wrong icon.
    auto& bucket = entries_[requestHash(svg, size, scale, colors)];
    for (const Entry& e : bucket)
        if (e.svg == svg && e.size == size && e.scale == scale && sameColors(e.colors, colors))
            return e.id;
    auto parsed = gfx::parseSvg(svg);
    // A failure is not remembered, so the same text is parsed again next time.
    if (!parsed) return 0;
    const std::string name(svg);
    const std::uint64_t id = store_.add(drawn_.get(name, *parsed, size, scale, colors));
    bucket.push_back({name, size, scale, colors, id});
    ++count_;
    return id;
}

platform::ui::El IconCache::element(std::string_view svg, float size, float scale,
                                    const gfx::SvgColors& colors) {
    return platform::ui::image(icon(svg, size, scale, colors), {size, size});
}

platform::ui::El IconCache::element(std::string_view svg, float size, float scale,
                                    platform::ui::Color tint) {
    return element(svg, size, scale, gfx::SvgColors{{tint.r, tint.g, tint.b, tint.a}, {}});
}

}  // namespace tolva::app::window
