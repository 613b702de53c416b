// The native window's X11 and GLX parts, apart from window.cpp: the window
// system's headers define macros (None, Status, Bool) that clash with the
// toolkit's names, so they come after every header of ours.
#include "platform/shell/window.h"
// (kept apart so the include sorter leaves the order)
#include <SDL_syswm.h>
#include <epoxy/glx.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tolva::platform::shell {
namespace {

// The X display of an SDL window on X11; null elsewhere.
Display* x11Display(SDL_Window* window, ::Window* id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        *id = info.info.x11.window;
        return info.info.x11.display;
    }
#endif
    return nullptr;
}

}  // namespace

std::uint64_t Window::x11Id() const {
    ::Window id = 0;
    return x11Display(window_, &id) != nullptr ? std::uint64_t(id) : 0;
}

std::optional<PointerNow> Window::pointerNow() const {
    ::Window id = 0;
    Display* display = x11Display(window_, &id);
    if (display == nullptr) return std::nullopt;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, id, &root, &child, &rootX, &rootY, &x, &y, &mask))
        return std::nullopt;  // on another screen
    return PointerNow{{float(rootX), float(rootY)}, (mask & Button1Mask) != 0};
}

bool Window::canCopySubBuffer() const {
    ::Window id = 0;
    Display* display = x11Display(window_, &id);
    // SDL draws through GLX on X11 unless asked for EGL.
    if (display == nullptr || glXGetCurrentContext() == nullptr) return false;
    if (!epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer"))
        return false;
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string_view renderer = name != nullptr ? name : "";
    return renderer.starts_with("llvmpipe") || renderer.starts_with("softpipe");
}

bool Window::copySubBuffers(std::span<const ui::Rect> pixels, int width, int height) const {
    ::Window id = 0;
    Display* display = x11Display(window_, &id);
    if (display == nullptr) return false;
    // The driver learns a new window size only at a swap: a size the loop
    // has not heard of yet is left to one, since a copy outside the
    // driver's image is an X error that ends the program.
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(display, id, &root, &x, &y, &w, &h, &border, &depth) == 0 || int(w) != width ||
        int(h) != height)
        return false;
    for (const ui::Rect& r : pixels) {
        int x0 = std::clamp(int(std::floor(r.x)), 0, width);
        int y0 = std::clamp(int(std::floor(r.y)), 0, height);
        int x1 = std::clamp(int(std::ceil(r.right())), 0, width);
        int y1 = std::clamp(int(std::ceil(r.bottom())), 0, height);
        // GLX counts rows from the bottom.
        if (x1 > x0 && y1 > y0)
            glXCopySubBufferMESA(display, id, x0, height - y1, x1 - x0, y1 - y0);
    }
    return true;
}

}  // namespace tolva::platform::shell
