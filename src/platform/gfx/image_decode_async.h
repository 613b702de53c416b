#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/gfx/image.h"

namespace tolva::platform::gfx {

// Hands a closure to the thread that should run it (a window's `post`, which
// runs it on the UI thread).
using PostTo = std::move_only_function<void(std::move_only_function<void()>)>;
using DecodeDone = std::move_only_function<void(Result<Image>)>;

// Decodes `data` on a thread of its own, never on the caller's, then passes
// the result to `done` through `post`. Refused sizes and damaged files come
// back as errors, like `decodeImage`.
void decodeImageInBackground(std::vector<std::uint8_t> data, PostTo post, DecodeDone done);

// The bytes of an image file, read on the decode's thread.
using ReadImage = std::move_only_function<Result<std::string>()>;

// An image as it is kept for showing, and the size the file holds.
struct ShownImage {
    Image image;
    ImageSize original;
};
using ShownDone = std::move_only_function<void(Result<ShownImage>)>;

// As above, with the file read by `read` on that thread too and the image
// shrunk so that neither side exceeds `maxSide` (`downscale`). A failed read
// comes back as its error.
void decodeImageInBackground(ReadImage read, int maxSide, PostTo post, ShownDone done);

}  // namespace tolva::platform::gfx
