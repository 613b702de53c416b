/*
 * Checks that the X resource Xft.dpi decides a window's pixel size, its frame scale and where its
 * pointer events land. For each case the resource is set before the application is created, then a
 * window opens and one press is pushed through SDL's queue. The callbacks fill locals that are
 * checked once the loop has ended.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/shell/application.h"

// Last: Xlib's macros (None, Status …) would clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tolva::platform::shell {
namespace {

using std::chrono::milliseconds;

// Sets the X server's resource string (as xrdb would); empty removes it.
void setResources(const std::string& text) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Atom rm = XInternAtom(d, "RESOURCE_MANAGER", False);
    if (text.empty()) {
        XDeleteProperty(d, DefaultRootWindow(d), rm);
    } else {
        // Format 8 means single bytes, so the element count is the text's size in bytes.
        XChangeProperty(d, DefaultRootWindow(d), rm, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    }
    // Waits until the server has handled the change, so an application connecting afterwards finds
    // it.
    XSync(d, False);
    XCloseDisplay(d);
}

Uint32 sdlIdOf(const std::string& title) {
    for (Uint32 id = 1; id < 1000; id++) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (w != nullptr && title == SDL_GetWindowTitle(w)) return id;
    }
    // SDL never gives a window the id 0, so it can stand for no match.
    return 0;
}

// The desktop's Xft.dpi sizes a window in device pixels, lays it out and
// delivers its pointer in device-independent ones, and draws at the scale.
TEST(DesktopScale, XftDpiScalesWindowsAndTheirInput) {
    ::unsetenv("GDK_SCALE");
    struct Case {
        const char* resources;
        float scale;
    };
    // 96 dpi is scale 1, so 120 gives 1.25 and 192 gives 2. Both are exact as floats, which lets
    // the checks below compare with EXPECT_EQ. In the second case the entry has to be found behind
    // another line.
    const Case cases[] = {{"Xft.dpi:\t120\n", 1.25f}, {"Xft.antialias:\t1\nXft.dpi:\t192\n", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources);
        setResources(c.resources);
        ApplicationOptions o;
        o.watchSystemAppearance = false;
        auto app = Application::create(o);
        ASSERT_TRUE(app) << app.error().message;
        Application& a = **app;
        EXPECT_EQ(a.interfaceScale(), c.scale);
        a.timers().after(std::chrono::seconds(30), [&a] {
            ADD_FAILURE() << "the test did not end its loop";
            a.quit();
        });
        ui::Size content;
        float frameScale = 0;
        int pixelWidth = 0;
        std::vector<ui::Point> presses;
        a.onReady([&] {
            WindowOptions w;
            w.title = "tolva-scale-test";
            w.width = 400;
            w.height = 300;
            auto win = *a.createWindow(w);
            win->onFrame([&](const Frame& f) {
                content = f.size;
                frameScale = f.scale;
                pixelWidth = f.pixelWidth;
            });
            win->onEvent([&](const ui::Event& e) {
                if (auto* d = std::get_if<ui::PointerDown>(&e)) presses.push_back(d->pos);
            });
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.windowID = sdlIdOf("tolva-scale-test");
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = SDL_PRESSED;
            e.button.clicks = 1;
            // SDL's position is in device pixels: (100, 50) must arrive as (80, 40) at 1.25 and as
            // (50, 25) at 2.
            e.button.x = 100;
            e.button.y = 50;
            SDL_PushEvent(&e);
            // Leaves time for a frame and the press to come through before the loop ends.
            a.timers().after(milliseconds(300), [&a] { a.quit(); });
        });
        ASSERT_TRUE(a.run());
        EXPECT_NEAR(content.w, 400, 1);
        EXPECT_NEAR(content.h, 300, 1);
        EXPECT_EQ(frameScale, c.scale);
        // The content stays 400 wide at either scale, while the pixels behind it number 500 or
        // 800.
        EXPECT_NEAR(pixelWidth, 400 * c.scale, 1);
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_NEAR(presses[0].x, 100 / c.scale, 0.01);
        EXPECT_NEAR(presses[0].y, 50 / c.scale, 0.01);
    }
    setResources("");
}

}  // namespace
}  // namespace tolva::platform::shell
