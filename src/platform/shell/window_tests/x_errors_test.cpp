#include <gtest/gtest.h>

#include "platform/shell/application.h"
#include "platform/shell/x11_errors.h"
// Last: its macros (None, Bool) clash with the names above.
#include <X11/Xlib.h>

namespace tolva::platform::shell {
namespace {

// A request naming a window already gone, as SDL's wake-up may send one: the
// program reports it and goes on, where Xlib's own handler would end it.
TEST(XErrors, AnErrorIsReportedAndTheProgramGoesOn) {
    ApplicationOptions o;
    o.watchSystemAppearance = false;
    auto app = Application::create(o);
    ASSERT_TRUE(app) << app.error().message;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const int before = xErrorsReported();
    const ::Window gone =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    XMapWindow(display, gone);
    XSync(display, False);
    EXPECT_EQ(xErrorsReported(), before + 1);
    XCloseDisplay(display);
}

}  // namespace
}  // namespace tolva::platform::shell
