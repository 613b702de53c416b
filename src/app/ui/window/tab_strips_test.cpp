/*
 * Drives the strips of a fake workspace through changes to its tabs and panes. One test reads a
 * group's folder hints while documents are split apart, brought together, renamed and taken away;
 * the other makes and closes panes to see that strips do not pile up.
 */
#include "app/ui/window/tab_strips.h"

#include <gtest/gtest.h>

#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/window.h"
#include "app/model/workspace/workspace_testing.h"

namespace tolva::app::window {
namespace {

TEST(TabStrips, FolderHintsFollowTheGroupsTabs) {
    fake::Workspace ws;
    TabStrips strips;
    // The group is looked up by its index at each call, since the layout changes below alter
    // `groups`.
    auto dirs = [&](int i) {
        const Group& g = *ws.w->groups[size_t(i)];
        return strips.of(*ws.w, g).tabDirs(g);
    };
    auto a = ws.open("/src/app/index.html");
    auto b = ws.open("/src/lib/index.html");
    auto* hints = dirs(0);
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->at(a.get()), "app");
    EXPECT_EQ(dirs(0), hints);

    // Tabs of another pane are not compared.
    ws.w->newPane();
    EXPECT_EQ(dirs(0), nullptr);
    EXPECT_EQ(dirs(1), nullptr);

    ws.w->setLayout(layoutOf(1, 1));
    ASSERT_NE(dirs(0), nullptr);
    EXPECT_EQ(dirs(0)->size(), 2u);
    // The documents and their order stay the same here, so just the compare of paths can notice
    // the change.
    b->path = "/src/lib/other.html";  // renamed: rebuilt
    EXPECT_TRUE(dirs(0)->empty());
    ws.open("/src/x/other.html");
    // The two files named other.html get hints; index.html now stands alone.
    EXPECT_EQ(dirs(0)->size(), 2u);
    ASSERT_TRUE(ws.w->take(a));
    ASSERT_TRUE(ws.w->take(b));
    EXPECT_EQ(dirs(0), nullptr);
}

TEST(TabStrips, AStripGoesWithItsGroup) {
    fake::Workspace ws;
    TabStrips strips;
    strips.of(*ws.w, *ws.w->groups[0]).scroll = 40;
    for (int i = 0; i < 20; ++i) {
        ws.w->newPane();
        ASSERT_EQ(ws.w->groups.size(), 2u);
        strips.of(*ws.w, *ws.w->groups[1]).scroll = 10;
        ws.w->focusGroup(1);
        ws.w->closePane();
        ASSERT_EQ(ws.w->groups.size(), 1u);
        // One strip is the held group's, the other the newest pane's. If none were dropped, there
        // would be 21 after the last pass.
        EXPECT_LE(strips.size(), 2u) << "pane " << i;
    }
    EXPECT_FLOAT_EQ(strips.of(*ws.w, *ws.w->groups[0]).scroll, 40)
        << "a held group keeps its strip";
    ws.w->newPane();
    EXPECT_EQ(strips.find(*ws.w->groups[1]), nullptr) << "a new group starts afresh";
}

}  // namespace
}  // namespace tolva::app::window
