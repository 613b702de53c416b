// The settings dialog in a real window under the virtual X server: each of
// its four pages in dark and light, the General and Editor pages in Chinese,
// and a select opened over the dialog by an xdotool click, drawn by the GL
// renderer into pictures kept in the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/ui/settings_dialog/settings_dialog.h"
#include "app/ui/window/images.h"
#include "app/ui/window/window_tests/real_window_testing.h"
#include "app/ui/window/window_view.h"
#include "platform/shell/application.h"
#include "platform/ui/palette.h"

namespace tolva::app {
namespace {

namespace ui = platform::ui;
namespace shell = platform::shell;

constexpr const char* kTitle = "tolva-settings-dialog-test";

// One picture: the page, the mode and the interface locale.
struct Shot {
    std::string page;
    bool dark;
    std::string locale;
};

using SettingsDialogReal = window::testing_ui::RealWindowTest;

TEST_F(SettingsDialogReal, PagesInBothModesAndChineseAndAnOpenSelect) {
    fake::Workspace ws;
    ws.w->set->ContentFont = "DejaVu Sans Mono";
    window::WindowView view(ws.w);
    ui::Window toolkit([&](ui::Context& c) { return view.build(c); }, app().clock(), text);
    toolkit.setTheme(ui::defaultTheme(true));
    view.attach(toolkit);
    window::IconCache icons(images);
    auto prefs = std::make_shared<SettingsPrefs>();
    installSettingsDialog(view.core().slots, ws.w, view, icons, text, prefs);

    bool popup = false;
    shell::WindowOptions o;
    o.title = kTitle;
    o.width = 1000;
    o.height = 640;
    ASSERT_TRUE(runWindow(o, toolkit, *ws.w, [&] {
        auto picture = [&](const Shot& s, const std::string& name) {
            onUi([&] {
                ws.w->set->Appearance = s.dark ? "dark" : "light";
                toolkit.setLocale(s.locale);
                showSettings(*prefs);
                prefs->page = s.page;
                native->requestRebuild();
                return true;
            });
            // Two frames: the first settles the new theme and fonts.
            ASSERT_TRUE(settled()) << "the page shown before " << name;
            shoot(name);
        };
        std::vector<Shot> list;
        for (const char* page : {"general", "appearance", "fonts", "editor"})
            for (bool dark : {true, false})
                list.push_back({page, dark, ""});
        list.push_back({"general", true, "zh-Hans"});
        list.push_back({"editor", false, "zh-Hans"});
        list.push_back({"fonts", true, "zh-Hans"});
        for (const Shot& s : list) {
            if (HasFatalFailure()) return;
            picture(s, "settings-" + s.page + "-" + (s.dark ? "dark" : "light") +
                           (s.locale.empty() ? "" : "-" + s.locale) + ".png");
        }
        // The ends of the long pages: the preview, the diff layout cards
        // and the dark theme cards, scrolled to by the wheel.
        for (const Shot& s : {Shot{"fonts", true, ""}, Shot{"editor", false, ""},
                              Shot{"appearance", true, ""}, Shot{"fonts", false, "zh-Hans"}}) {
            picture(s, "settings-unscrolled.png");
            run(onWindow("mousemove --window %1 600 400") +
                " && xdotool click --repeat 40 --delay 10 5");
            const ui::Key scroll = ui::Key("settings scroll") / s.page;
            ASSERT_TRUE(eventually([&] {
                const ui::Node* n = toolkit.find(scroll);
                return n && n->scroll.y > 0;
            })) << "the wheel scrolls "
                << s.page;
            ASSERT_TRUE(settled()) << "the scrolled page shown";
            shoot("settings-" + s.page + "-end-" + (s.dark ? "dark" : "light") +
                  (s.locale.empty() ? "" : "-" + s.locale) + ".png");
        }
        // A select opened by a click shows its menu above the dialog.
        picture({"general", false, ""}, "settings-before-select.png");
        auto field = onUi([&] { return toolkit.boundsOf("settings language"); });
        if (found && field) {
            const ui::Rect r = *field;
            run(onWindow("mousemove --window %1 " + std::to_string(int(r.x + r.w / 2)) + " " +
                         std::to_string(int(r.y + r.h / 2))) +
                " click 1");
            popup = eventually([&] {
                for (ui::Node* n : toolkit.overlays())
                    if (n->overlay && n->overlay->layer == ui::Layer::Popup) return true;
                return false;
            });
            shoot("settings-select-open.png");
        }
        EXPECT_TRUE(allShot()) << "every picture written";
    }));
    ASSERT_TRUE(found) << "xdotool found no window";
    EXPECT_TRUE(popup) << "the select's menu opened over the dialog";
    EXPECT_EQ(shots, wanted);
}

}  // namespace
}  // namespace tolva::app
