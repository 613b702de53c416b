/*
 * Clicks menu items in a bar drawn by a harness and checks what happens to real windows. The
 * windows are created and the clicks made from the ready callback, with timers giving focus
 * changes time to arrive. The expectations run once the application loop has ended.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/messages.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_testing.h"
#include "app/ui/window/window_tests/real_window_testing.h"
#include "platform/shell/application.h"
#include "platform/ui/harness.h"

// Real windows under the virtual X server: the menu's full-screen role and
// the Window menu's items reach the native windows.
namespace tolva::app {
namespace {

namespace ui = platform::ui;
namespace shell = platform::shell;

class MenuDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        // The driver hint has to be set before video starts, since SDL reads it while
        // initialising.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};
// Registered during static initialisation, before the tests run; googletest owns and deletes the
// environment.
const auto* const kMenuDisplay = ::testing::AddGlobalTestEnvironment(new MenuDisplay);

shell::WindowOptions titled(std::string title, int x) {
    shell::WindowOptions o;
    o.title = std::move(title);
    // At x 40 and 420 the two windows stay apart: the first ends at 360.
    o.bounds = shell::WindowBounds{x, 40, 320, 240};
    return o;
}

// Two windows of their own and no script: the fixture's application only.
using MenuWindows = window::testing_ui::RealWindowTest;

TEST_F(MenuWindows, FullScreenTogglesAndAWindowItemFocusesItsWindow) {
    fake::MenuRecorder rec;
    auto t = newTolva("", Settings{}, {}, rec.services);
    auto one = t->newWindow(), two = t->newWindow();
    std::shared_ptr<shell::Window> first, second;
    // Captures both pointers by reference, so it returns null until the ready callback fills them.
    rec.services->menu.nativeOf = [&](const App& a) -> std::shared_ptr<shell::Window> {
        return &a == one.get() ? first : &a == two.get() ? second : nullptr;
    };
    ui::Harness h{[&](ui::Context& c) { return ui::column().child(menuBarView(c, *one, "bar")); }};
    auto choose = [&](std::string_view title, std::string_view label) {
        h.click(ui::centerOf(h.findByLabel(title)->rect));
        // A failed ASSERT returns from this lambda only; the test body goes on.
        ASSERT_NE(h.findByLabel(label), nullptr) << label;
        h.move(ui::centerOf(h.findByLabel(label)->rect));
        h.click(ui::centerOf(h.findByLabel(label)->rect));
    };
    // Each flag starts at the opposite of its expected value, so a callback that never ran fails
    // both checks.
    bool fullAfterOne = false, fullAfterTwo = true;
    app().onReady([&] {
        first = *app().createWindow(titled("one", 40));
        second = *app().createWindow(titled("two", 420));
        installMenu(*t);
        h.window().rebuild();
        h.frame();
        choose("View", "Toggle Full Screen");
        fullAfterOne = first->isFullScreen();
        choose("View", "Toggle Full Screen");
        fullAfterTwo = first->isFullScreen();
        first->focus();
        // The first wait lets the focus on the first window settle, the inner one lets the menu's
        // focus change arrive before quitting.
        app().timers().after(std::chrono::milliseconds(300), [&] {
            choose("Window", "two");
            app().timers().after(std::chrono::milliseconds(300), [&] { app().quit(); });
        });
        // Ends the loop after 20 seconds should the nested timers not do so.
        app().timers().after(std::chrono::seconds(20), [&] { app().quit(); });
    });
    ASSERT_TRUE(app().run());
    EXPECT_TRUE(fullAfterOne);
    EXPECT_FALSE(fullAfterTwo);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_FALSE(first->hasFocus());
    EXPECT_TRUE(rec.posted.empty());
}

}  // namespace
}  // namespace tolva::app
