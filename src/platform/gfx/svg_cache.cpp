/*
 * Builds a text key from the name, the rounded pixel side and the colours, returns the stored
 * image on a match, and otherwise renders and stores a new one. The icon's shapes are not in the
 * key, so one name must stand for one drawing.
 */
#include "platform/gfx/svg_cache.h"

#include <cmath>

#include "fmt/format.h"

namespace tolva::platform::gfx {
namespace {

std::string colorKey(Color c) {
    return fmt::format("{:02x}{:02x}{:02x}{:02x}", c.r, c.g, c.b, c.a);
}

}  // namespace

std::shared_ptr<const Image> SvgCache::get(const std::string& name, const SvgIcon& icon, float size,
                                           float scale, const SvgColors& colors) {
    int px = std::max(1, static_cast<int>(std::lround(size * scale)));
    std::string key = fmt::format("{}\n{}\n{}", name, px, colorKey(colors.current));
    for (const auto& [cls, color] : colors.classFills)
        key += "\n" + cls + "=" + colorKey(color);
    if (auto it = images_.find(key); it != images_.end()) return it->second;
    // Images already handed out outlive the clear, since callers share their ownership.
    if (images_.size() >= maxImages_) images_.clear();
    auto image = std::make_shared<const Image>(renderSvg(icon, px, px, colors));
    images_.emplace(std::move(key), image);
    return image;
}

}  // namespace tolva::platform::gfx
