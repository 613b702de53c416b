// The Shortcuts page in a real window under the virtual X server: the list
// with a hovered row, the shared keys and the conflict panel, dark and light
// and in Chinese, drawn by the GL renderer into pictures kept in the build
// folder; keys typed by xdotool while recording reach only the recorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/keys/keymap.h"
#include "app/ui/settings_dialog/prefs.h"
#include "app/ui/settings_dialog/settings_dialog.h"
#include "app/ui/shortcuts/install.h"
#include "app/ui/shortcuts/page.h"
#include "app/ui/window/images.h"
#include "app/ui/window/window_tests/real_window_testing.h"
#include "app/ui/window/window_view.h"
#include "platform/shell/application.h"
#include "platform/ui/palette.h"

namespace tolva::app {
namespace {

namespace ui = platform::ui;
namespace shell = platform::shell;

constexpr const char* kTitle = "tolva-shortcuts-page-test";

std::vector<std::string> keysOf(const Tolva& t, const std::string& id) {
    std::vector<std::string> out;
    for (const AppKey& k : *t.keys->keys.at(id))
        out.push_back(settingsText(k));
    return out;
}

using ShortcutsPageReal = window::testing_ui::RealWindowTest;

TEST_F(ShortcutsPageReal, ListConflictsAndPanelInBothModesAndRecordingTakesEveryKey) {
    fake::Workspace ws;
    ws.w->set->ContentFont = "DejaVu Sans Mono";
    // One shared key, so that the banner and the conflicts view show.
    ws.w->set->Keys = {{"revert", {"ctrl+s"}}};
    Tolva& t = *ws.w->tolva.lock();
    t.slots.changeKeys = [](Tolva& t, const auto& edit) { edit(t.set->Keys); };
    keysChanged(t);
    window::WindowView view(ws.w);
    ui::Window toolkit([&](ui::Context& c) { return view.build(c); }, app().clock(), text);
    toolkit.setTheme(ui::defaultTheme(true));
    view.attach(toolkit);
    window::IconCache icons(images);
    auto prefs = std::make_shared<SettingsPrefs>();
    installSettingsDialog(view.core().slots, ws.w, view, icons, text, prefs,
                          installShortcuts(view.core().slots, ws.w, view, prefs));

    std::vector<std::string> recorded;
    size_t groupsBefore = 0, groupsAfter = 0;
    shell::WindowOptions o;
    o.title = kTitle;
    o.width = 1000;
    o.height = 640;
    ASSERT_TRUE(runWindow(o, toolkit, *ws.w, [&] {
        // A failed step ends the script at its next pass.
        auto setUp = [&](bool dark, const std::string& locale, bool conflicts) {
            onUi([&] {
                ws.w->set->Appearance = dark ? "dark" : "light";
                toolkit.setLocale(locale);
                showSettings(*prefs);
                prefs->page = "shortcuts";
                prefs->conflicts = conflicts;
                native->requestRebuild();
                return true;
            });
            ASSERT_TRUE(settled()) << "the page shown";
        };
        auto shootSettled = [&](const std::string& name) {
            ASSERT_TRUE(settled()) << "the window settled before " << name;
            shoot(name);
        };
        // Keys typed from now on reach the recorder.
        auto recorderFocused = [&] {
            ASSERT_TRUE(eventually([&] { return focusIn(ui::Key("recorder")); }))
                << "the recorder has the focus";
        };
        auto hover = [&](ui::Key k) {
            auto r = onUi([&] { return toolkit.boundsOf(k); });
            ASSERT_TRUE(r && !r->empty()) << "the row is shown";
            run(onWindow("mousemove --window %1 " + std::to_string(int(r->x + r->w / 2)) + " " +
                         std::to_string(int(r->y + r->h / 2))));
            // A hovered row shows its Add Shortcut button.
            ASSERT_TRUE(eventually([&] { return toolkit.find(k / "add") != nullptr; }))
                << "the row is hovered";
        };
        // The last key taken: recorded, which ends the recording, or waiting
        // for the user.
        auto keyTaken = [&] {
            ASSERT_TRUE(eventually([&] {
                const Recording& rec = prefs->rec;
                return rec.id.empty() || rec.pending.key != 0;
            })) << "the recorder took the key";
        };
        for (const char* locale : {"", "zh-Hans"})
            for (bool dark : {true, false}) {
                if (HasFatalFailure()) return;
                const std::string tail =
                    std::string(dark ? "dark" : "light") + (*locale ? "-zh-Hans" : "");
                setUp(dark, locale, false);
                hover(ui::Key("shortcut row") / "save" / "");
                shootSettled("shortcuts-list-" + tail + ".png");
                setUp(dark, locale, true);
                shootSettled("shortcuts-conflicts-" + tail + ".png");
                setUp(dark, locale, false);
                onUi([&] {
                    startRecording(*ws.w, *prefs, "new_file");
                    native->requestRebuild();
                    return true;
                });
                recorderFocused();
                run(onWindow("key --window %1 ctrl+w"));
                keyTaken();
                shootSettled("shortcuts-panel-" + tail + ".png");
                onUi([&] {
                    stopRecording(*ws.w, *prefs);
                    return true;
                });
            }
        // Recording: the window's own keys reach only the recorder.
        setUp(true, "", false);
        groupsBefore = *onUi([&] { return ws.w->groups.size(); });
        for (const char* keys : {"ctrl+w", "ctrl+k a", "ctrl+shift+p"}) {
            if (HasFatalFailure()) return;
            onUi([&] {
                startRecording(*ws.w, *prefs, "save_all");
                native->requestRebuild();
                return true;
            });
            recorderFocused();
            run(onWindow(std::string("key --window %1 --delay 40 ") + keys));
            keyTaken();
            // A key another command has waits for the user: keep both.
            onUi([&] {
                const Recording& rec = prefs->rec;
                if (rec.pending.key) addKey(*ws.w, *prefs, "save_all", rec.pending, {});
                return true;
            });
        }
        groupsAfter = *onUi([&] { return ws.w->groups.size(); });
        recorded = *onUi([&] { return keysOf(t, "save_all"); });
        EXPECT_TRUE(allShot()) << "every picture written";
    }));
    ASSERT_TRUE(found) << "xdotool found no window";
    EXPECT_EQ(shots, wanted);
    EXPECT_EQ(groupsAfter, groupsBefore);
    ASSERT_GE(recorded.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(recorded.end() - 3, recorded.end()),
              (std::vector<std::string>{"ctrl+w", "ctrl+k a", "ctrl+shift+p"}));
}

}  // namespace
}  // namespace tolva::app
