#pragma once

#include <cstdint>
#include <functional>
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

}  // namespace tolva::platform::gfx
