/*
 * Runs the dock's views in a UI harness, with a fake session that logs its calls instead of
 * starting a shell. PanelFixture lays out the workspace and the status-bar toggle in a 1000 × 700
 * window and counts saves, commands and group builds. The tests change the dock or send pointer
 * and key input, build frames, and then read the elements, the dock or the logs. Changes made
 * directly to the dock or settings need a frame before the elements show them.
 */
#include "app/ui/terminal/panel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/ui/harness.h"

namespace tolva::app::terminal {
namespace {

namespace ui = platform::ui;

// Writes the search calls, in order, to a log that the fixture owns and that must outlive the
// session. Closing succeeds without doing anything.
class PanelFakeSession : public TermSession {
public:
    explicit PanelFakeSession(std::vector<std::string>* log) : log_(log) {}
    bool clearScreen() override { return true; }
    Result<void> close() override { return {}; }
    std::string dir() override { return {}; }
    void endSearch() override { log_->push_back("endSearch"); }
    void search(const std::string& t) override { log_->push_back("search " + t); }
    void searchNext() override { log_->push_back("next"); }
    void searchPrev() override { log_->push_back("prev"); }
    void syncAppearance(const SchemeRef&, const TermSettings*) override { ++syncs; }
    // The box takes the given key and can be focused, so the focus checks have a real element to
    // land on.
    ui::El view(ui::Context&, ui::Key key) override {
        return ui::box().key(key).focusable().role(ui::Role::Document).label("terminal view");
    }
    int syncs = 0;

private:
    std::vector<std::string>* log_;
};

// The order of the members matters. Sessions held by the dock point into the log, so the log is
// declared first and destroyed later; the harness comes last because its build function reads the
// dock and the environment.
struct PanelFixture {
    std::vector<std::string> log;
    std::vector<std::string> commands;
    std::map<std::string, std::string> bindings;
    TermSettings settings;
    int groupsBuilt = 0;
    int saves = 0;
    std::shared_ptr<TerminalDock> dock = TerminalDock::make({}, nullptr);
    PanelEnv env;
    ui::Harness h;

