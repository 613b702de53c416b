// The settings dialog in a real window under the virtual X server: each of
// its four pages in dark and light, the General and Editor pages in Chinese,
// and a select opened over the dialog by an xdotool click, drawn by the GL
// renderer into pictures kept in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/commands/package_init.h"
#include "app/settings_dialog/settings_dialog.h"
#include "app/window/images.h"
#include "app/window/window_tests/ui_thread_testing.h"
#include "app/window/window_view.h"
#include "app/workspace/workspace_testing.h"
#include "platform/gfx/window_painter.h"
#include "platform/shell/application.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

namespace tolva::app {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;
namespace gfx = platform::gfx;
namespace shell = platform::shell;
using window::testing_ui::eventually;
using window::testing_ui::focusWindow;
using window::testing_ui::onUiThread;
using window::testing_ui::run;
using window::testing_ui::saveFrame;

// Shared by the window options and the xdotool search, so the clicks land in the window this test
// opened.
constexpr const char* kTitle = "tolva-settings-dialog-test";

// The pattern is anchored at both ends, so a window whose title merely contains the name does not
// match. The search leaves the found window on xdotool's stack, where the chained command in
// `rest` can name it as %1.
std::string onWindow(const std::string& rest) {
    return std::string("xdotool search --name '^") + kTitle + "$' " + rest;
}

// One picture: the page, the mode and the interface locale.
struct Shot {
    std::string page;
    bool dark;
    // Goes to setLocale as it stands; when empty, the picture's file name gets no locale suffix.
    std::string locale;
};

// The main thread runs the application while a second thread plays the user: it changes state
// through onUiThread, sends real pointer input with xdotool and waits for pictures. With the
// select's field found, 21 pictures are asked for: 11 from the list, 8 from the four scrolled
// pages and 2 around the select.
TEST(SettingsDialogReal, PagesInBothModesAndChineseAndAnOpenSelect) {
    initPackage();
    shell::ApplicationOptions options;
    options.watchSystemAppearance = false;
    auto created = shell::Application::create(options);
    ASSERT_TRUE(created) << created.error().message;
    shell::Application& app = **created;

    fake::Workspace ws;
    ws.w->set->ContentFont = "DejaVu Sans Mono";
    platform::text::HarfBuzzTextSystem text;
    std::shared_ptr<shell::Window> native;
    window::WindowView view(ws.w);
    ui::Window toolkit([&](ui::Context& c) { return view.build(c); }, app.clock(), text);
    toolkit.setTheme(ui::defaultTheme(true));
    view.attach(toolkit);
    window::ImageStore images;
    window::IconCache icons(images);
    installSettingsDialog(view.core().hooks, ws.w, view, icons, text);
    std::unique_ptr<gfx::WindowPainter> painter;

    // A name here is a request to the frame handler, and its clearing is the answer the script
    // waits for. `wanted` counts requests and `shots` successful saves, so a picture that was not
    // saved shows as a difference at the end.
    std::string shotName;  // set on the UI thread: the next frame is kept
    int shots = 0;
    int wanted = 0;
    bool found = false, popup = false;
    std::thread script;
    app.onReady([&] {
        shell::WindowOptions o;
        o.title = kTitle;
        o.width = 1000;
        o.height = 640;
        native = *app.createWindow(o);
        ws.w->win = std::make_shared<NativeWindow>();
        painter = std::make_unique<gfx::WindowPainter>(*native, toolkit, text, images.source());
        native->onFrame([&](const shell::Frame& f) {
            painter->paint(f);
            // Frames nobody asked for are painted but not kept. The name is cleared below even
            // when saving fails, so the script moves on and the failure is left to the final
            // count.
            if (shotName.empty()) return;
            if (saveFrame(f, shotName)) ++shots;
            shotName.clear();
        });
        // The script sleeps and waits for frames, which would hold up those very frames if it ran
        // on the UI thread.
        script = std::thread([&] {
            found = focusWindow(kTitle);
            auto picture = [&](const Shot& s, const std::string& name) {
                onUiThread(app, [&] {
                    ws.w->set->Appearance = s.dark ? "dark" : "light";
                    toolkit.setLocale(s.locale);
                    showSettings(*ws.w);
                    prefsOf(*ws.w).page = s.page;
                    native->requestRebuild();
                    return true;
                });
                // Two frames: the first settles the new theme and fonts.
                std::this_thread::sleep_for(150ms);
                // The name is set in a second step, after the pause; set together with the new
                // theme, it would keep the first, unsettled frame.
                onUiThread(app, [&] {
                    shotName = name;
                    native->requestRebuild();
                    return true;
                });
                ++wanted;
                // The next request must not overwrite the name before a frame has taken it.
                eventually(app, [&] { return shotName.empty(); });
            };
            std::vector<Shot> list;
            for (const char* page : {"general", "appearance", "fonts", "editor"})
                for (bool dark : {true, false})
                    list.push_back({page, dark, ""});
            list.push_back({"general", true, "zh-Hans"});
            list.push_back({"editor", false, "zh-Hans"});
            list.push_back({"fonts", true, "zh-Hans"});
            // Names come out as settings-general-dark.png or, with a locale,
            // settings-editor-light-zh-Hans.png.
            for (const Shot& s : list)
                picture(s, "settings-" + s.page + "-" + (s.dark ? "dark" : "light") +
                               (s.locale.empty() ? "" : "-" + s.locale) + ".png");
            // The ends of the long pages: the preview, the diff layout cards
            // and the dark theme cards, scrolled to by the wheel.
            for (const Shot& s : {Shot{"fonts", true, ""}, Shot{"editor", false, ""},
                                  Shot{"appearance", true, ""}, Shot{"fonts", false, "zh-Hans"}}) {
                // Opens the page by the same steps as the other pictures. The four rounds share
                // this file name, while each end picture gets its own.
                picture(s, "settings-unscrolled.png");
                // The pointer must be over the page before the wheel turns, since the second
                // command names no window. Button 5 is wheel down: 40 clicks, 10 ms apart, take
                // about 0.4 seconds.
                run(onWindow("mousemove --window %1 600 400") +
                    " && xdotool click --repeat 40 --delay 10 5");
                std::this_thread::sleep_for(200ms);
                onUiThread(app, [&] {
                    shotName = "settings-" + s.page + "-end-" + (s.dark ? "dark" : "light") +
                               (s.locale.empty() ? "" : "-" + s.locale) + ".png";
                    native->requestRebuild();
                    return true;
                });
                ++wanted;
                eventually(app, [&] { return shotName.empty(); });
            }
            // A select opened by a click shows its menu above the dialog.
            picture({"general", false, ""}, "settings-before-select.png");
            auto field = onUiThread(app, [&] { return toolkit.boundsOf("settings language"); });
            // Without a window or the field's bounds there is nothing to click; `popup` then stays
            // false and the test fails on that instead of waiting.
            if (found && field) {
                const ui::Rect r = *field;
                // Aims at the middle of the field: one at x 500 that is 200 wide is clicked at x
                // 600.
                run(onWindow("mousemove --window %1 " + std::to_string(int(r.x + r.w / 2)) + " " +
                             std::to_string(int(r.y + r.h / 2))) +
                    " click 1");
                // Asks for an overlay on the Popup layer, so an overlay on another layer does not
                // pass for the menu.
                popup = eventually(app, [&] {
                    for (ui::Node* n : toolkit.overlays())
                        if (n->overlay && n->overlay->layer == ui::Layer::Popup) return true;
                    return false;
                });
                onUiThread(app, [&] {
                    shotName = "settings-select-open.png";
                    native->requestRebuild();
                    return true;
                });
                ++wanted;
                eventually(app, [&] { return shotName.empty(); });
            }
            eventually(app, [&] { return shots == wanted; });
            // Ends app.run() on the main thread, which then joins this script.
            app.post([&] { app.quit(); });
        });
    });
    ASSERT_TRUE(app.run());
    // The script writes `found`, `popup` and `wanted` and uses the locals above by reference, so
    // it must have ended before they are read or destroyed.
    script.join();
    painter.reset();
    ASSERT_TRUE(found) << "xdotool found no window";
    EXPECT_TRUE(popup) << "the select's menu opened over the dialog";
    EXPECT_EQ(shots, wanted);
}

}  // namespace
}  // namespace tolva::app
