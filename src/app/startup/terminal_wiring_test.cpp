#include "app/startup/terminal_wiring.h"

#include <gtest/gtest.h>

#include <map>

#include "app/workspace/terminal_hold.h"
#include "app/workspace/workspace_testing.h"

namespace tolva::app {
namespace {

// A window whose dock holds a terminal stays open, with its placeholder,
// when its last document moves to another window; once its terminals are
// gone, the same move closes it.
TEST(TerminalHold, AWindowWithTerminalsOutlivesItsLastDocument) {
    const auto saved = hasTerminals();
    fake::Workspace ws;
    App& w = *ws.w;
    w.win = ws.tolva->seams.makeWindow(w, {});
    const auto a = ws.open("a"), b = ws.open("b");
    const auto other = w.openWindow();
    std::map<const App*, TerminalWindow> docks;
    docks[&w].dock = terminal::TerminalDock::make({}, nullptr);
    wireTerminalHold([&](const App& a) -> const TerminalWindow* {
        const auto found = docks.find(&a);
        return found == docks.end() ? nullptr : &found->second;
    });
    EXPECT_FALSE(hasTerminals()(*other)) << "a window without a dock";
    EXPECT_FALSE(hasTerminals()(w)) << "an empty dock";

    docks[&w].dock->tabs.push_back(std::make_shared<terminal::TermTab>());
    EXPECT_TRUE(hasTerminals()(w));
    other->moveTab(a, 0, 0);
    other->moveTab(b, 0, 0);
    EXPECT_TRUE(w.allDocs().empty());
    EXPECT_EQ(*ws.log->closes[0], 0) << "its shells keep it open";

    docks[&w].dock->tabs.clear();
    w.moveTab(a, 0, 0);
    other->moveTab(a, 0, 0);
    EXPECT_EQ(*ws.log->closes[0], 1);
    hasTerminals() = saved;
}

}  // namespace
}  // namespace tolva::app
