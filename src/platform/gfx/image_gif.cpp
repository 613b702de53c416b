/*
 * Decodes the first frame of a GIF through giflib, fed from memory. readGif opens the data with
 * readFromSource, then walks the records in file order: readExtension tracks the transparent
 * index, and the first image record goes to readFrame, which ends the walk. The order matters
 * because a graphic control block applies to the frame after it. GifFile closes the decoder on
 * every return path.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/assert.h"
#include "platform/gfx/image_formats.h"

namespace tolva::platform::gfx::detail {
namespace {

struct Source {
    std::span<const uint8_t> data;
    size_t at = 0;
};

// Copies what is left, at most `wanted` bytes, and moves on. At the end of the data it returns
// fewer than asked, which giflib treats as a failed read. `at` never passes the size, so the
// subtraction cannot wrap.
int readFromSource(GifFileType* gif, GifByteType* out, int wanted) {
    auto* source = static_cast<Source*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(std::max(wanted, 0)), source->data.size() - source->at);
    std::memcpy(out, source->data.data() + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

struct CloseGif {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, CloseGif>;

Error gifError(const GifFile& gif) {
    const char* text = GifErrorString(gif->Error);
    return Error{std::string("The GIF image is damaged: ") + (text ? text : "unknown error")};
}

// The transparent colour index a graphic control block names, or -1.
Result<int> readExtension(const GifFile& gif, int transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
        return std::unexpected(gifError(gif));
    }
    // Byte 0 is the sub-block's length, so 4 or more makes bytes 1 to 4 readable: the flags, whose
    // lowest bit says whether an index is given, a two-byte delay and the index. A control block
    // without that bit clears an earlier index; other extensions leave it alone.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        transparent = (block[1] & 1) ? block[4] : -1;
    }
    // The remaining sub-blocks must be read to the end, or the next DGifGetRecordType would start
    // in the middle of this extension.
    while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
            return std::unexpected(gifError(gif));
        }
    }
    return transparent;
}

// Decodes the first frame onto the transparent canvas, clipped to it.
Result<void> readFrame(const GifFile& gif, int transparent, Image& into) {
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return std::unexpected(gifError(gif));
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colors || !colors->Colors) return fail("The GIF image has no colour table");
    if (frame.Width <= 0 || frame.Height <= 0) return fail("The GIF frame has no pixels");
    // A frame may lie partly off the canvas, but its rows are decoded all the same.
    if (frame.Width > kMaxImageSide || frame.Height > kMaxImageSide ||
        int64_t{frame.Width} * frame.Height > kMaxImagePixels) {
        return fail("The image is too large to show");
    }
    std::vector<GifPixelType> row(static_cast<size_t>(frame.Width));
    // Interlaced rows arrive in four passes: every eighth from 0, every eighth
    // from 4, every fourth from 2, every second from 1.
    constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int step = frame.Interlace ? kStep[pass] : 1;
        // With 10 interlaced rows the passes give 0 and 8, then 4, then 2 and 6, then the five odd
        // rows.
        for (int y = frame.Interlace ? kStart[pass] : 0; y < frame.Height; y += step) {
            if (DGifGetLine(gif.get(), row.data(), frame.Width) == GIF_ERROR) {
                return std::unexpected(gifError(gif));
            }
            const int64_t cy = int64_t{frame.Top} + y;
            // The row is skipped only after DGifGetLine has read it, since the compressed stream
            // has to be consumed in order.
            if (cy < 0 || cy >= into.height) continue;
            uint8_t* out = &into.rgba[static_cast<size_t>(cy) * into.width * 4];
            for (int x = 0; x < frame.Width; ++x) {
                const int64_t cx = int64_t{frame.Left} + x;
                const int index = row[static_cast<size_t>(x)];
                // Skipped pixels keep what the canvas held. The last test also guards the lookup,
                // as an index can lie beyond a short colour table.
                if (cx < 0 || cx >= into.width || index == transparent ||
                    index >= colors->ColorCount) {
                    continue;
                }
                const GifColorType& c = colors->Colors[index];
                uint8_t* p = out + cx * 4;
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
                p[3] = 255;
            }
        }
    }
    return {};
}

}  // namespace

Result<ImageSize> readGif(std::span<const uint8_t> data, Image* into) {
    // Declared before `gif` so that it is destroyed after it: giflib holds a pointer to it.
    Source source{data};
    int error = 0;
    GifFile gif(DGifOpen(&source, readFromSource, &error));
    if (!gif) {
        const char* text = GifErrorString(error);
        return fail(std::string("The GIF image is damaged: ") + (text ? text : "unknown error"));
    }
    ImageSize size{gif->SWidth, gif->SHeight};
    // Only the screen size has been read so far, so a file without frames still yields a size
    // here.
    if (!into) return size;
    TOLVA_ASSERT(into->width == size.width && into->height == size.height);
    int transparent = -1;
    while (true) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return std::unexpected(gifError(gif));
        if (type == EXTENSION_RECORD_TYPE) {
            auto t = readExtension(gif, transparent);
            if (!t) return std::unexpected(t.error());
            transparent = *t;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (auto ok = readFrame(gif, transparent, *into); !ok)
                return std::unexpected(ok.error());
            return size;
        } else {
            return fail("The GIF image has no frames");
        }
    }
}

}  // namespace tolva::platform::gfx::detail
