#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace tolva::platform::gfx {

// Images above these bounds are refused as undecodable, before any pixel is decoded,
// so a small file that declares huge dimensions cannot exhaust memory.
inline constexpr int kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = 100'000'000;

// Eight-bit RGBA, straight alpha, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct ImageSize {
    int width = 0;
    int height = 0;
};

// The dimensions a PNG, JPEG, GIF, BMP or WebP file declares, both above zero.
// The format is told by the first bytes; any other file is refused.
Result<ImageSize> readImageSize(std::span<const uint8_t> data);

// Decodes the first frame. The declared size is checked against the caps before
// anything is decoded, and the pixels are written into the one result buffer.
// Pure and thread-safe: run it off the UI thread.
Result<Image> decodeImage(std::span<const uint8_t> data);

// The image shrunk by a box filter so that neither side exceeds `maxSide`, keeping the
// aspect ratio; an image that fits comes back as it is.
Image downscale(const Image& image, int maxSide);

// PNG bytes of an image, for test artifacts.
std::vector<uint8_t> encodePng(const Image& image);

}  // namespace tolva::platform::gfx
