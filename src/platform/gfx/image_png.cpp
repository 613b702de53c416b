/*
 * Reads and writes PNG through libpng's png_image interface. readPng reads the header first and,
 * given a target, goes on to decode into it; encodePng runs the writer twice, once to learn the
 * size and once to fill the buffer.
 */
#include <png.h>

#include <climits>

#include "base/assert.h"
#include "platform/gfx/image_formats.h"

namespace tolva::platform::gfx {
namespace detail {

// libpng's simplified interface reports errors through the image record instead
// of a long jump, and writes the rows into the buffer it is given.
Result<ImageSize> readPng(std::span<const uint8_t> data, Image* into) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) {
        return fail(std::string("The PNG image is damaged: ") + png.message);
    }
    if (png.width > INT_MAX || png.height > INT_MAX) {
        png_image_free(&png);
        return fail("The image is too large to show");
    }
    ImageSize size{static_cast<int>(png.width), static_cast<int>(png.height)};
    if (!into) {
        // Stopping after the header leaves libpng's state allocated, so the early returns free it;
        // png_image_finish_read does that itself.
        png_image_free(&png);
        return size;
    }
    TOLVA_ASSERT(into->width == size.width && into->height == size.height);
    png.format = PNG_FORMAT_RGBA;
    // A stride of 0 means rows packed without gaps, and no background is needed as the output
    // keeps its alpha.
    if (!png_image_finish_read(&png, nullptr, into->rgba.data(), 0, nullptr)) {
        return fail(std::string("The PNG image is damaged: ") + png.message);
    }
    return size;
}

}  // namespace detail

std::vector<uint8_t> encodePng(const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This macro takes `png` and `size` themselves, not pointers, and stores the needed length in
    // `size`. libpng is not told how long the pixel buffer is, so rgba must hold width × height ×
    // 4 bytes. A failure gives an empty vector.
    if (!png_image_write_get_memory_size(png, size, 0, image.rgba.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
        return {};
    }
    out.resize(size);
    return out;
}

}  // namespace tolva::platform::gfx
