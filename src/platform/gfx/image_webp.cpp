/*
 * Measures a WebP image from its header and, given a target already sized to match, decodes RGBA
 * pixels into it; a null target asks for the size alone.
 */
#include <webp/decode.h>

#include "base/assert.h"
#include "platform/gfx/image_formats.h"

namespace tolva::platform::gfx::detail {

Result<ImageSize> readWebp(std::span<const uint8_t> data, Image* into) {
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) {
        return fail("The WebP image is damaged");
    }
    ImageSize size{features.width, features.height};
    if (!into) return size;
    TOLVA_ASSERT(into->width == size.width && into->height == size.height);
    // A size query has already returned, so an animated file still reports its size.
    if (features.has_animation) return fail("Animated WebP images are not supported");
    const int stride = size.width * 4;
    // Also null when rgba holds fewer than stride * height bytes.
    if (!WebPDecodeRGBAInto(data.data(), data.size(), into->rgba.data(), into->rgba.size(),
                            stride)) {
        return fail("The WebP image is damaged");
    }
    return size;
}

}  // namespace tolva::platform::gfx::detail
