// Find in files and the window's find bar in a real window under the virtual
// X server: a query typed into the bar's Find field and Enter fill the
// results tab; pictures of the bar over the highlighted results and of an
// editor's find bar with its replace row, dark and light, in Chinese, stay
// in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/commands/package_init.h"
#include "app/project/project_testing.h"
#include "app/search/install.h"
#include "app/window/images.h"
#include "app/window/window_tests/ui_thread_testing.h"
#include "app/window/window_view.h"
#include "app/workspace/workspace_testing.h"
#include "platform/gfx/window_painter.h"
#include "platform/msgfmt/registry.h"
#include "platform/shell/application.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

namespace tolva::app::search {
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

// Used both as the window's title and as the text focusWindow looks for, so the two cannot drift
// apart.
constexpr const char* kTitle = "tolva-search-window-test";

// Two threads work here: the test's own runs the application loop, and the script thread types
// with xdotool, changes the view through onUiThread and waits with eventually. The script stores
// its outcomes in the locals below, which are checked after the join. The callbacks capture those
// locals by reference, so they must outlive the loop.
TEST(SearchWindow, FindFromTheBarAndPictures) {
    initPackage();
    platform::msgfmt::setLocaleHook([] { return std::string("zh-Hans"); });
    project::fake::TempDir t;
    // The second line is the first to hold the query "window"; the comment above it has the
    // Chinese word alone. That makes 2 the line number expected at the end.
    t.write("src/main.c", "// 窗口的分组\nint window = 0;\nint main(void) { return window; }\n");
    t.write("notes.md", "# 窗口\n\nThe window keeps one find state.\n");
    shell::ApplicationOptions options;
    // The pictures switch between dark and light themselves, so a change of the system's
    // appearance must not interfere.
    options.watchSystemAppearance = false;
    auto created = shell::Application::create(options);
    ASSERT_TRUE(created) << created.error().message;
    shell::Application& app = **created;

    fake::Workspace ws;
    auto doc = ws.open(t.path + "/draft.txt", "window 窗口\nanother window line\n");
    ws.w->focused = {ws.w->groups[0], doc};
    ws.w->set->ContentFont = "DejaVu Sans Mono";

    platform::text::HarfBuzzTextSystem text;
    std::shared_ptr<shell::Window> native;
    window::WindowView view(ws.w);
    std::shared_ptr<Search> search = installSearch(view.core().hooks, ws.w, view);
    ui::Window toolkit([&](ui::Context& c) { return view.build(c); }, app.clock(), text);
    toolkit.setTheme(ui::defaultTheme(true));
    view.attach(toolkit);
    window::ImageStore images;
    std::unique_ptr<gfx::WindowPainter> painter;

    // A non-empty name asks the frame callback for one picture. The callback clears it, which
    // tells the waiting script that the frame has been handled.
    std::string shotName;
    int shots = 0;
    bool found = false, searched = false, pictures = false;
    std::string resultsText;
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
            // Painting comes first, so the saved picture shows this frame's content.
            painter->paint(f);
            if (shotName.empty()) return;
            // A failed save still clears the name: the script moves on instead of waiting out its
            // time, and the missing picture shows up in the final count.
            if (saveFrame(f, shotName)) ++shots;
            shotName.clear();
        });
        // Started after the window and the painter exist, since its first step looks for the
        // window.
        script = std::thread([&] {
            // A failure is just stored. Leaving the script here would skip the quit at its end,
            // and app.run() would go on.
            found = focusWindow(kTitle);
            onUiThread(app, [&] {
                // The folder to search is set before the bar opens, so the typed query runs in the
                // temporary folder.
                search->fif.where = t.path;
                search->showFindInFiles("");
                native->requestRebuild();
                return true;
            });
            // The bar focuses its Find field: type the query and run it.
            run("sleep 0.3 && xdotool type --delay 40 window && xdotool key --delay 40 Return");
            searched = eventually(
                app,
                [&] {
                    // There may be no results tab yet; answering false makes eventually ask again
                    // until the time is up.
                    const auto tab = search->fif.tab.lock();
                    if (!tab || tab->st.Document->String().find("main.c:") == std::string::npos)
                        return false;
                    // Copied out because the checks run after the loop has ended.
                    resultsText = tab->st.Document->String();
                    return true;
                },
                8s);
            // Takes one picture in one theme: "search-find-bar" with dark set becomes
            // "search-find-bar-dark.png".
            auto picture = [&](std::string name, bool dark) {
                onUiThread(app, [&, name, dark] {
                    view.setBaseTheme(ui::defaultTheme(dark));
                    shotName = name + (dark ? "-dark.png" : "-light.png");
                    native->requestRebuild();
                    return true;
                });
                // Without this wait the next call could overwrite the name before a frame had used
                // it.
                eventually(
                    app, [&] { return shotName.empty(); }, 8s);
            };
            // No rebuild is requested here, as picture requests one itself.
            onUiThread(app, [&] {
                search->fif.replace = "窗";
                search->showFindInFiles("");
                return true;
            });
            for (bool dark : {true, false})
                picture("search-results-bar", dark);
            // The bar over the results is closed before the editor's own opens, so the next
            // pictures show the find bar with its replace row.
            onUiThread(app, [&] {
                search->closeFindInFiles();
                ws.w->show(doc);
                doc->st.ensure();
                // Characters 0 to 6 of the draft are its first word, "window".
                doc->st.Select(0, 6);
                search->showFind(true);
                native->requestRebuild();
                return true;
            });
            run("sleep 0.4");
            for (bool dark : {true, false})
                picture("search-find-bar", dark);
            // Two bars in two themes make four pictures; fewer means that a save failed or a frame
            // never came.
            pictures = eventually(
                app, [&] { return shots == 4; }, 8s);
            // Posted as the script's last step, because it ends the loop that the earlier
            // onUiThread calls depend on.
            app.post([&] { app.quit(); });
        });
    });
    ASSERT_TRUE(app.run());
    // Joined after the loop has ended: joining earlier would block the thread that has to answer
    // the script.
    script.join();
    painter.reset();
    platform::msgfmt::setLocaleHook(nullptr);
    // Checked first and fatal, since without focus the typed query goes astray and the later
    // failures would only follow from that.
    ASSERT_TRUE(found) << "xdotool found no window";
    EXPECT_TRUE(searched) << resultsText;
    EXPECT_NE(resultsText.find(t.path + "/src/main.c:"), std::string::npos);
    // A hit is shown as four spaces, the line number, a colon and the line's text.
    EXPECT_NE(resultsText.find("    2: int window = 0;"), std::string::npos);
    EXPECT_TRUE(pictures);
}

}  // namespace
}  // namespace tolva::app::search
