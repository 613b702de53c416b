#pragma once

#include "platform/gfx/image.h"

namespace tolva::platform::gfx {

// The pixels of the framebuffer bound now (width × height from its bottom-left
// corner), top row first, for test artifacts and window snapshots. Needs a
// current GL context.
Image readFramebuffer(int width, int height);

}  // namespace tolva::platform::gfx
