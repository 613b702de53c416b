/*
 * Installs a process-wide Xlib error handler that prints each protocol error it is handed, counts
 * it and returns, so that the program carries on.
 */
#include "platform/shell/x11_errors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace tolva::platform::shell {
namespace {

std::atomic<int> reported{0};

int report(Display* display, XErrorEvent* e) {
    char text[128] = "";
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "tolva: X error, going on: %s (request %d.%d, resource 0x%lx)\n", text,
                 int(e->request_code), int(e->minor_code), e->resourceid);
    // Relaxed order is enough, as the count guards no other data.
    reported.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

}  // namespace

void reportXErrorsAndGoOn() {
    XSetErrorHandler(report);
}

int xErrorsReported() {
    return reported.load(std::memory_order_relaxed);
}

}  // namespace tolva::platform::shell
