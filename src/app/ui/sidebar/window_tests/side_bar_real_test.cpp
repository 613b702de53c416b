// The side bar in a real window under the virtual X server, driven by
// xdotool: a click opens a folder, a hovered row, the inline New File field
// typed into, the active document's row, rows dimmed and tinted by a stand-in
// for the git marks, the panel toggles, and the empty state; pictures dark,
// light and in Chinese stay in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/project/file_actions.h"
#include "app/services/project/project_testing.h"
#include "app/ui/sidebar/side_bar.h"
#include "app/ui/window/window_tests/real_window_testing.h"
#include "app/ui/window/window_view.h"
#include "platform/msgfmt/registry.h"
#include "platform/shell/application.h"
#include "platform/ui/palette.h"

namespace tolva::app::sidebar {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;
namespace shell = platform::shell;

constexpr const char* kTitle = "tolva-side-bar-test";

std::string chineseLocale() {
    return "zh-Hans";
}

using SideBarReal = window::testing_ui::RealWindowTest;

// One window serves all checks and pictures, so the order of the steps matters: src has to be open
// before a row inside it can be hovered, and the project folders are cleared last because the
// empty state has no rows to point at.
TEST_F(SideBarReal, TreeCreationAndEmptyState) {
    fake::Workspace ws;
    project::fake::RecordingSlots slots{*ws.services};
    project::fake::TempDir dir;
    for (const char* f : {"proj/src/main.cpp", "proj/src/window.cpp", "proj/src/changed.cpp",
                          "proj/docs/guide.md", "proj/build.ignored", "proj/README.md",
                          "proj/一个很长的中文文件名，用来看看省略号是否正确.txt"})
        dir.write(f);
    dir.mkdir("proj/src/widgets");
    // This file is the active document from the start, but its row appears only once src has been
    // opened.
    const std::string active = dir.at("proj/src/main.cpp");
    ws.open(active, "int main() {}\n");
    slots.host(*ws.w).proj.folders = {dir.at("proj")};
    ws.w->side = SidePanel::files;
    // A fixed width keeps the pictures comparable and the pointer's position, 60 into a row,
    // inside the side bar.
    ws.w->set->SideBarWidth = 300;

    window::WindowView view(ws.w);
    SideBarSlots sideBarSlots;
    // The marks are derived from the file names, so no repository is needed: build.ignored is
    // ignored, src/changed.cpp is modified and the other paths have no mark.
    sideBarSlots.mark = [](std::string_view path) {
        using M = git::GitMark;
        return path.ends_with(".ignored")      ? M::ignored
               : path.ends_with("changed.cpp") ? M::modified
                                               : M::none;
    };
    sideBarSlots.tint = [](git::GitMark) { return ui::Color::rgb(0xD7A13B); };
    auto bar = installSideBar(view.core().slots, ws.w, view, sideBarSlots);
    // The growing empty box takes the free width and pushes the side bar's panel buttons to the
    // right end.
    view.core().slots.statusBar = [&](ui::Context& c) {
        return ui::row()
            .fillWidth()
            .height(24)
            .padding(0, 6)
            .align(ui::Align::Center)
            .child(ui::box().grow())
            .child(bar->panelButtons(c));
    };
    // The build callback refers to view, which is declared earlier and so outlives the toolkit
    // window.
    ui::Window toolkit([&](ui::Context& c) { return view.build(c); }, app().clock(), text);
    toolkit.setTheme(ui::defaultTheme(true));
    view.attach(toolkit);

    const auto shootIn = [&](std::string name, bool dark) {
        // The flag is copied into the callback, so it stays right however late shoot runs it.
        shoot(name, [&, dark] { view.setBaseTheme(ui::defaultTheme(dark)); });
    };
    // Gives "x y" as xdotool takes it: a row at x 0 and y 100 with a height of 24 gives "60 112".
    // The x is a fixed step from the left edge, not the middle, and "0 0" stands in when no bounds
    // come back.
    const auto rowCentre = [&](const std::string& path) {
        return onUi([&, path] {
                   const ui::Rect r = toolkit.boundsOf(ui::Key(0) / ui::Key(path));
                   return std::to_string(int(r.x + 60)) + " " + std::to_string(int(r.y + r.h / 2));
               })
            .value_or("0 0");
    };
    shell::WindowOptions o;
    o.title = kTitle;
    o.width = 900;
    o.height = 560;
    ASSERT_TRUE(runWindow(o, toolkit, *ws.w, [&] {
        ASSERT_TRUE(found) << "xdotool found no window";
        run(onWindow("mousemove --window %1 " + rowCentre(dir.at("proj/src")) + " click 1"));
        // Only project folders start open, so this file has no row before the click; empty bounds
        // mean that it is not laid out yet.
        ASSERT_TRUE(eventually([&] {
            return !toolkit.boundsOf(ui::Key(0) / ui::Key(dir.at("proj/src/main.cpp"))).empty();
        })) << "a click opens the folder";
        // The creation is started by the test and not by an input event, so a rebuild is asked for
        // explicitly.
        onUi([&] {
            project::startCreate(*ws.w, dir.at("proj/docs"), false);
            native->requestRebuild();
            return true;
        });
        // Typed once the new file's field has the keys.
        ASSERT_TRUE(eventually([&] {
            return focusIn(ui::Key("create") / ui::Key(dir.at("proj/docs")) / ui::Key(0) / "field");
        })) << "the new file's field has the focus";
        run("xdotool type --delay 20 notes.md");
        // The whole name is compared, so the wait lasts until the last typed character has
        // arrived; the record is optional and is tested first.
        ASSERT_TRUE(eventually([&] {
            const auto& c = slots.host(*ws.w).proj.create;
            return c && c->name == "notes.md";
        })) << "the new file's field takes the typing";
        run(onWindow("mousemove --window %1 " + rowCentre(dir.at("proj/src/window.cpp"))));
        ASSERT_TRUE(eventually([&] {
            const ui::Key row = ui::Key(0) / ui::Key(dir.at("proj/src/window.cpp"));
            // The hovered node may lie deeper than the row itself, so the walk climbs its parents
            // until one has the row's id.
            for (const ui::Node* n = toolkit.hoveredNode(); n; n = n->parent)
                if (n->id == row.hash()) return true;
            return false;
        })) << "the pointer rests on the row";
        ASSERT_TRUE(settled()) << "the hovered row is drawn";
        shootIn("side-bar-dark.png", true);
        shootIn("side-bar-light.png", false);
        // The locale is held in two places, the message formatter's hook and the toolkit, and both
        // have to change together.
        onUi([&] {
            platform::msgfmt::setLocaleHook(chineseLocale);
            toolkit.setLocale("zh-Hans");
            return true;
        });
        shootIn("side-bar-chinese.png", true);
        // The creation record names a folder inside the project, so it goes together with the
        // project folders.
        onUi([&] {
            slots.host(*ws.w).proj.create.reset();
            slots.host(*ws.w).proj.folders.clear();
            return true;
        });
        shootIn("side-bar-empty-chinese.png", false);
        // The hook is set through a free function and not on an object of this test, so it would
        // otherwise stay in force after the test ends.
        onUi([&] {
            platform::msgfmt::setLocaleHook(nullptr);
            toolkit.setLocale("en");
            return true;
        });
        shootIn("side-bar-empty.png", true);
        ASSERT_TRUE(eventually([&] { return shots == 5; })) << "five pictures";
    }));
    // An ASSERT inside the script returns from the lambda only, so the outcome is checked again
    // here in the test body.
    ASSERT_TRUE(found) << "xdotool found no window";
    EXPECT_EQ(shots, 5);
}

}  // namespace
}  // namespace tolva::app::sidebar