    PanelFixture()
        : h(
              [this](ui::Context& c) {
                  return ui::column()
                      .grow()
                      .child(workspaceView(c, *dock, env))
                      .child(ui::row().child(terminalPanelButton(c, *dock, env)));
              },
              {1000, 700}) {
        // Replaces the session factory before a test opens a terminal, so each one gets the fake.
        dock->newSession = [this](const TermSessionOpts&) -> Result<std::unique_ptr<TermSession>> {
            return std::make_unique<PanelFakeSession>(&log);
        };
        env.shell = {ui::Color::rgb(0x202020), ui::Color::rgb(0x303030), ui::Color::rgb(0x404040),
                     ui::Color::rgb(0x252525), ui::Color::rgb(0x353535), ui::Color::rgb(0xeeeeee),
                     ui::Color::rgb(0x999999)};
        env.chrome = env.shell;
        env.settings = &settings;
        env.keyText = [this](std::string_view cmd) {
            auto it = bindings.find(std::string(cmd));
            return it == bindings.end() ? std::string() : it->second;
        };
        env.runCommand = [this](std::string_view cmd) { commands.emplace_back(cmd); };
        env.groupsView = [this](ui::Context&) {
            ++groupsBuilt;
            return ui::box().key("groups").grow().fillWidth();
        };
        env.saveSettings = [this] { ++saves; };
    }
    // Asks for a rebuild first, because the tests alter the dock and settings directly, without
    // input that would call for one.
    void frame() {
        h.window().rebuild();
        h.frame();
    }
};

TEST(TerminalPanel, SplitSettingIsCheckedAndZoomHidesTheGroups) {
    struct Case {
        float value, want;
    };
    const Case cases[] = {{10, 68}, {90, 68}, {0, 68}, {20, 20}, {85, 85}, {50, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        PanelFixture f;
        f.settings.terminalSplit = c.value;
        f.dock->openTerminalInDir("/tmp");
        f.frame();
        EXPECT_EQ(f.settings.terminalSplit, c.want);
        auto groups = f.h.rect("groups");
        auto panel = f.h.rect("terminal_panel");
        EXPECT_GT(groups.h, 0);
        // The groups' share of the two heights must be the setting over 100, within 0.02: a
        // setting of 50 allows 0.48 to 0.52.
        EXPECT_NEAR(groups.h / (groups.h + panel.h), c.want / 100, 0.02);
    }
    PanelFixture f;
    f.dock->openTerminalInDir("/tmp");
    f.dock->toggleTerminalZoom();
    // Reset here so that only the zoomed frame is counted.
    f.groupsBuilt = 0;
    f.frame();
    EXPECT_EQ(f.groupsBuilt, 0);
    EXPECT_FALSE(f.h.find("groups"));
    EXPECT_TRUE(f.h.find("terminal_panel"));
    f.dock->hideTerminal();
    f.frame();
    EXPECT_FALSE(f.h.find("terminal_panel"));
    EXPECT_EQ(f.groupsBuilt, 1);
}

TEST(TerminalPanel, DividerDragIsSavedOnceItEnds) {
    PanelFixture f;
    f.settings.terminalSplit = 50;
    f.dock->openTerminalInDir("/tmp");
    f.frame();
    auto groups = f.h.rect("groups");
    // Half a pixel below the groups' lower edge, which is where the divider can be grabbed.
    float y = groups.y + groups.h + 0.5f;
    f.h.drag({300, y}, {300, y - 100}, 6);
    // One more build after the release, so the saving check has run with the divider no longer
    // pressed. The six steps of the drag must still add up to one save.
    f.frame();
    EXPECT_LT(f.settings.terminalSplit, 50);
    EXPECT_EQ(f.saves, 1);
}

TEST(TerminalPanel, TabsSelectAndCloseWithTheMiddleButton) {
    PanelFixture f;
    for (int i = 0; i < 3; ++i)
        f.dock->openTerminalInDir("/tmp/t" + std::to_string(i));
    f.frame();
    auto tabs = f.h.findByRole(ui::Role::Tab);
    ASSERT_EQ(tabs.size(), 3u);
    // Each newly opened terminal becomes the active one, so the last of the three is selected.
    EXPECT_EQ(f.dock->active, 2);
    f.h.click(centerOf(f.h.findByLabel("t0")->rect));
    EXPECT_EQ(f.dock->active, 0);

    // A middle press released outside the tab closes nothing.
    auto t1 = f.h.findByLabel("t1")->rect;
    f.h.press(centerOf(t1), ui::buttons::Middle);
    f.h.release({500, 400}, ui::buttons::Middle);
    EXPECT_EQ(f.dock->tabs.size(), 3u);
    f.h.click(centerOf(t1), ui::buttons::Middle);
    ASSERT_EQ(f.dock->tabs.size(), 2u);
    // Closing the middle tab moves the last one from index 2 to 1.
    EXPECT_EQ(f.dock->tabs[1]->name(), "t2");
    // The close box.
    f.frame();
    f.h.click(centerOf(f.h.findByLabel("Close t2")->rect));
    EXPECT_EQ(f.dock->tabs.size(), 1u);
}

TEST(TerminalPanel, TabItemsKeepBetween84And180Pixels) {
    PanelFixture f;
    f.dock->openTerminalInDir("/tmp");
    // The title serves as the tab's name; 200 characters need far more than the 180 pixels
    // allowed.
    f.dock->tabs[0]->title = std::string(200, 'x');
    f.frame();
    EXPECT_NEAR(f.h.findByRole(ui::Role::Tab)[0]->rect.w, 180, 0.5);
    // With 21 tabs, 84 pixels each make 1764, more than the 1000 of the window, so the tabs are
    // squeezed down to their minimum.
    for (int i = 0; i < 20; ++i)
        f.dock->openTerminalInDir("/tmp");
    f.frame();
    for (auto* tab : f.h.findByRole(ui::Role::Tab))
        EXPECT_GE(tab->rect.w, 84 - 0.5);
}

TEST(TerminalPanel, TooltipsCarryKeyTexts) {
    PanelFixture f;
    f.dock->openTerminalInDir("/tmp");
    f.frame();
    EXPECT_EQ(f.h.findByLabel("New Terminal")->tooltip, "New Terminal");
    EXPECT_EQ(f.h.findByLabel("Terminal Panel")->tooltip, "Terminal Panel");
    // Key texts are asked for on each build, so a new binding shows up with the next frame.
    f.bindings["new_terminal"] = "Ctrl+Shift+`";
    f.bindings["toggle_terminal_zoom"] = "Ctrl+Alt+Z";
    f.frame();
    EXPECT_EQ(f.h.findByLabel("New Terminal")->tooltip, "New Terminal  Ctrl+Shift+`");
    EXPECT_EQ(f.h.findByLabel("Maximize Terminal")->tooltip, "Maximize Terminal  Ctrl+Alt+Z");
    f.h.click(centerOf(f.h.findByLabel("Maximize Terminal")->rect));
    EXPECT_TRUE(f.dock->zoomed);
    f.frame();
    EXPECT_TRUE(f.h.findByLabel("Restore Terminal"));
    f.h.click(centerOf(f.h.findByLabel("New Terminal")->rect));
    EXPECT_EQ(f.dock->tabs.size(), 2u);
    f.h.click(centerOf(f.h.findByLabel("Terminal Panel")->rect));
    // The toggle only runs its command, which the fixture logs without acting on it. The dock is
    // therefore still open for the hide button below.
    EXPECT_EQ(f.commands, (std::vector<std::string>{"toggle_terminal"}));
    f.h.click(centerOf(f.h.findByLabel("Hide Terminal")->rect));
    EXPECT_FALSE(f.dock->open);
}

TEST(TerminalPanel, FindBarSearchesAndCounts) {
    PanelFixture f;
    f.dock->openTerminalInDir("/tmp");
    f.frame();
    f.dock->showTerminalFind();
    f.frame();
    // The first frame builds the bar and asks for the focus; the field is checked after a second
    // one.
    f.frame();
    EXPECT_TRUE(f.dock->findHandle.focused());
    f.h.type("a");
    f.h.type("b");
    EXPECT_EQ(f.dock->findQuery, "ab");
    EXPECT_EQ(f.log, (std::vector<std::string>{"search a", "search ab"}));
    f.frame();
    EXPECT_EQ(f.h.findByText("0/0").size(), 1u);
    // The fake session reports no results, so the status is filled in by hand: match 2 of 5.
    f.dock->findStatus = {"ab", 2, 5, false};
    f.frame();
    EXPECT_EQ(f.h.findByText("2/5").size(), 1u);
    f.h.key(ui::keys::Enter);
    f.h.key(ui::keys::Enter, ui::mods::Shift);
    EXPECT_EQ(f.log.back(), "prev");
    EXPECT_EQ(f.log[f.log.size() - 2], "next");
    // The first Backspace leaves "a", which is searched again; the second empties the field, which
    // ends the search and removes the counter.
    f.h.key(ui::keys::Backspace);
    f.h.key(ui::keys::Backspace);
    f.frame();
    EXPECT_EQ(f.log.back(), "endSearch");
    EXPECT_TRUE(f.h.findByText("0/0").empty());
    // Escape closes the bar and hands the focus back to the terminal, which is checked after two
    // more frames.
    f.h.key(ui::keys::Escape);
    EXPECT_FALSE(f.dock->findOpen);
    f.frame();
    f.frame();
    EXPECT_TRUE(f.dock->tabs[0]->handle.focused());
    EXPECT_TRUE(f.dock->viewFocused());
    EXPECT_TRUE(f.dock->panelFocused());
}

TEST(TerminalPanel, OnlyTheActiveSessionIsSynchronised) {
    PanelFixture f;
    f.dock->openTerminalInDir("/tmp");
    f.dock->openTerminalInDir("/tmp");
    // Both terminals are open before the first frame, so the first tab is never the active one
    // during a build and its count stays 0.
    f.frame();
    auto& first = static_cast<PanelFakeSession&>(*f.dock->tabs[0]->sess);
    auto& second = static_cast<PanelFakeSession&>(*f.dock->tabs[1]->sess);
    EXPECT_EQ(first.syncs, 0);
    EXPECT_GT(second.syncs, 0);
}

}  // namespace
}  // namespace tolva::app::terminal
