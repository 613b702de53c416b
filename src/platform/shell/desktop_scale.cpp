#include "platform/shell/desktop_scale.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/display_scale.h"

namespace tolva::platform::shell {

namespace {

// The X resource manager string of the server in `DISPLAY`; empty without
// one. A connection of its own, since the string is read when it opens.
std::string xResources() {
    if (std::getenv("DISPLAY") == nullptr) return {};
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {};
    const char* text = XResourceManagerString(display);
    std::string out = text != nullptr ? text : "";
    XCloseDisplay(display);
    return out;
}

}  // namespace

float desktopScale() {
    const char* gdk = std::getenv("GDK_SCALE");
    std::optional<std::string_view> gdkScale;
    if (gdk != nullptr) gdkScale = gdk;
    return ui::displayScale(xResources(), gdkScale);
}

}  // namespace tolva::platform::shell
