// The window view in a real window under the virtual X server, driven by
// xdotool: a divider dragged writes the window's column fractions, Ctrl+K
// then a chord's key runs its command with text input off meanwhile, and
// pictures of a 2 × 2 grid, dark and light, stay in the build folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/ui/window/element_keys.h"
#include "app/ui/window/window_tests/real_window_testing.h"
#include "app/ui/window/window_view.h"
#include "editor/syntax/languages.h"
#include "platform/shell/application.h"
#include "platform/ui/palette.h"

namespace tolva::app::window {
namespace {

namespace ui = platform::ui;
namespace shell = platform::shell;

constexpr const char* kTitle = "tolva-window-view-test";

const char* const kTexts[] = {
    "package main\n\nimport \"fmt\"\n\n// main greets.\nfunc main() {\n\tfmt.Println(\"hi\")\n}\n",
    "# Notes\n\nThe groups sit in **splits** bound to the window.\n\n- one\n- two\n",
    "{\n  \"name\": \"tolva\",\n  \"version\": 3,\n  \"dark\": true\n}\n",
    "// 中文注释：窗口的分组\nint main(void) {\n    return 0;\n}\n",
};
const char* const kNames[] = {"main.go", "notes.md", "tolva.json", "main.c"};

std::string at(float x, float y) {
    return std::to_string(int(x)) + " " + std::to_string(int(y));
}

using WindowReal = testing_ui::RealWindowTest;

TEST_F(WindowReal, DividerChordAndPictures) {
    fake::Workspace ws;
    ws.w->setLayout(*layoutNamed("Grid: 4"));
    for (int i = 0; i < 4; ++i) {
        ws.w->focusGroup(i);
        auto d = ws.open(std::string("/tmp/tolva-window-test/") + kNames[i], kTexts[i]);
        d->state.Document->SetLanguage(editor::LanguageFor(kNames[i]));
    }
    ws.w->focusGroup(0);
    ws.w->focused = {ws.w->groups[0], ws.w->groups[0]->docs[0]};
    ws.w->set->ContentFont = "DejaVu Sans Mono";

    // The title stays the test's own (no setTitle slot), so xdotool finds the
    // window by it.
    WindowView view(ws.w);
    ui::Window toolkit([&](ui::Context& c) { return view.build(c); }, app().clock(), text);
    toolkit.setTheme(ui::defaultTheme(true));
    view.attach(toolkit);

    struct Seen {
        float colsBefore = 0, colsAfter = 0;
        bool typingOn = false, typingOffInChord = false, ran = false;
        bool pictures = false;
    } seen;
    shell::WindowOptions o;
    o.title = kTitle;
    o.width = 1000;
    o.height = 640;
    ASSERT_TRUE(runWindow(o, toolkit, *ws.w, [&] {
        auto rects = onUi([&] {
            return std::pair(toolkit.boundsOf(elementKey(key(*ws.w->groups[0]))),
                             toolkit.boundsOf(elementKey(key(*ws.w->groups[1]))));
        });
        if (found && rects) {
            auto [g0, g1] = *rects;
            seen.colsBefore = onUi([&] { return ws.w->cols.at(0); }).value_or(0);
            // The divider lies in the gap between the two top groups.
            const float x = (g0.right() + g1.x) / 2;
            const float y = g0.y + g0.h / 2;
            run(onWindow("mousemove --window %1 " + at(x, y)) + " && xdotool mousedown 1");
            // The pointer moves on until the press has reached the divider and
            // the divider follows, then lets go.
            const auto followed = [&] { return ws.w->cols.at(0) < seen.colsBefore - 5; };
            bool dragged = false;
            for (int step = 0; step < 300 && !dragged; ++step) {
                run(onWindow("mousemove --window %1 " + at(x - 150 - float(step % 2), y)));
                dragged = eventually(followed, std::chrono::milliseconds(100));
            }
            run("xdotool mouseup 1");
            ASSERT_TRUE(dragged) << "the fraction follows the divider";
            ASSERT_TRUE(settled()) << "the release is taken";
            seen.colsAfter = onUi([&] { return ws.w->cols.at(0); }).value_or(0);

            run(onWindow("mousemove --window %1 " + at(g0.x + 40, g0.y + g0.h / 2)) + " click 1");
            seen.typingOn = eventually([&] { return SDL_IsTextInputActive() == SDL_TRUE; });
            run("xdotool key --delay 30 ctrl+k");
            // The editor turns its input method off; the platform's text
            // events go on, and the window's glue swallows them.
            seen.typingOffInChord = eventually(
                [&] { return view.core().chords.chord && !toolkit.inputMethodEnabled(); });
            run("xdotool key --delay 30 ctrl+Right");  // focus_next_group
            seen.ran = eventually([&] { return ws.w->focus == 1 && !view.core().chords.chord; });

            for (bool dark : {true, false})
                shoot(std::string("window-grid-") + (dark ? "dark" : "light") + ".png",
                      [&, dark] { view.setBaseTheme(ui::defaultTheme(dark)); });
            seen.pictures = eventually([&] { return shots == 2; });
        }
    }));
    ASSERT_TRUE(found) << "xdotool found no window";
    EXPECT_LT(seen.colsAfter, seen.colsBefore - 5) << "the fraction follows the divider";
    EXPECT_TRUE(seen.typingOn) << "text input on in the editor";
    EXPECT_TRUE(seen.typingOffInChord) << "the input method off while the chord waits";
    EXPECT_TRUE(seen.ran) << "Ctrl+K Ctrl+Right focuses the next group";
    EXPECT_TRUE(seen.pictures);
}

}  // namespace
}  // namespace tolva::app::window
