#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/error.h"
#include "platform/gfx/image.h"

// The per-format readers behind `readImageSize` and `decodeImage`.
namespace tolva::platform::gfx::detail {

enum class ImageFormat { Png, Jpeg, Gif, Bmp, Webp };

// The format the file's first bytes announce; none for anything else.
std::optional<ImageFormat> sniffImageFormat(std::span<const uint8_t> data);

// Each reader returns the size its header declares. Given `into`, already sized
// width × height by the caller for that header, it also decodes the first frame
// straight into those pixels (eight-bit RGBA) and fails on damaged or cut-short data.
Result<ImageSize> readPng(std::span<const uint8_t> data, Image* into);
Result<ImageSize> readJpeg(std::span<const uint8_t> data, Image* into);
Result<ImageSize> readGif(std::span<const uint8_t> data, Image* into);
Result<ImageSize> readBmp(std::span<const uint8_t> data, Image* into);
Result<ImageSize> readWebp(std::span<const uint8_t> data, Image* into);

}  // namespace tolva::platform::gfx::detail
