// The quick panel in a real window under the virtual X server, driven by
// xdotool: typed keys reach the palette's input, Down moves its selection,
// and pictures of the palette with a query and of go to file, dark, light
// and in Chinese, stay in the build folder for the developer to judge.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/project/project_testing.h"
#include "app/ui/panel/goto_panel.h"
#include "app/ui/panel/install.h"
#include "app/ui/panel/pickers.h"
#include "app/ui/window/window_tests/real_window_testing.h"
#include "app/ui/window/window_view.h"
#include "editor/syntax/languages.h"
#include "platform/msgfmt/registry.h"
#include "platform/shell/application.h"
#include "platform/ui/palette.h"

namespace tolva::app::panel {
namespace {

namespace ui = platform::ui;
namespace shell = platform::shell;

constexpr const char* kPanelTitle = "tolva-panel-window-test";

using PanelReal = window::testing_ui::RealWindowTest;

// The callback given to runWindow does the driving and notes each outcome in `seen`; the
// expectations after it read those flags. An ASSERT inside the callback returns from the callback
// alone, so a step it skips leaves its flag false and the test still fails at the end.
TEST_F(PanelReal, PaletteAndGotoPictures) {
    fake::Workspace ws;
    project::fake::RecordingSlots slots{*ws.services};
    // Real files: opening go to file indexes the folder.
    project::fake::TempDir dir;
    // The paths matter to the queries below: "panel" occurs in the first two, and "说明" in the name
    // of the file under docs.
    for (const char* rel : {"src/app/ui/panel/panel_view.cpp", "src/app/ui/panel/goto_panel.cpp",
                            "docs/说明文档.md", "src/app/ui/window/window_view.h", "README.md",
                            "src/editor/state.h", "tests/面板测试.cpp"})
        dir.write(rel);
    auto d =
        ws.open(dir.write("main.c"), "// 中文注释：快速面板\nint main(void) {\n    return 0;\n}\n");
    d->state.Document->SetLanguage(editor::LanguageFor("main.c"));
    ws.open(dir.write("notes.md"), "# Notes\n");
    ws.w->set->ContentFont = "DejaVu Sans Mono";
    slots.host(*ws.w).proj.folders = {dir.path};

    // `toolkit` calls `view.build` through a captured reference, so `view` is declared first and
    // destroyed last. `attach` needs the finished toolkit and therefore comes after both.
    window::WindowView view(ws.w);
    installPanel(view.core().slots, ws.w, view);
    ui::Window toolkit([&](ui::Context& c) { return view.build(c); }, app().clock(), text);
    toolkit.setTheme(ui::defaultTheme(true));
    view.attach(toolkit);

    struct Seen {
        bool typed = false, moved = false, pictures = false;
    } seen;
    shell::WindowOptions o;
    o.title = kPanelTitle;
    o.width = 1000;
    o.height = 640;
    ASSERT_TRUE(runWindow(o, toolkit, *ws.w, [&] {
        if (found) {
            // The palette is opened by a direct call and not by a key, so a rebuild is requested
            // for it to enter the element tree.
            onUi([&] {
                showCommandPalette(*ws.w);
                native->requestRebuild();
                return true;
            });
            // Typed once the palette's input has the keys.
            ASSERT_TRUE(eventually([&] {
                // There may be no panel yet, or a panel whose input is not built. The check on
                // `input` keeps a null input from matching a null focused node and ending the wait
                // too early.
                const auto& p = windowPanel(*ws.w).panel;
                const ui::Node* input =
                    p ? toolkit.find(ui::Key::within(p->key, "input")) : nullptr;
                return input && toolkit.focusedNode() == input;
            })) << "the palette's input has the focus";
            run("xdotool type --delay 40 'font'");
            // The keys arrive one by one, so the wait is for the whole word; a partial "fon" does
            // not end it.
            seen.typed = eventually([&] {
                const auto& p = windowPanel(*ws.w).panel;
                return p && p->query == "font";
            });
            run("xdotool key --delay 40 Down");
            // One Down has to bring `sel` to exactly 1, so the query must leave at least two rows
            // to choose from.
            seen.moved = eventually([&] {
                const auto& p = windowPanel(*ws.w).panel;
                return p && p->sel == 1;
            });
            // Sets the theme before opening the panel, within the same step, so that one picture
            // never mixes two themes.
            const auto shootIn = [&](std::string name, bool dark, auto open) {
                shoot(name, [&, dark] {
                    view.setBaseTheme(ui::defaultTheme(dark));
                    open();
                });
            };
            // Two tones with two pictures each give four files, from panel-palette-dark.png to
            // panel-goto-light.png.
            for (bool dark : {true, false}) {
                const std::string tone = dark ? "dark" : "light";
                shootIn("panel-palette-" + tone + ".png", dark, [&] {
                    showCommandPalette(*ws.w);
                    // The panel is dereferenced unchecked, so this must follow the call that opens
                    // it.
                    windowPanel(*ws.w).panel->query = "font";
                });
                shootIn("panel-goto-" + tone + ".png", dark, [&] { showGoto(*ws.w, ""); });
            }
            shootIn("panel-goto-query.png", true, [&] { showGoto(*ws.w, "panel"); });
            // The hook stays set for both Chinese pictures. The toolkit's own locale is set only
            // in the first of them, and the second relies on it.
            platform::msgfmt::setLocaleHook([] { return std::string("zh-Hans"); });
            shootIn("panel-palette-zh.png", true, [&] {
                toolkit.setLocale("zh-Hans");
                showCommandPalette(*ws.w);
                windowPanel(*ws.w).panel->query = "Go";
            });
            shootIn("panel-goto-zh.png", false, [&] { showGoto(*ws.w, "说明"); });
            // Cleared so that the Chinese locale does not carry over to whatever runs next in this
            // process.
            platform::msgfmt::setLocaleHook(nullptr);
            // Seven is four pictures from the loop, one of go to file with a query, and two in
            // Chinese. A picture added above needs this number raised too.
            seen.pictures = eventually([&] { return shots == 7; });
        }
    }));
    // Without a window the callback did nothing, so stopping here spares three further failures
    // that would only repeat the cause.
    ASSERT_TRUE(found) << "xdotool found no window";
    EXPECT_TRUE(seen.typed) << "typed keys reach the palette's input";
    EXPECT_TRUE(seen.moved) << "Down moves the selection over the focused input";
    EXPECT_TRUE(seen.pictures);
}

}  // namespace
}  // namespace tolva::app::panel
