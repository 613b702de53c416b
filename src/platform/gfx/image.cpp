#include "platform/gfx/image.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <webp/decode.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace tolva::platform::gfx {
namespace {

bool isWebp(std::span<const uint8_t> d) {
    return d.size() >= 12 && std::memcmp(d.data(), "RIFF", 4) == 0 &&
           std::memcmp(d.data() + 8, "WEBP", 4) == 0;
}

Result<void> checkSize(ImageSize s) {
    if (s.width <= 0 || s.height <= 0) return fail("The image has no pixels");
    if (s.width > kMaxImageSide || s.height > kMaxImageSide ||
        int64_t{s.width} * s.height > kMaxImagePixels) {
        return fail("The image is too large to show");
    }
    return {};
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Result<ImageSize> readImageSize(std::span<const uint8_t> data) {
    if (data.empty()) return fail("The file is empty");
    if (data.size() > INT_MAX) return fail("The image file is too large");
    ImageSize s;
    if (isWebp(data)) {
        if (!WebPGetInfo(data.data(), data.size(), &s.width, &s.height)) {
            return fail("The WebP image is damaged");
        }
        return s;
    }
    int comp = 0;
    if (!stbi_info_from_memory(data.data(), static_cast<int>(data.size()), &s.width, &s.height,
                               &comp)) {
        return fail("The file is not an image of a known kind");
    }
    return s;
}

Result<Image> decodeImage(std::span<const uint8_t> data) {
    auto size = readImageSize(data);
    if (!size) return std::unexpected(size.error());
    if (auto ok = checkSize(*size); !ok) return std::unexpected(ok.error());
    Image img;
    if (isWebp(data)) {
        uint8_t* px = WebPDecodeRGBA(data.data(), data.size(), &img.width, &img.height);
        if (!px) return fail("The WebP image is damaged");
        img.rgba.assign(px, px + static_cast<size_t>(img.width) * img.height * 4);
        WebPFree(px);
        return img;
    }
    int comp = 0;
    stbi_uc* px = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &img.width,
                                        &img.height, &comp, 4);
    if (!px) return fail(std::string("The image could not be decoded: ") + stbi_failure_reason());
    img.rgba.assign(px, px + static_cast<size_t>(img.width) * img.height * 4);
    stbi_image_free(px);
    return img;
}

Image downscale(const Image& image, int maxSide) {
    maxSide = std::max(1, maxSide);
    if (image.width <= maxSide && image.height <= maxSide) return image;
    double factor = static_cast<double>(maxSide) / std::max(image.width, image.height);
    Image out;
    out.width = std::max(1, static_cast<int>(image.width * factor));
    out.height = std::max(1, static_cast<int>(image.height * factor));
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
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
                dst[c] = sum[3] ? static_cast<uint8_t>((sum[c] + sum[3] / 2) / sum[3]) : 0;
            }
            dst[3] = static_cast<uint8_t>((sum[3] + n / 2) / n);
        }
    }
    return out;
}

std::vector<uint8_t> encodePng(const Image& image) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(appendBytes, &out, image.width, image.height, 4, image.rgba.data(),
                           image.width * 4);
    return out;
}

}  // namespace tolva::platform::gfx
