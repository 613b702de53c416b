/*
 * Loads local image files for the view, each path once. loadImageFile() checks the file and its
 * declared size before it decodes, and get() runs it through the background helper and returns
 * what is known so far. The result comes back in a continuation that fills the map entry, and the
 * weak pointer it holds lets it do nothing once the loader has gone.
 */
#include "platform/markdown/file_images.h"

#include <span>

#include "platform/sys/files.h"
#include "platform/sys/read_file.h"

namespace tolva::platform::markdown {
namespace {

// Enough of any supported format to read its declared size.
constexpr std::size_t kHeadBytes = 64 << 10;

// The product is taken in 64 bits: 100000 by 100000 is 10000000000, too large for a 32-bit int.
bool withinCaps(gfx::ImageSize s) {
    return s.width <= gfx::kMaxImageSide && s.height <= gfx::kMaxImageSide &&
           std::int64_t(s.width) * s.height <= gfx::kMaxImagePixels;
}

std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

Result<gfx::Image> loadImageFile(const std::string& path) {
    sys::FileInfo info = sys::examine(path);
    if (!info.regular) return fail("not a regular file");
    if (info.size > kMaxImageFile) return fail("the image file is too large");
    bool declaredOk = false;
    auto file = sys::readRegularFile(path, kHeadBytes, [&](std::string_view head) {
        auto size = gfx::readImageSize(bytesOf(head));
        declaredOk = size && withinCaps(*size);
        return declaredOk;
    });
    if (!file) return std::unexpected(file.error());
    if (!declaredOk) {
        // The first bytes didn't give a size within the caps, so all that was read is tried again;
        // this also finds which error to report.
        auto size = gfx::readImageSize(bytesOf(file->bytes));
        if (!size) return std::unexpected(size.error());
        if (!withinCaps(*size)) return fail("the image is too large");
    }
    auto image = gfx::decodeImage(bytesOf(file->bytes));
    if (!image) return image;
    return gfx::downscale(*image, kMaxImageSide);
}

FileImages::FileImages(std::function<shell::Poster()> poster,
                       std::function<std::uint64_t(std::shared_ptr<const gfx::Image>)> store,
                       std::function<void(std::uint64_t)> release)
    : poster_(std::move(poster)), shared_(std::make_shared<Shared>()) {
    shared_->store = std::move(store);
    shared_->release = std::move(release);
}

FileImages::~FileImages() {
    if (!shared_->release) return;
    for (const auto& [path, image] : shared_->images)
        if (image.id != 0) shared_->release(image.id);
}

Image FileImages::get(const std::string& path) {
    auto [it, fresh] = shared_->images.try_emplace(path);
    // The entry stays whichever way the load ends, so a failed path isn't tried again.
    if (!fresh) return it->second;
    std::weak_ptr<Shared> weak = shared_;
    shell::background(poster_ ? poster_() : shell::Poster(), [path, weak]() -> shell::Continuation {
        // This part may run off the UI thread, so it touches only the file; the map has no lock
        // and is left to the continuation.
        auto result = loadImageFile(path);
        return [path, weak, result = std::move(result)]() mutable {
            auto shared = weak.lock();
            if (!shared) return;
            Image& im = shared->images[path];
            if (!result || !shared->store) {
                im.state = Image::State::failed;
                return;
            }
            ui::Size size{float(result->width), float(result->height)};
            im.id = shared->store(std::make_shared<const gfx::Image>(std::move(*result)));
            im.state = im.id ? Image::State::ready : Image::State::failed;
            im.size = size;
        };
    });
    // Read after the call, as without a poster the load has already finished.
    return shared_->images[path];
}

}  // namespace tolva::platform::markdown
