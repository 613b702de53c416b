#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/workspace_testing.h"

namespace tolva::app {
namespace {

using Docs = std::vector<std::shared_ptr<Doc>>;
using fake::Workspace;

// A window with one tab per name in the focused group.
Docs openAll(Workspace& ws, const std::vector<std::string>& names) {
    Docs out;
    for (const auto& n : names)
        out.push_back(ws.open("/" + n));
    return out;
}

TEST(Tabs, SelectTabWrapsBothWays) {
    Workspace ws;
    auto d = openAll(ws, {"a", "b", "c"});
    struct Case {
        int index;
        int want;
    };
    const Case cases[] = {{-1, 2}, {3, 0}, {1, 1}, {-4, 2}, {7, 1}};
    for (const auto& c : cases) {
        ws.w->selectTab(c.index);
        EXPECT_EQ(ws.w->current(), d[size_t(c.want)]) << c.index;
    }
    Workspace empty;
    empty.w->selectTab(-1);
    EXPECT_EQ(empty.w->current(), nullptr);
}

TEST(Tabs, DetachKeepsActiveOnTheSameNeighbour) {
    Workspace ws;
    auto d = openAll(ws, {"a", "b", "c", "d"});
    auto& g = *ws.w->groups[0];
    ws.w->show(d[2]);
    ASSERT_TRUE(ws.w->detach(d[0]));  // before the active tab
    EXPECT_EQ(g.activeDoc(), d[2]);
    ASSERT_TRUE(ws.w->detach(d[2]));  // the active tab: its neighbour slides in
    EXPECT_EQ(g.activeDoc(), d[3]);
    EXPECT_EQ(ws.w->focused.doc, d[3]);
    ASSERT_TRUE(ws.w->detach(d[3]));  // the last one: the new last
    EXPECT_EQ(g.activeDoc(), d[1]);
    ASSERT_TRUE(ws.w->detach(d[1]));
    EXPECT_EQ(g.active, -1);
    EXPECT_EQ(ws.w->focused.doc, g.blank);  // the emptied focused pane shows its placeholder
    EXPECT_FALSE(ws.w->detach(d[1]));
    EXPECT_FALSE(ws.w->take(d[1]));
}

TEST(Layouts, GridToRowsMergesInOrder) {
    Workspace ws;
    auto& w = *ws.w;
    w.setLayout(*layoutNamed("Grid: 4"));
    ASSERT_EQ(w.groups.size(), 4u);
    auto a = ws.open("/a");
    w.focusGroup(2);
    auto c = ws.open("/c");
    w.focusGroup(3);
    auto d1 = ws.open("/d1");
    auto d2 = ws.open("/d2");
    w.show(d1);
    w.cols = {0.3f};
    w.setLayout(*layoutNamed("Rows: 2"));
    ASSERT_EQ(w.groups.size(), 2u);
    EXPECT_EQ(w.groups[0]->docs, Docs{a});
    EXPECT_EQ(w.groups[1]->docs, (Docs{c, d1, d2}));  // pane 2 was empty
    EXPECT_EQ(w.current(), d1);
    EXPECT_EQ(w.focus, 1);
    EXPECT_EQ(w.layout->name, "Rows: 2");
    EXPECT_EQ(w.cols, std::vector<float>{0.3f});  // the splits are the view's

    Workspace merged;
    merged.w->setLayout(*layoutNamed("Columns: 3"));
    merged.w->focusGroup(2);
    auto x = merged.open("/x");
    merged.w->focusGroup(0);
    merged.w->setLayout(*layoutNamed("Single"));
    EXPECT_EQ(merged.w->groups[0]->activeDoc(), x);  // a merged pane without tabs takes the first
}

TEST(Layouts, NewPaneGrowsWhereItCan) {
    struct Case {
        const char* from;
        const char* to;  // nullptr: nothing happens
    };
    const Case cases[] = {
        {"Single", "Columns: 2"}, {"Columns: 2", "Columns: 3"}, {"Columns: 3", "Columns: 4"},
        {"Columns: 4", nullptr},  {"Rows: 2", "Rows: 3"},       {"Rows: 3", nullptr},
        {"Grid: 4", nullptr},
    };
    for (const auto& c : cases) {
        Workspace ws;
        auto& w = *ws.w;
        w.setLayout(*layoutNamed(c.from));
        auto d = ws.open("/d");
        w.newPane();
        std::string_view want = c.to ? c.to : c.from;
        EXPECT_EQ(w.layout->name, want) << c.from;
        EXPECT_EQ(int(w.groups.size()), w.layout->cols * w.layout->rows) << c.from;
        if (c.to) {
            EXPECT_EQ(w.groups.back()->docs, Docs{d}) << c.from;
            EXPECT_EQ(w.focus, int(w.groups.size()) - 1) << c.from;
        }
    }
}

TEST(Layouts, ClosePane) {
    Workspace ws;
    auto& w = *ws.w;
    w.setLayout(*layoutNamed("Columns: 3"));
    auto a = ws.open("/a");
    w.focusGroup(1);
    auto b = ws.open("/b");
    w.focusGroup(0);
    w.closePane();  // the first pane: its tabs join the one after it
    EXPECT_EQ(w.layout->name, "Columns: 2");
    EXPECT_EQ(w.groups[0]->docs, (Docs{b, a}));
    EXPECT_EQ(w.focus, 0);
    EXPECT_EQ(w.current(), b);

    w.setLayout(*layoutNamed("Rows: 2"));
    w.focusGroup(1);
    w.closePane();
    EXPECT_EQ(w.layout->name, "Single");
    w.closePane();  // one pane: nothing
    EXPECT_EQ(w.groups.size(), 1u);
    w.setLayout(*layoutNamed("Grid: 4"));
    w.closePane();  // a grid: nothing
    EXPECT_EQ(w.groups.size(), 4u);
}

TEST(Cycle, StepsThroughRecentlyUsedOrder) {
    Workspace ws;
    auto& w = *ws.w;
    auto d = openAll(ws, {"1", "2", "3", "4", "5"});  // mru: 5 4 3 2 1
    w.cycleTabs(-1);
    EXPECT_EQ(w.current(), d[0]);  // back from the start: the fifth most recent
    EXPECT_TRUE(w.cycleReveal);
    w.cycleTabs(1);
    EXPECT_EQ(w.current(), d[4]);  // wrapped
    w.cycleTabs(1);
    w.cycleTabs(1);
    EXPECT_EQ(w.current(), d[2]);
    EXPECT_EQ(w.mru.front(), d[4]);
    w.commitCycle();
    EXPECT_FALSE(w.cycle);
    EXPECT_EQ(w.mru, (Docs{d[2], d[4], d[3], d[1], d[0]}));

    w.cycleTabs(1);
    EXPECT_EQ(w.current(), d[4]);
    w.cancelCycle();
    EXPECT_EQ(w.current(), d[2]);
    EXPECT_EQ(w.mru.front(), d[2]);
}

TEST(Cycle, SingleDocumentAndPanel) {
    Workspace ws;
    auto a = ws.open("/a");
    ws.log->panelOpen = true;
    ws.w->cycleTabs(1);
    EXPECT_FALSE(ws.w->cycle);
    EXPECT_EQ(ws.log->panelCancels, 0);
    ws.open("/b");
    ws.w->cycleTabs(1);
    EXPECT_TRUE(ws.w->cycle);
    EXPECT_EQ(ws.log->panelCancels, 1);  // the quick panel gives way to the switcher
    EXPECT_EQ(ws.w->current(), a);
}

TEST(Cycle, ClosingDuringACycle) {
    Workspace ws;
    auto& w = *ws.w;
    auto d = openAll(ws, {"1", "2", "3", "4"});  // cycle order: 4 3 2 1
    w.cycleTabs(1);
    w.cycleTabs(1);
    ASSERT_EQ(w.current(), d[1]);
    ASSERT_TRUE(w.take(d[3]));  // before the selected row
    EXPECT_EQ((*w.cycle)[size_t(w.cycleAt)], d[1]);
    EXPECT_EQ(w.cycleFrom, nullptr);  // it was the current one at the start
    ASSERT_TRUE(w.take(d[2]));
    ASSERT_TRUE(w.take(d[0]));  // one left: the cycle ends, nothing shown
    EXPECT_FALSE(w.cycle);
    EXPECT_EQ(w.current(), d[1]);
}

TEST(MoveTab, BetweenWindowsAndPositions) {
    Workspace ws;
    auto& w = *ws.w;
    w.win = ws.tolva->slots.makeWindow(w, {});
    auto d = openAll(ws, {"a", "b", "c"});
    w.moveTab(d[0], 0, 99);  // beyond the end: appended
    EXPECT_EQ(w.groups[0]->docs, (Docs{d[1], d[2], d[0]}));
    w.moveTab(d[0], 0, -3);
    EXPECT_EQ(w.groups[0]->docs, (Docs{d[0], d[1], d[2]}));
    w.moveTab(d[0], 4, 0);  // no such pane: nothing
    EXPECT_EQ(w.groups[0]->docs.size(), 3u);

    auto other = w.openWindow();
    ASSERT_EQ(ws.log->madeAt.size(), 2u);
    EXPECT_EQ(ws.log->madeAt[1].x, w.bounds.x + 24);
    auto untitled = other->current();
    ASSERT_NE(untitled, nullptr);
    other->moveTab(d[1], 0, 0);
    EXPECT_EQ(other->groups[0]->docs, (Docs{d[1], untitled}));
    EXPECT_EQ(other->current(), d[1]);
    EXPECT_TRUE(std::find(w.mru.begin(), w.mru.end(), d[1]) == w.mru.end());
    EXPECT_EQ(*ws.log->closes[0], 0);

    // Dragging the last tabs out closes the emptied window.
    other->moveTab(d[0], 0, 0);
    other->moveTab(d[2], 0, 0);
    EXPECT_EQ(*ws.log->closes[0], 1);
    EXPECT_EQ(*ws.log->closes[1], 0);
}

// A window whose terminal dock holds tabs stays open with its placeholder
// when its last document moves away, so its shells keep running.
TEST(MoveTab, TerminalsKeepAnEmptiedWindowOpen) {
    Workspace ws;
    auto& w = *ws.w;
    w.win = ws.tolva->slots.makeWindow(w, {});
    auto d = openAll(ws, {"a"});
    auto other = w.openWindow();
    w.win->holdsTerminals = [] { return true; };
    other->moveTab(d[0], 0, 0);
    EXPECT_EQ(*ws.log->closes[0], 0);
    EXPECT_TRUE(w.allDocs().empty());
    EXPECT_EQ(other->groups[0]->docs.front(), d[0]);
}

// A new window opens beside where the window is now, after the user moved or
// resized it, not where the session had put it.
TEST(NewWindow, OpensBesideTheWindowsLivePlace) {
    Workspace ws;
    ws.w->bounds = {100, 100, 800, 600};
    ws.w->win = ws.tolva->slots.makeWindow(*ws.w, ws.w->bounds);
    ws.w->win->liveBounds = [] { return platform::ui::Rect{300, 200, 900, 700}; };
    const auto second = ws.w->openWindow();
    ASSERT_FALSE(ws.log->madeAt.empty());
    EXPECT_EQ(ws.log->madeAt.back(), (platform::ui::Rect{324, 224, 900, 700}));
    EXPECT_EQ(second->bounds, (platform::ui::Rect{324, 224, 900, 700}));
}

}  // namespace
}  // namespace tolva::app
