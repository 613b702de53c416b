#include "app/program/startup/terminal_wiring.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/model/workspace/workspace_testing.h"
#include "app/ui/git_views/compare.h"
#include "app/ui/markdown/preview.h"

namespace tolva::app {
namespace {

// A window whose dock holds a terminal stays open, with its placeholder,
// when its last document moves to another window; once its terminals are
// gone, the same move closes it.
TEST(TerminalHold, AWindowWithTerminalsOutlivesItsLastDocument) {
    fake::Workspace ws;
    App& w = *ws.w;
    w.win = ws.tolva->slots.makeWindow(w, {});
    const auto a = ws.open("a"), b = ws.open("b");
    const auto other = w.openWindow();
    auto dock = std::make_shared<TerminalWindow>();
    dock->dock = terminal::TerminalDock::make({}, nullptr);
    holdForTerminals(*w.win, dock);
    EXPECT_FALSE(other->win->holdsTerminals()) << "a window without a dock";
    EXPECT_FALSE(w.win->holdsTerminals()) << "an empty dock";

    dock->dock->tabs.push_back(std::make_shared<terminal::TermTab>());
    EXPECT_TRUE(w.win->holdsTerminals());
    other->moveTab(a, 0, 0);
    other->moveTab(b, 0, 0);
    EXPECT_TRUE(w.allDocs().empty());
    EXPECT_EQ(*ws.log->closes[0], 0) << "its shells keep it open";

    dock->dock->tabs.clear();
    w.moveTab(a, 0, 0);
    other->moveTab(a, 0, 0);
    EXPECT_EQ(*ws.log->closes[0], 1);
}

// A new terminal from a comparison or a preview tab starts where the file it
// shows lies, as one from that file's own tab does (no project folders).
TEST(TerminalStart, ViewTabsStartInTheirFilesFolder) {
    std::string folder = (std::filesystem::temp_directory_path() / "tolva-term-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string file = folder + "/notes.md";
    std::ofstream(file) << "# notes\n";
    fake::Workspace ws;
    window::WindowSlots slots;
    window::WindowView view(ws.w);
    sidebar::SideBarSlots sideBarSlots;
    const auto t = installTerminal(slots, ws.w, view, sideBarSlots, {});
    const auto src = ws.open(file, "# notes\n");

    const auto comparison = ws.open("");
    auto cmp = std::make_shared<git::Comparison>();
    cmp->src = src;
    comparison->kind = DocKind::comparison;
    comparison->comparison = cmp;
    const auto preview = ws.open("");
    preview->kind = DocKind::preview;
    preview->preview = std::make_shared<markdown::MdPreview>(src);

    const std::pair<const char*, std::shared_ptr<Doc>> tabs[] = {
        {"the file", src}, {"a comparison", comparison}, {"a preview", preview}};
    for (const auto& [name, d] : tabs) {
        ws.w->show(d);
        ASSERT_EQ(ws.w->current(), d) << name;
        EXPECT_EQ(t->dock->terminalDir(), folder) << name;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tolva::app
