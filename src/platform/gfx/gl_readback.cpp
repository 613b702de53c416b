/*
 * Copies the bound framebuffer into an RGBA image and flips it in place, so that row 0 is the top.
 */
#include "platform/gfx/gl_readback.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace tolva::platform::gfx {

Image readFramebuffer(int width, int height) {
    Image out;
    out.width = std::max(0, width);
    out.height = std::max(0, height);
    std::size_t row = std::size_t(out.width) * 4;
    out.rgba.resize(row * std::size_t(out.height));
    // Negative sizes became 0, so they end here before any GL call.
    if (out.rgba.empty()) return out;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // GL rows run bottom up.
    std::vector<std::uint8_t> swap(row);
    // The outer rows swap inwards; with an odd height the middle row stays put.
    for (int y = 0; y < out.height / 2; ++y) {
        std::uint8_t* a = out.rgba.data() + std::size_t(y) * row;
        std::uint8_t* b = out.rgba.data() + std::size_t(out.height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return out;
}

}  // namespace tolva::platform::gfx
