#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gfx/image.h"
#include "platform/markdown/view.h"
#include "platform/shell/background.h"

// The view's own image loader for local files: a regular file (links
// followed; never a FIFO or a device) is read and decoded off the UI thread,
// refused when it is larger than `kMaxImageFile` or declares a size above the
// caps of gfx/image.h, shrunk to `kMaxImageSide`, and kept by path until the
// loader goes.
namespace tolva::platform::markdown {

inline constexpr std::int64_t kMaxImageFile = 64 << 20;
inline constexpr int kMaxImageSide = 4096;

class FileImages {
public:
    // `store` keeps a decoded image under a window image number and
    // `release` lets go of one; `poster` gives the window's poster (none yet:
    // loads run on the caller).
    FileImages(std::function<shell::Poster()> poster,
               std::function<std::uint64_t(std::shared_ptr<const gfx::Image>)> store,
               std::function<void(std::uint64_t)> release = {});
    // Lets go of every image it stored; a load still running stores nothing.
    ~FileImages();
    FileImages(const FileImages&) = delete;
    FileImages& operator=(const FileImages&) = delete;

    // The image of an absolute path, its loading started on the first ask.
    Image get(const std::string& path);

private:
    struct Shared {
        std::function<std::uint64_t(std::shared_ptr<const gfx::Image>)> store;
        std::function<void(std::uint64_t)> release;
        std::unordered_map<std::string, Image> images;
    };

    std::function<shell::Poster()> poster_;
    std::shared_ptr<Shared> shared_;
};

// Reads and decodes an image file as the loader does, on the calling thread.
Result<gfx::Image> loadImageFile(const std::string& path);

}  // namespace tolva::platform::markdown
