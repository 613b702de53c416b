/*
 * Turns the bytes of an image file into RGBA pixels, four bytes each, and shrinks such images. The
 * format is told from the leading bytes, never from a name. Decoding makes two passes through the
 * same reader: one without an image, which yields only the size, and one that fills the pixels.
 * Between them the size is checked against the limits and the buffer is allocated. Failures come
 * back as errors with a message.
 */
#include "platform/gfx/image.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/gfx/image_formats.h"

namespace tolva::platform::gfx {
namespace detail {

std::optional<ImageFormat> sniffImageFormat(std::span<const uint8_t> d) {
    // The length is compared first, so data shorter than a signature simply does not match and
    // nothing is read past its end.
    auto starts = [&](std::string_view magic, size_t at = 0) {
        return d.size() >= at + magic.size() &&
               std::memcmp(d.data() + at, magic.data(), magic.size()) == 0;
    };
    if (starts("\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
    if (starts("\xff\xd8\xff")) return ImageFormat::Jpeg;
    if (starts("GIF87a") || starts("GIF89a")) return ImageFormat::Gif;
    if (starts("BM")) return ImageFormat::Bmp;
    // RIFF also holds other kinds of file, so the name at byte 8, after the four-byte length, must
    // match too.
    if (starts("RIFF") && starts("WEBP", 8)) return ImageFormat::Webp;
    return std::nullopt;
}

}  // namespace detail

namespace {

using detail::ImageFormat;

// The product is taken in 64 bits: 65536 by 65536 would overflow an int.
Result<void> checkSize(ImageSize s) {
    if (s.width > kMaxImageSide || s.height > kMaxImageSide ||
        int64_t{s.width} * s.height > kMaxImagePixels) {
        return fail("The image is too large to show");
    }
    return {};
}

// With a null into, only the size is wanted; otherwise into must already have a buffer of the full
// size.
Result<ImageSize> read(ImageFormat format, std::span<const uint8_t> data, Image* into) {
    switch (format) {
        case ImageFormat::Png:
            return detail::readPng(data, into);
        case ImageFormat::Jpeg:
            return detail::readJpeg(data, into);
        case ImageFormat::Gif:
            return detail::readGif(data, into);
        case ImageFormat::Bmp:
            return detail::readBmp(data, into);
        case ImageFormat::Webp:
            return detail::readWebp(data, into);
    }
    return fail("The file is not an image of a known kind");
}

}  // namespace

// Applies no upper limit, so a picture too large to decode still reports its size. Sizes of zero
// or less are refused here, and decodeImage relies on that.
Result<ImageSize> readImageSize(std::span<const uint8_t> data) {
    if (data.empty()) return fail("The file is empty");
    auto format = detail::sniffImageFormat(data);
    if (!format) return fail("The file is not a PNG, JPEG, GIF, BMP or WebP image");
    auto size = read(*format, data, nullptr);
    if (!size) return size;
    if (size->width <= 0 || size->height <= 0) return fail("The image has no pixels");
    return size;
}

Result<Image> decodeImage(std::span<const uint8_t> data) {
    auto size = readImageSize(data);
    if (!size) return std::unexpected(size.error());
    // The size is what the file claims, so it is checked before four bytes per pixel are
    // allocated.
    if (auto ok = checkSize(*size); !ok) return std::unexpected(ok.error());
    // The one full-size buffer: the decoders write their rows straight into it.
    Image image{size->width, size->height,
                std::vector<uint8_t>(static_cast<size_t>(size->width) * size->height * 4)};
    // Sniffing cannot come back empty here: the same bytes were recognised in readImageSize.
    auto decoded = read(*detail::sniffImageFormat(data), data, &image);
    if (!decoded) return std::unexpected(decoded.error());
    return image;
}

// Keeps the proportions and never enlarges; a limit below 1 counts as 1. With a limit of 1000,
// 4000 by 1000 becomes 1000 by 250.
Image downscale(const Image& image, int maxSide) {
    maxSide = std::max(1, maxSide);
    if (image.width <= maxSide && image.height <= maxSide) return image;
    double factor = static_cast<double>(maxSide) / std::max(image.width, image.height);
    Image out;
    out.width = std::max(1, static_cast<int>(image.width * factor));
    // A very thin image would round down to nothing: 400 by 1 at a limit of 100 gives 0.25, which
    // is raised to 1.
    out.height = std::max(1, static_cast<int>(image.height * factor));
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        // The source rows that make up this output row. Five rows into two give 0 to 2 and 2 to 5,
        // with no row missed or used twice.
        int y0 = static_cast<int>(static_cast<int64_t>(y) * image.height / out.height);
        int y1 = std::max(
            y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * image.height / out.height));
        for (int x = 0; x < out.width; ++x) {
            int x0 = static_cast<int>(static_cast<int64_t>(x) * image.width / out.width);
            int x1 = std::max(
                x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * image.width / out.width));
            // Colours are averaged weighted by alpha, so transparent pixels add no colour.
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* row = &image.rgba[(static_cast<size_t>(sy) * image.width) * 4];
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = row + static_cast<size_t>(sx) * 4;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += uint64_t{p[c]} * p[3];
                    sum[3] += p[3];
                }
            }
            uint8_t* dst = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
            uint64_t n = static_cast<uint64_t>(x1 - x0) * (y1 - y0);
            for (int c = 0; c < 3; ++c) {
                // Half the divisor is added to round to nearest, and a fully transparent block
                // gives black instead of dividing by zero. One opaque red and one clear pixel give
                // red 255 with alpha 128.
                dst[c] = sum[3] ? static_cast<uint8_t>((sum[c] + sum[3] / 2) / sum[3]) : 0;
            }
            dst[3] = static_cast<uint8_t>((sum[3] + n / 2) / n);
        }
    }
    return out;
}

}  // namespace tolva::platform::gfx
