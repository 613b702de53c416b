#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "base/assert.h"
#include "platform/gfx/image_formats.h"

namespace tolva::platform::gfx::detail {
namespace {

// A progressive file re-reads its whole coefficient buffer once per scan; real
// encoders write about ten, a hostile file can ask for thousands.
constexpr int kMaxScans = 500;
// Working memory beyond the pixels: tables, row buffers and the like.
constexpr long kJpegSlack = 16L << 20;

// libjpeg reports errors by calling `error_exit`, which must not return: it jumps
// back to the setjmp in `readJpeg`, past only libjpeg's own C frames.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stop(j_common_ptr c, const char* message) {
    auto* f = reinterpret_cast<JpegFailure*>(c->err);
    std::snprintf(f->message, sizeof f->message, "%s", message);
    std::longjmp(f->jump, 1);
}

[[noreturn]] void onError(j_common_ptr c) {
    char text[JMSG_LENGTH_MAX];
    c->err->format_message(c, text);
    stop(c, text);
}

// Warnings are dropped, except that the data ran out: the file is cut short, and
// decoding on would only fill the declared size with grey.
void onMessage(j_common_ptr c, int level) {
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) stop(c, "the file is cut short");
}

void onProgress(j_common_ptr c) {
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > kMaxScans) stop(c, "the file has too many scans");
}

// Adobe writes CMYK inverted, which is what nearly every CMYK JPEG carries.
void cmykToRgba(Image& image, bool inverted) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        uint8_t* p = &image.rgba[i];
        unsigned k = inverted ? p[3] : 255u - p[3];
        for (int c = 0; c < 3; ++c) {
            unsigned v = inverted ? p[c] : 255u - p[c];
            p[c] = static_cast<uint8_t>((v * k + 127) / 255);
        }
        p[3] = 255;
    }
}

}  // namespace

Result<ImageSize> readJpeg(std::span<const uint8_t> data, Image* into) {
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = onError;
    failure.manager.emit_message = onMessage;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return fail(std::string("The JPEG image is damaged: ") + failure.message);
    }
    jpeg_create_decompress(&info);
    const auto common = reinterpret_cast<j_common_ptr>(&info);
    progress.progress_monitor = onProgress;
    info.progress = &progress;
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) stop(common, "no image");
    ImageSize size{static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
    if (!into) {
        jpeg_destroy_decompress(&info);
        return size;
    }
    TOLVA_ASSERT(into->width == size.width && into->height == size.height);
    // Without a backing store, buffers past this limit fail instead of growing:
    // a progressive file's coefficients may cost no more than the pixels.
    info.mem->max_memory_to_use = static_cast<long>(into->rgba.size()) + kJpegSlack;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_components != 4 || static_cast<int>(info.output_width) != size.width ||
        static_cast<int>(info.output_height) != size.height) {
        stop(common, "unexpected output layout");
    }
    const size_t stride = static_cast<size_t>(size.width) * 4;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = into->rgba.data() + info.output_scanline * stride;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) stop(common, "no more rows");
    }
    jpeg_finish_decompress(&info);
    const bool inverted = info.saw_Adobe_marker;
    jpeg_destroy_decompress(&info);
    if (cmyk) cmykToRgba(*into, inverted);
    return size;
}

}  // namespace tolva::platform::gfx::detail
