// The quick panel in a real window under the virtual X server, driven by
// xdotool: typed keys reach the palette's input, Down moves its selection,
// and pictures of the palette with a query and of go to file, dark, light
// and in Chinese, stay in the build folder for the developer to judge.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/commands/package_init.h"
#include "app/panel/goto_panel.h"
#include "app/panel/install.h"
#include "app/panel/pickers.h"
#include "app/project/project_testing.h"
#include "app/window/images.h"
#include "app/window/window_tests/ui_thread_testing.h"
#include "app/window/window_view.h"
#include "app/workspace/workspace_testing.h"
#include "editor/syntax/languages.h"
#include "platform/gfx/window_painter.h"
#include "platform/msgfmt/registry.h"
#include "platform/shell/application.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

namespace tolva::app::panel {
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

// The script finds the window by this title, so the window options and focusWindow have to use the
// same string.
constexpr const char* kPanelTitle = "tolva-panel-window-test";

TEST(PanelReal, PaletteAndGotoPictures) {
    initPackage();
    shell::ApplicationOptions options;
    // The test sets the dark and light themes itself, so it must not follow the desktop's
    // appearance.
    options.watchSystemAppearance = false;
    auto created = shell::Application::create(options);
    ASSERT_TRUE(created) << created.error().message;
    shell::Application& app = **created;

    project::fake::Hooks hooks;
    fake::Workspace ws;
    // Real files: opening go to file indexes the folder.
    project::fake::TempDir dir;
    // Two of these paths contain "panel" and one contains 说明, so both go to file queries further
    // down have something to match.
    for (const char* rel :
         {"src/app/panel/panel_view.cpp", "src/app/panel/goto_panel.cpp", "docs/说明文档.md",
          "src/app/window/window_view.h", "README.md", "src/editor/state.h", "tests/面板测试.cpp"})
        dir.write(rel);
    auto d =
        ws.open(dir.write("main.c"), "// 中文注释：快速面板\nint main(void) {\n    return 0;\n}\n");
    d->st.Document->SetLanguage(editor::LanguageFor("main.c"));
    ws.open(dir.write("notes.md"), "# Notes\n");
    ws.w->set->ContentFont = "DejaVu Sans Mono";
    hooks.host(*ws.w).proj.folders = {dir.path};

    platform::text::HarfBuzzTextSystem text;
    // The window is made only in onReady, but the frame callback and the script use it as well, so
    // its owner lives out here for the whole run.
    std::shared_ptr<shell::Window> native;
    window::WindowView view(ws.w);
    installPanel(view.core().hooks, ws.w, view);
    ui::Window toolkit([&](ui::Context& c) { return view.build(c); }, app.clock(), text);
    toolkit.setTheme(ui::defaultTheme(true));
    view.attach(toolkit);
    window::ImageStore images;
    std::unique_ptr<gfx::WindowPainter> painter;

    // A one-picture request: the script puts a file name here, the next painted frame is saved
    // under it, and the empty string tells the script that the frame has been handled.
    std::string shotName;
    int shots = 0;
    // The script's thread fills this in and the test reads it only after the join, so it needs no
    // lock.
    struct Seen {
        bool found = false, typed = false, moved = false, pictures = false;
    } seen;
    std::thread script;
    app.onReady([&] {
        shell::WindowOptions o;
        o.title = kPanelTitle;
        o.width = 1000;
        o.height = 640;
        native = *app.createWindow(o);
        ws.w->win = std::make_shared<NativeWindow>();
        painter = std::make_unique<gfx::WindowPainter>(*native, toolkit, text, images.source());
        // Painting comes first, so the picture holds this frame. The name is cleared even when
        // saving fails, which ends the script's wait; shots counts only the pictures that were
        // saved.
        native->onFrame([&](const shell::Frame& f) {
            painter->paint(f);
            if (shotName.empty()) return;
            if (saveFrame(f, shotName)) ++shots;
            shotName.clear();
        });
        // The main thread is busy in app.run, so the xdotool calls and the waits run on a thread
        // of their own, and changes to the panel are handed to the UI thread.
        script = std::thread([&] {
            seen.found = focusWindow(kPanelTitle);
            if (seen.found) {
                onUiThread(app, [&] {
                    showCommandPalette(*ws.w);
                    native->requestRebuild();
                    return true;
                });
                // Typed once the palette's input has the keys.
                eventually(app, [&] {
                    // The panel pointer is null until the palette is shown. The input is looked up
                    // by its key inside the panel's key and compared with the focused node, since
                    // keys sent earlier would go elsewhere.
                    const auto& p = windowPanel(*ws.w).panel;
                    const ui::Node* input =
                        p ? toolkit.find(ui::Key::within(p->key, "input")) : nullptr;
                    return input && toolkit.focusedNode() == input;
                });
                run("xdotool type --delay 40 'font'");
                // The whole query is compared, so a lost or doubled key fails as surely as no key.
                seen.typed = eventually(app, [&] {
                    const auto& p = windowPanel(*ws.w).panel;
                    return p && p->query == "font";
                });
                run("xdotool key --delay 40 Down");
                seen.moved = eventually(app, [&] {
                    const auto& p = windowPanel(*ws.w).panel;
                    return p && p->sel == 1;
                });
                // The theme, the panel and the file name change in one UI task, so no frame can be
                // saved with only part of them set.
                const auto shoot = [&](std::string name, bool dark, auto open) {
                    onUiThread(app, [&, dark] {
                        view.setBaseTheme(ui::defaultTheme(dark));
                        open();
                        shotName = name;
                        native->requestRebuild();
                        return true;
                    });
                    // Waiting for the name to clear keeps the next call from overwriting a request
                    // that is still pending.
                    eventually(app, [&] { return shotName.empty(); });
                };
                for (bool dark : {true, false}) {
                    const std::string tone = dark ? "dark" : "light";
                    shoot("panel-palette-" + tone + ".png", dark, [&] {
                        showCommandPalette(*ws.w);
                        // The query is set directly here, as typing was checked above; the panel
                        // must already exist, so showing the palette comes first.
                        windowPanel(*ws.w).panel->query = "font";
                    });
                    shoot("panel-goto-" + tone + ".png", dark, [&] { showGoto(*ws.w, ""); });
                }
                shoot("panel-goto-query.png", true, [&] { showGoto(*ws.w, "panel"); });
                // Messages take their locale from this hook while the toolkit has its own, so the
                // first Chinese picture switches the toolkit too.
                platform::msgfmt::setLocaleHook([] { return std::string("zh-Hans"); });
                shoot("panel-palette-zh.png", true, [&] {
                    toolkit.setLocale("zh-Hans");
                    showCommandPalette(*ws.w);
                    windowPanel(*ws.w).panel->query = "Go";
                });
                shoot("panel-goto-zh.png", false, [&] { showGoto(*ws.w, "说明"); });
                platform::msgfmt::setLocaleHook(nullptr);
                // Four pictures come from the loop, two panels in two tones, then one with a query
                // and two in Chinese: 4 + 1 + 2 = 7. A failed save leaves the count short.
                seen.pictures = eventually(app, [&] { return shots == 7; });
            }
            // This stands outside the branch above, so the application also quits when the window
            // was not found.
            app.post([&] { app.quit(); });
        });
    });
    ASSERT_TRUE(app.run());
    script.join();
    // The painter refers to the window, the toolkit and the image store, so it goes while they
    // still exist.
    painter.reset();
    ASSERT_TRUE(seen.found) << "xdotool found no window";
    EXPECT_TRUE(seen.typed) << "typed keys reach the palette's input";
    EXPECT_TRUE(seen.moved) << "Down moves the selection over the focused input";
    EXPECT_TRUE(seen.pictures);
}

}  // namespace
}  // namespace tolva::app::panel
