// The native window's id, apart from window.cpp: the window system's headers
// define macros (None, Status, Bool) that clash with the toolkit's names, so
// they come after every header of ours.
#include "platform/shell/window.h"
// (kept apart so the include sorter leaves the order)
#include <SDL_syswm.h>

namespace tolva::platform::shell {

std::uint64_t Window::x11Id() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ == nullptr || SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return std::uint64_t(info.info.x11.window);
#endif
    return 0;
}

}  // namespace tolva::platform::shell
