// Waits for the screen of $DISPLAY to hold still: two reads of the whole
// screen QUIET_MS apart that hold the same pixels, or LIMIT_MS in all. Ends
// with status 0 either way; 2 when there is no display. One process and two
// reads in memory, where a screenshot per look cost half a second of
// processor time each.
//
//   tolva_screen_settle [QUIET_MS [LIMIT_MS]]     (200 and 10000 by default)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

// FNV-1a over the screen's pixels, row by row (the image's rows may be
// padded past its width).
std::optional<std::uint64_t> screenHash(Display* display) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes at{};
    if (!XGetWindowAttributes(display, root, &at)) return std::nullopt;
    XImage* image =
        XGetImage(display, root, 0, 0, unsigned(at.width), unsigned(at.height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    std::uint64_t h = 1469598103934665603ull;
    const int rowBytes = image->width * (image->bits_per_pixel / 8);
    for (int y = 0; y < image->height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(image->data) +
                          std::ptrdiff_t(y) * image->bytes_per_line;
        for (int x = 0; x < rowBytes; ++x)
            h = (h ^ row[x]) * 1099511628211ull;
    }
    XDestroyImage(image);
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    const long quietMs = argc > 1 ? std::atol(argv[1]) : 200;
    const long limitMs = argc > 2 ? std::atol(argv[2]) : 10000;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "tolva_screen_settle: no display\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    std::optional<std::uint64_t> before = screenHash(display);
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
        const std::optional<std::uint64_t> now = screenHash(display);
        if (now && now == before) break;
        before = now;
    }
    XCloseDisplay(display);
    return 0;
}
