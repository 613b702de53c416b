// The bars in a real window under the virtual X server: two groups, one
// with more tabs than fit, a modified tab under the pointer, an error
// notice, the tab list and the switcher, in dark and light and in Chinese.
// The pictures stay in the build folder for the developer to judge.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/notices.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/element_keys.h"
#include "app/ui/window/images.h"
#include "app/ui/window/window_tests/real_window_testing.h"
#include "app/ui/window/window_view.h"
#include "editor/syntax/languages.h"
#include "platform/shell/application.h"
#include "platform/ui/palette.h"

namespace tolva::app::window {
namespace {

namespace ui = platform::ui;
namespace shell = platform::shell;

// The script finds the window by this exact title, so no other window on the screen may carry it.
constexpr const char* kTitle = "tolva-bars-test";

// The two arguments of an xdotool mousemove, cut to whole pixels: {12.7, 30.2} gives "12 30".
std::string at(ui::Point p) {
    return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
}

using BarsReal = testing_ui::RealWindowTest;

// Sets up the model and the view, then lets the script thread go through two locales with two
// themes each. Every pass takes three pictures: the tabs with one hovered, the open tab list, and
// the switcher. The locals below are captured by reference, which holds because `runWindow`
// returns only after the application has quit and the script has been joined.
TEST_F(BarsReal, TabsStatusAndSwitcherPictures) {
    fake::Workspace ws;
    ws.w->setLayout(*layoutNamed("Columns: 2"));
    ws.w->set->ContentFont = "DejaVu Sans Mono";
    // New documents open in the focused group, so the second group is filled first and the focus
    // then goes back to the first.
    ws.w->focusGroup(1);
    ws.open("/tmp/tolva-bars/notes.md", "# Notes\n");
    ws.open("/tmp/tolva-bars/说明.txt", "中文说明\n");
    ws.w->focusGroup(0);
    // Twelve tabs, more than the bar has room for. Three are called main.go, so they need their
    // folders to be told apart.
    const char* names[] = {
        "main.go",  "server/main.go", "client/main.go", "util.go",     "README.md",
        "go.mod",   "handler.go",     "router.go",      "config.json", "long_file_name_here.go",
        "model.go", "view.go"};
    for (const char* n : names) {
        auto d = ws.open(std::string("/tmp/tolva-bars/") + n, "package main\n\nfunc main() {}\n");
        d->state.Document->SetLanguage(editor::LanguageFor(n));
    }
    ws.w->side = SidePanel::none;
    // README.md gets the unsaved edit while go.mod, the tab after it, is shown. The modified tab
    // is thus not the active one when the pointer reaches it.
    auto modified = ws.w->groups[0]->docs[4];
    modified->state.Insert("// changed\n");
    ws.w->show(ws.w->groups[0]->docs[5]);
    ws.w->focused = {ws.w->groups[0], ws.w->groups[0]->docs[5]};

    WindowView view(ws.w);
    IconCache icons(images);
    BarsSlots env;
    env.icons = &icons;
    installBars(view, env);
    ui::Window toolkit([&](ui::Context& c) { return view.build(c); }, app().clock(), text);
    toolkit.setTheme(ui::defaultTheme(true));
    view.attach(toolkit);
    // Set on the script thread and read after `runWindow` has joined it.
    bool hoverMark = false, listOpen = false;
    shell::WindowOptions o;
    o.title = kTitle;
    o.width = 1200;
    o.height = 560;
    const auto ready = [&] {
        // Gives the model's native window its hooks: a change in the model asks for a new frame,
        // and delayed work runs on the application's timers.
        ws.w->win->rebuild = [&] { native->requestRebuild(); };
        ws.w->win->after = [&](Clock::Duration delay, std::function<void()> task) {
            app().timers().after(delay, std::move(task));
        };
    };
    ASSERT_TRUE(runWindow(
        o, toolkit, *ws.w,
        [&] {
            // Built from the same parts as the keys in the bars, so the toolkit can be asked where
            // the tab and the list button are.
            const ui::Key tabKey = ui::Key("tab") / elementKey(key(*modified));
            const ui::Key listKey = ui::Key("tab bar") / elementKey(key(*ws.w->groups[0])) / "list";
            for (const char* locale : {"en", "zh-Hans"}) {
                for (bool dark : {true, false}) {
                    const std::string tag = std::string(dark ? "dark" : "light") + "-" + locale;
                    // The theme and locale are captured by value, since `onUi` can give up waiting
                    // while its task is still queued, and the loop may have moved on by then.
                    onUi([&, dark, locale] {
                        toolkit.setLocale(locale);
                        view.setBaseTheme(ui::defaultTheme(dark));
                        // The last pass's cycling scrolled the tabs: start
                        // again with the modified tab in view.
                        view.core().tabs.of(*ws.w, *ws.w->groups[0]).scroll = 0;
                        ws.w->show(ws.w->groups[0]->docs[5]);
                        native->requestRebuild();
                        // The notice is plain text and does not follow `setLocale`, so it is
                        // chosen by locale here.
                        notifyError(*ws.w, std::string(locale) == "en" ? "No Git Repository"
                                                                       : "没有 Git 仓库");
                        return true;
                    });
                    ASSERT_TRUE(settled()) << "the tabs shown";
                    // Empty only when the UI thread gave no answer in time; the pointer steps are
                    // then left out.
                    auto tab = onUi([&] { return toolkit.boundsOf(tabKey); });
                    if (found && tab) {
                        run(onWindow("mousemove --window %1 " +
                                     at({tab->x + tab->w / 2, tab->y + tab->h / 2})));
                        // The pointer's move comes back through the X server at some later time,
                        // so the mark is polled until it turns into the closing cross.
                        hoverMark = eventually([&] {
                            return toolkit.find(tabKey / "mark") &&
                                   toolkit.find(tabKey / "mark")->first->text->text == "\u00d7";
                        });
                    }
                    ASSERT_TRUE(settled()) << "the hovered tab shown";
                    shoot("bars-tabs-" + tag + ".png");
                    auto list = onUi([&] { return toolkit.boundsOf(listKey); });
                    // Move and click go in one xdotool command, so the click lands on the button
                    // just reached.
                    if (found && list) {
                        run(onWindow("mousemove --window %1 " +
                                     at({list->x + list->w / 2, list->y + list->h / 2})) +
                            " click 1");
                        // The list is an overlay, so it counts as open once the toolkit has one.
                        listOpen = eventually([&] { return !toolkit.overlays().empty(); });
                        ASSERT_TRUE(settled()) << "the tab list shown";
                        shoot("bars-tab-list-" + tag + ".png");
                        // Closes the list, so that it does not cover the bars in the switcher's
                        // picture.
                        run("xdotool key Escape");
                    }
                    // The switcher shows while Ctrl is held.
                    onUi([&] {
                        // Ctrl goes straight to the toolkit, in the same task as the two steps. No
                        // frame can fall between them, which would find a cycle without Ctrl held
                        // and commit it.
                        toolkit.dispatch(
                            ui::KeyDown{ui::keys::None, ui::keys::None, ui::mods::Ctrl});
                        ws.w->cycleTabs(1);
                        // The second step puts the pick on index 2 of the recent order, away from
                        // the top row.
                        ws.w->cycleTabs(1);
                        return true;
                    });
                    ASSERT_TRUE(settled()) << "the switcher shown";
                    shoot("bars-switcher-" + tag + ".png");
                    onUi([&] {
                        // Cancelled before Ctrl is let go: a release during the cycle would commit
                        // the pick and change the active tab for the next pass.
                        ws.w->cancelCycle();
                        toolkit.dispatch(ui::KeyUp{ui::keys::None, ui::keys::None, ui::mods::None});
                        return true;
                    });
                }
            }
        },
        ready));
    // Asserted before the flags below, which stay false when the window was not found.
    ASSERT_TRUE(found) << "xdotool found no window";
    EXPECT_TRUE(hoverMark) << "the modified tab under the pointer shows ×";
    EXPECT_TRUE(listOpen) << "the tab list opened";
    // Two locales by two themes by three pictures. `shots` counts only files that were written,
    // and each has its own name, such as bars-tabs-dark-en.png.
    EXPECT_EQ(shots, 12);
}

}  // namespace
}  // namespace tolva::app::window
