/*
 * Checks when a window's memory of a document is kept and when it is dropped, using a fake
 * workspace. The tests leave a mark in a document's memory, such as a version number, and read it
 * back later; a version of 0 means the entry was made anew.
 */
#include "app/ui/effects/doc_fx.h"

#include <gtest/gtest.h>

#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/window.h"
#include "app/model/workspace/workspace_testing.h"

namespace tolva::app::effects {
namespace {

TEST(WindowFx, EachDocumentKeepsItsOwnMemory) {
    fake::Workspace ws;
    auto a = ws.open("/p/a.txt", "a");
    auto b = ws.open("/p/b.txt", "b");
    WindowFx fx;
    fx.of(*ws.w, *a).caret.sparks.push_back({});
    fx.of(*ws.w, *b).rampage.version = 7;
    EXPECT_EQ(fx.of(*ws.w, *a).caret.sparks.size(), 1u);
    EXPECT_EQ(fx.of(*ws.w, *a).rampage.version, 0u);
    EXPECT_TRUE(fx.of(*ws.w, *b).caret.sparks.empty());
    EXPECT_EQ(fx.of(*ws.w, *b).rampage.version, 7u);
    EXPECT_EQ(fx.size(), 2u);
}

TEST(WindowFx, OpeningAndClosingTabsDoesNotGrowIt) {
    fake::Workspace ws;
    auto kept = ws.open("/p/kept.txt", "k");
    WindowFx fx;
    fx.of(*ws.w, *kept).rampage.version = 3;
    for (int i = 0; i < 50; ++i) {
        auto d = ws.open("/p/" + std::to_string(i) + ".txt", "x");
        fx.of(*ws.w, *d).caret.sparks.push_back({});
        ASSERT_TRUE(ws.w->take(d));
        // The two are the kept tab and the current one: making this tab's entry dropped that of
        // the tab closed in the round before.
        EXPECT_LE(fx.size(), 2u) << "tab " << i;
    }
    EXPECT_EQ(fx.of(*ws.w, *kept).rampage.version, 3u) << "a held tab keeps its memory";
}

TEST(WindowFx, ADocumentThatLeftTheWindowIsDropped) {
    fake::Workspace ws;
    auto moved = ws.open("/p/moved.txt", "m");
    auto other = ws.open("/p/other.txt", "o");
    WindowFx fx;
    fx.of(*ws.w, *moved).rampage.version = 5;
    ASSERT_TRUE(ws.w->take(moved));
    // `moved` is still alive through the local pointer. It is this call, making another document's
    // entry, that drops it.
    fx.of(*ws.w, *other);
    EXPECT_EQ(fx.size(), 1u) << "alive, but no longer this window's";
    EXPECT_EQ(fx.of(*ws.w, *moved).rampage.version, 0u) << "back: starts afresh";
}

TEST(WindowFx, ThePlaceholderIsKept) {
    fake::Workspace ws;
    ws.w->focusGroup(0);
    const std::shared_ptr<Doc> blank = ws.w->groups[0]->blank;
    ASSERT_NE(blank, nullptr);
    WindowFx fx;
    fx.of(*ws.w, *blank).rampage.version = 9;
    auto d = ws.open("/p/a.txt", "a");
    ASSERT_EQ(ws.w->groups[0]->blank, blank);
    // Triggers the pruning; the placeholder is not a tab, so it survives because the group's
    // `blank` counts as held.
    fx.of(*ws.w, *d);
    EXPECT_EQ(fx.of(*ws.w, *blank).rampage.version, 9u);
}

}  // namespace
}  // namespace tolva::app::effects
