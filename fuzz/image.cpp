// Image files: the size from the header, then the decode. A decoded image has
// the header's size, within the caps, and all its pixels.

#include "platform/gfx/image.h"

#include "fuzz/harness.h"

using namespace tolva::platform::gfx;

void fuzzOne(std::span<const uint8_t> data) {
    auto size = readImageSize(data);
    if (size) TOLVA_FUZZ_CHECK(size->width > 0 && size->height > 0);
    auto image = decodeImage(data);
    if (!image) {
        TOLVA_FUZZ_CHECK(!image.error().message.empty());
        return;
    }
    TOLVA_FUZZ_CHECK(size && image->width == size->width && image->height == size->height);
    TOLVA_FUZZ_CHECK(image->width <= kMaxImageSide && image->height <= kMaxImageSide);
    TOLVA_FUZZ_CHECK(int64_t{image->width} * image->height <= kMaxImagePixels);
    TOLVA_FUZZ_CHECK(image->rgba.size() == static_cast<size_t>(image->width) * image->height * 4);
    // Shrinking reads every pixel: for big images that is time, not coverage.
    if (int64_t{image->width} * image->height > 1'000'000) return;
    Image small = downscale(*image, 8);
    TOLVA_FUZZ_CHECK(small.width <= 8 && small.height <= 8);
    TOLVA_FUZZ_CHECK(small.rgba.size() == static_cast<size_t>(small.width) * small.height * 4);
}
