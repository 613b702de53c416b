#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/gfx/svg.h"
#include "platform/gfx/svg_cache.h"
#include "platform/ui/element.h"

// The application's images: one store of decoded images by number, the
// `ImageSource` every window painter draws from, and the interface icons
// drawn from SVG text into it once per size, scale and colours. UI thread.
namespace tolva::app::window {

class ImageStore {
public:
    // Keeps `image` under a fresh number (never 0).
    std::uint64_t add(std::shared_ptr<const platform::gfx::Image> image);
    void remove(std::uint64_t id);
    // None for a number not kept.
    const platform::gfx::Image* get(std::uint64_t id) const;
    std::size_t size() const { return images_.size(); }
    // The painter's view of the store; the store must outlive it.
    platform::gfx::ImageSource source() const;

private:
    std::unordered_map<std::uint64_t, std::shared_ptr<const platform::gfx::Image>> images_;
    std::uint64_t next_ = 1;
};

// Icons by SVG text, size, scale and every colour they are drawn with (the
// current colour and each class fill, a two-tone icon's background
// included): the same request gives the same image number without drawing
// again. Text that does not parse gives 0.
class IconCache {
public:
    explicit IconCache(ImageStore& store) : store_(store) {}

    std::uint64_t icon(std::string_view svg, float size, float scale,
                       const platform::gfx::SvgColors& colors);
    // The icon as an image element of size × size.
    platform::ui::El element(std::string_view svg, float size, float scale,
                             const platform::gfx::SvgColors& colors);
    // The same for a single-colour icon drawn in `tint`.
    platform::ui::El element(std::string_view svg, float size, float scale,
                             platform::ui::Color tint);
    std::size_t size() const { return count_; }

private:
    struct Entry {
        std::string svg;
        float size = 0;
        float scale = 0;
        platform::gfx::SvgColors colors;
        std::uint64_t id = 0;
    };

    ImageStore& store_;
    platform::gfx::SvgCache drawn_;
    // By a hash of the whole request; the entries tell collisions apart.
    std::unordered_map<std::uint64_t, std::vector<Entry>> entries_;
    std::size_t count_ = 0;
};

}  // namespace tolva::app::window
