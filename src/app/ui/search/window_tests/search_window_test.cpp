// Find in files and the window's find bar in a real window under the virtual
// X server: a query typed into the bar's Find field and Enter fill the
// results tab; pictures of the bar over the highlighted results and of an
// editor's find bar with its replace row, dark and light, in Chinese, stay
// in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/messages.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/project/project_testing.h"
#include "app/ui/search/install.h"
#include "app/ui/window/window_tests/real_window_testing.h"
#include "app/ui/window/window_view.h"
#include "platform/msgfmt/registry.h"
#include "platform/shell/application.h"
#include "platform/ui/palette.h"

namespace tolva::app::search {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;
namespace shell = platform::shell;

constexpr const char* kTitle = "tolva-search-window-test";

using SearchWindow = window::testing_ui::RealWindowTest;

// Runs one window through two stages, the results tab under the find bar and a document with its
// own find bar, and pictures each in both themes. State changes go through onUi and each wait is
// bounded at 8 s, so a stalled step fails instead of hanging.
TEST_F(SearchWindow, FindFromTheBarAndPictures) {
    platform::msgfmt::setLocaleHook([] { return std::string("zh-Hans"); });
    project::fake::TempDir t;
    t.write("src/main.c", "// 窗口的分组\nint window = 0;\nint main(void) { return window; }\n");
    t.write("notes.md", "# 窗口\n\nThe window keeps one find state.\n");

    fake::Workspace ws;
    auto doc = ws.open(t.path + "/draft.txt", "window 窗口\nanother window line\n");
    ws.w->focused = {ws.w->groups[0], doc};
    ws.w->set->ContentFont = "DejaVu Sans Mono";

    window::WindowView view(ws.w);
    std::shared_ptr<Search> search = installSearch(view.core().slots, ws.w, view);
    ui::Window toolkit([&](ui::Context& c) { return view.build(c); }, app().clock(), text);
    toolkit.setTheme(ui::defaultTheme(true));
    view.attach(toolkit);

    bool searched = false, pictures = false;
    std::string resultsText;
    shell::WindowOptions o;
    o.title = kTitle;
    o.width = 1000;
    o.height = 640;
    ASSERT_TRUE(runWindow(o, toolkit, *ws.w, [&] {
        onUi([&] {
            // Keeps the find inside the temporary folder, so the results depend only on the two
            // files written above and the draft's folder content.
            search->fif.where = t.path;
            search->showFindInFiles("");
            native->requestRebuild();
            return true;
        });
        // The bar focuses its Find field: type the query and run it.
        ASSERT_TRUE(eventually([&] { return focusIn(ui::Key("find in files") / "query"); }, 8s))
            << "the Find field has the focus";
        // The keys go to whatever holds the focus, hence the wait for the Find field before this
        // line.
        run("xdotool type --delay 40 window && xdotool key --delay 40 Return");
        searched = eventually(
            [&] {
                const auto tab = search->fif.tab.lock();
                if (!tab || tab->state.Document->String().find("main.c:") == std::string::npos)
                    return false;
                // Copied out while the tab is at hand, so the checks after the window has closed
                // need no access to it.
                resultsText = tab->state.Document->String();
                return true;
            },
            8s);
        // Builds the file name from the stage and the theme, such as search-results-bar-dark.png,
        // and switches the theme as part of the shot.
        auto picture = [&](std::string name, bool dark) {
            shoot(
                name + (dark ? "-dark.png" : "-light.png"),
                [&, dark] { view.setBaseTheme(ui::defaultTheme(dark)); }, 8s);
        };
        // Running the find closes the bar, so it is opened again to appear over the results.
        onUi([&] {
            search->fif.replace = "窗";
            search->showFindInFiles("");
            return true;
        });
        for (bool dark : {true, false})
            picture("search-results-bar", dark);
        onUi([&] {
            search->closeFindInFiles();
            ws.w->show(doc);
            doc->state.ensure();
            // Offsets 0 to 6 cover the first `window` of the draft; the selection is made before
            // the find bar opens.
            doc->state.Select(0, 6);
            search->showFind(true);
            native->requestRebuild();
            return true;
        });
        ASSERT_TRUE(settled(8s)) << "the find bar shown";
        for (bool dark : {true, false})
            picture("search-find-bar", dark);
        // Two stages in two themes make four shots.
        pictures = eventually([&] { return shots == 4; }, 8s);
    }));
    // Cleared ahead of the checks below, so a failing ASSERT there cannot leave the locale set for
    // later tests.
    platform::msgfmt::setLocaleHook(nullptr);
    ASSERT_TRUE(found) << "xdotool found no window";
    EXPECT_TRUE(searched) << resultsText;
    EXPECT_NE(resultsText.find(t.path + "/src/main.c:"), std::string::npos);
    EXPECT_NE(resultsText.find("    2: int window = 0;"), std::string::npos);
    EXPECT_TRUE(pictures);
}

}  // namespace
}  // namespace tolva::app::search
