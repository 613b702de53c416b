/*
 * Turns the bytes of a bitmap into RGBA, or reads only its size. readBmp has readHeader check the
 * header and gather it into a BmpHeader, stops there when no target image is given, and otherwise
 * passes each stored row to convertRow, which picks the palette, 24-bit or mask path by bit depth.
 * The byte readers and convertRow rely on lengths checked beforehand. The header keeps a view of
 * the palette inside the input, so it must not outlive those bytes.
 */
#include <array>
#include <bit>
#include <climits>

#include "base/assert.h"
#include "platform/gfx/image_formats.h"

// Windows and OS/2 bitmaps: uncompressed rows of 1, 4 or 8 bits through a
// palette, 24-bit BGR, and 16 or 32 bits by channel masks. Every field is
// checked against the file before a pixel is read.
namespace tolva::platform::gfx::detail {
namespace {

constexpr size_t kFileHeader = 14;
// The fixed underlying type lets any 32-bit value from the file be cast to this enum, even one
// with no name here; readHeader refuses those along with the run-length codes.
enum class Compression : uint32_t {
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3,
    AlphaBitFields = 6
};

uint32_t u16(std::span<const uint8_t> d, size_t at) {
    return uint32_t{d[at]} | uint32_t{d[at + 1]} << 8;
}
uint32_t u32(std::span<const uint8_t> d, size_t at) {
    return u16(d, at) | u16(d, at + 2) << 16;
}

// One channel of a packed pixel: where its bits sit and how to widen them.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // For 0x7c00 the shift is 10 and max is 31. A zero mask is handled first: countr_zero would
    // give 32, and shifting a 32-bit value that far is undefined.
    static Channel of(uint32_t mask) {
        if (mask == 0) return {};
        int shift = std::countr_zero(mask);
        return {mask, shift, mask >> shift};
    }
    // Scales 0..max to 0..255 with rounding: with max 31, a value of 16 gives (16 * 255 + 15) / 31
    // = 132. The product is taken in 64 bits because a wide mask would overflow 32. A channel
    // without a mask has max 0, so it must return before the division.
    uint8_t read(uint32_t pixel, uint8_t absent) const {
        if (mask == 0) return absent;
        return static_cast<uint8_t>((uint64_t{(pixel & mask) >> shift} * 255 + max / 2) / max);
    }
};

struct BmpHeader {
    ImageSize size;
    bool topDown = false;
    int bits = 0;
    Compression compression = Compression::Rgb;
    std::array<Channel, 4> channels;   // red, green, blue, alpha: packed pixels only
    std::span<const uint8_t> palette;  // 3 or 4 bytes an entry, blue first
    size_t paletteEntry = 4;
    size_t pixels = 0;  // offset of the first row
};

Result<BmpHeader> readHeader(std::span<const uint8_t> d) {
    if (d.size() < kFileHeader + 4) return fail("The BMP image is cut short");
    const uint32_t infoSize = u32(d, kFileHeader);
    const bool core = infoSize == 12;
    if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 64 &&
        infoSize != 108 && infoSize != 124) {
        return fail("The BMP header is of an unknown kind");
    }
    // This covers the fixed-offset reads below: the 12-byte kind ends at offset 26, and the others
    // reach at least 54.
    if (d.size() < kFileHeader + infoSize) return fail("The BMP image is cut short");
    BmpHeader h;
    int64_t width = 0, height = 0;
    uint32_t planes = 0, colorsUsed = 0;
    if (core) {
        width = u16(d, 18);
        height = u16(d, 20);
        planes = u16(d, 22);
        h.bits = static_cast<int>(u16(d, 24));
        h.paletteEntry = 3;
    } else {
        // Goes through int32_t to keep the sign, then into 64 bits so that negating the lowest
        // height, -2147483648, cannot overflow; the INT_MAX check below then refuses it.
        width = static_cast<int32_t>(u32(d, 18));
        height = static_cast<int32_t>(u32(d, 22));
        planes = u16(d, 26);
        h.bits = static_cast<int>(u16(d, 28));
        h.compression = static_cast<Compression>(u32(d, 30));
        colorsUsed = u32(d, 46);
    }
    if (planes != 1) return fail("The BMP header is damaged");
    // A negative height stores the rows top to bottom; a negative width means nothing.
    h.topDown = height < 0;
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) {
        return fail("The image has no pixels");
    }
    h.size = {static_cast<int>(width), static_cast<int>(height)};
    if (h.topDown && h.compression != Compression::Rgb && h.compression != Compression::BitFields &&
        h.compression != Compression::AlphaBitFields) {
        return fail("The BMP header is damaged");
    }

    size_t at = kFileHeader + infoSize;
    switch (h.compression) {
        case Compression::Rgb:
            if (h.bits == 16) {
                h.channels = {Channel::of(0x7c00), Channel::of(0x03e0), Channel::of(0x001f), {}};
            } else if (h.bits == 32) {
                h.channels = {Channel::of(0xff0000), Channel::of(0xff00), Channel::of(0xff), {}};
            } else if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) {
                return fail("The BMP pixel size is not supported");
            }
            break;
        case Compression::BitFields:
        case Compression::AlphaBitFields: {
            // OS/2's 64-byte header gives these codes other meanings.
            if ((h.bits != 16 && h.bits != 32) || infoSize == 64) {
                return fail("The BMP header is damaged");
            }
            const size_t count =
                h.compression == Compression::AlphaBitFields || infoSize >= 56 ? 4 : 3;
            // The masks follow the short header, or sit inside the longer ones.
            size_t masks = infoSize == 40 ? at : kFileHeader + 40;
            // Only masks that follow the header push back the earliest offset for pixels: three of
            // them move it from 54 to 66.
            if (infoSize == 40) at += count * 4;
            if (d.size() < masks + count * 4) return fail("The BMP image is cut short");
            for (size_t c = 0; c < count; ++c) {
                uint32_t mask = u32(d, masks + c * 4);
                if (h.bits == 16 && mask > 0xffff) return fail("The BMP header is damaged");
                // A zero mask leaves the channel empty, so convertRow fills in its default: 0 for
                // a colour, 255 for alpha.
                h.channels[c] = Channel::of(mask);
            }
            break;
        }
        default:
            return fail("The BMP compression is not supported");
    }

    if (h.bits <= 8) {
        const uint32_t most = 1u << h.bits;
        // A count of zero stands for the full palette, 16 entries at 4 bits. A smaller count is
        // allowed, and convertRow paints indexes beyond it black.
        const uint32_t entries = colorsUsed == 0 ? most : colorsUsed;
        if (entries > most) return fail("The BMP header is damaged");
        if (d.size() - at < entries * h.paletteEntry) return fail("The BMP image is cut short");
        h.palette = d.subspan(at, entries * h.paletteEntry);
        at += h.palette.size();
    }
    // Bounding the offset on both sides keeps the rows clear of the header, masks and palette, and
    // lets readBmp subtract it from the file size without wrapping.
    h.pixels = u32(d, 10);
    if (h.pixels < at || h.pixels > d.size()) return fail("The BMP header is damaged");
    return h;
}

