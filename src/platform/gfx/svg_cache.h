#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gfx/svg.h"

namespace tolva::platform::gfx {

// Rendered icons by name, device size and colours, so an icon is rasterised once per
// size and display scale. Bounded: past its limit it starts again empty.
class SvgCache {
public:
    explicit SvgCache(size_t maxImages = 512) : maxImages_(maxImages) {}

    // The icon drawn at size × scale device pixels a side.
    std::shared_ptr<const Image> get(const std::string& name, const SvgIcon& icon, float size,
                                     float scale, const SvgColors& colors);
    size_t size() const { return images_.size(); }

private:
    size_t maxImages_;
    std::unordered_map<std::string, std::shared_ptr<const Image>> images_;
};

}  // namespace tolva::platform::gfx