// Writes one stored row into `out` as RGBA.
void convertRow(const BmpHeader& h, std::span<const uint8_t> row, uint8_t* out) {
    const int w = h.size.width;
    const size_t entries = h.palette.size() / h.paletteEntry;
    for (int x = 0; x < w; ++x, out += 4) {
        const size_t i = static_cast<size_t>(x);
        if (h.bits <= 8) {
            const size_t perByte = 8 / static_cast<size_t>(h.bits);
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 5 is in byte 2 with
            // shift 8 - 4 * 2 = 0, the low half.
            const unsigned shift =
                static_cast<unsigned>(8 - h.bits * (1 + static_cast<int>(i % perByte)));
            const size_t index = (row[i / perByte] >> shift) & ((1u << h.bits) - 1);
            if (index < entries) {
                const uint8_t* c = &h.palette[index * h.paletteEntry];
                out[0] = c[2];
                out[1] = c[1];
                out[2] = c[0];
            } else {
                out[0] = out[1] = out[2] = 0;
            }
            out[3] = 255;
        } else if (h.bits == 24) {
            const uint8_t* c = &row[i * 3];
            out[0] = c[2];
            out[1] = c[1];
            out[2] = c[0];
            out[3] = 255;
        } else {
            const uint32_t px = h.bits == 16 ? u16(row, i * 2) : u32(row, i * 4);
            out[0] = h.channels[0].read(px, 0);
            out[1] = h.channels[1].read(px, 0);
            out[2] = h.channels[2].read(px, 0);
            out[3] = h.channels[3].read(px, 255);
        }
    }
}

}  // namespace

Result<ImageSize> readBmp(std::span<const uint8_t> data, Image* into) {
    auto header = readHeader(data);
    if (!header) return std::unexpected(header.error());
    const BmpHeader& h = *header;
    if (!into) return h.size;
    TOLVA_ASSERT(into->width == h.size.width && into->height == h.size.height);
    // The caller has checked the size against the caps, so this cannot overflow.
    const size_t stride =
        (static_cast<size_t>(h.size.width) * static_cast<size_t>(h.bits) + 31) / 32 * 4;
    const size_t rows = static_cast<size_t>(h.size.height);
    // Dividing avoids a product of stride and rows that could overflow. Rows are padded to four
    // bytes, so 3 pixels of 24 bits take (72 + 31) / 32 * 4 = 12 bytes, and the last row needs its
    // padding too.
    if ((data.size() - h.pixels) / stride < rows) return fail("The BMP image is cut short");
    const size_t outStride = static_cast<size_t>(h.size.width) * 4;
    for (size_t y = 0; y < rows; ++y) {
        // Bottom-up files store the lowest row first: of 16 rows, output row 0 is stored row 15.
        const size_t stored = h.topDown ? y : rows - 1 - y;
        convertRow(h, data.subspan(h.pixels + stored * stride, stride), &into->rgba[y * outStride]);
    }
    return h.size;
}

}  // namespace tolva::platform::gfx::detail
