/*
 * Checks window making and lookup, the placeholder, showing, the focus sync of each frame and the
 * replacing of untitled tabs. The tests call the window's methods directly and then read its
 * public fields, while the workspace's log tells which slots were called. Tables of cases build a
 * fresh workspace per row, so no state carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/slots/services.h"

namespace tolva::app {
namespace {

using fake::Workspace;

// Inserts at the end, since both offsets equal the length. It is a real edit, so the document's
// version rises, which is what `adopt` looks at.
void typeInto(Doc& d, std::string text) {
    editor::Edit e{d.state.Document->Len(), d.state.Document->Len(), std::move(text)};
    d.state.Document->Edit(std::span(&e, 1));
}

TEST(Window, NewWindowAndFinding) {
    Settings noSideBar;
    noSideBar.SideBar = false;
    auto t = newTolva("/data", noSideBar);
    auto w1 = t->newWindow();
    auto w2 = t->newWindow();
    EXPECT_EQ(w1->layout, &layouts()[0]);
    ASSERT_EQ(w1->groups.size(), 1u);
    EXPECT_EQ(w1->groups[0]->active, -1);
    EXPECT_EQ(w1->side, SidePanel::none);
    EXPECT_EQ(w1->current(), nullptr);
    // The first window is still alive, so making the second did not replace `last`.
    EXPECT_EQ(t->last.lock(), w1);
    EXPECT_EQ(newTolva("/d", Settings{})->newWindow()->side, SidePanel::files);

    NativeWindow native;
    w2->win = std::make_shared<NativeWindow>();
    EXPECT_EQ(t->at(w2->win.get()), w2);
    // This native window belongs to neither model, so the lookup falls back to `last`, as it does
    // for null.
    EXPECT_EQ(t->at(&native), w1);
    EXPECT_EQ(t->at(nullptr), w1);
}

TEST(Window, PlaceholderIsAdoptedOnceEdited) {
    Workspace ws;
    auto& w = *ws.w;
    w.focusGroup(0);
    auto& g = *w.groups[0];
    ASSERT_NE(g.blank, nullptr);
    EXPECT_EQ(w.focused.doc, g.blank);
    EXPECT_TRUE(g.blank->state.NoFolding);
    EXPECT_EQ(w.current(), nullptr);
    w.syncFocus(false);
    EXPECT_TRUE(w.mru.empty());  // never recently used while a placeholder
    // Keeps the document alive and comparable after `adopt` has moved it out of the group.
    auto blank = g.blank;
    w.adopt(g);
    EXPECT_EQ(g.blank, blank);  // untouched: stays

    typeInto(*blank, "x");
    w.adopt(g);
    EXPECT_EQ(g.blank, nullptr);
    EXPECT_FALSE(blank->state.NoFolding);
    EXPECT_EQ(g.docs, std::vector<std::shared_ptr<Doc>>{blank});
    EXPECT_EQ(w.current(), blank);
    EXPECT_EQ(w.mru.front(), blank);
    w.focusGroup(5);  // ignored
    EXPECT_EQ(w.focus, 0);
}

TEST(Window, ShowIgnoresAnotherWindowsDocument) {
    Workspace ws;
    auto mine = ws.open("/a");
    auto other = ws.tolva->newWindow();
    auto theirs = other->add("/b", "");
    // No group of this window holds the document, so neither the active tab nor `mru` may change.
    ws.w->show(theirs);
    EXPECT_EQ(ws.w->current(), mine);
    EXPECT_EQ(ws.w->mru, std::vector<std::shared_ptr<Doc>>{mine});
}

// Each case leaves `focused` in group 1 while the index says 0. The sync must bring the index
// back, keep the keyboard place only for text, results and placeholders, and touch everything but
// a placeholder.
TEST(Window, SyncFocus) {
    struct Case {
        const char* what;
        DocKind kind;
        bool placeholder;
        bool keepsFocus;
        bool touched;
    };
    const Case cases[] = {
        {"text", DocKind::text, false, true, true},
        {"results", DocKind::results, false, true, true},
        {"image", DocKind::image, false, false, true},
        {"comparison", DocKind::comparison, false, false, true},
        {"commit", DocKind::commit, false, false, true},
        {"preview", DocKind::preview, false, false, true},
        {"placeholder", DocKind::text, true, true, false},
    };
    for (const auto& c : cases) {
        Workspace ws;
        auto& w = *ws.w;
        auto a = ws.open("/a");
        w.setLayout(layoutOf(2, 1));
        std::shared_ptr<Doc> d;
        if (c.placeholder) {
            w.focusGroup(1);
            d = w.groups[1]->blank;
        } else {
            d = ws.open("/b");
            d->kind = c.kind;
            w.moveToGroup(1);
            // With `a` in front, `d` can only return to the front through the touch in
            // `syncFocus`.
            w.touch(a);  // the focus moved without `show`
        }
        // Deliberately out of step with `focused.group`, which is in pane 1.
        w.focus = 0;
        w.syncFocus(false);
        EXPECT_EQ(w.focus, 1) << c.what;
        EXPECT_EQ(w.focused.doc != nullptr, c.keepsFocus) << c.what;
        EXPECT_EQ(!w.mru.empty() && w.mru.front() == d, c.touched) << c.what;
    }
}

TEST(Window, SyncFocusCommitsACycleOnceCtrlIsReleased) {
    Workspace ws;
    auto a = ws.open("/a");
    auto b = ws.open("/b");
    auto c = ws.open("/c");
    // The order is c b a, so one step shows b; the commit then moves b to the front, giving b c a.
    ws.w->cycleTabs(1);
    ws.w->syncFocus(true);
    EXPECT_TRUE(ws.w->cycle.has_value());
    EXPECT_EQ(ws.w->mru.front(), c);  // not reordered while cycling
    ws.w->syncFocus(false);
    EXPECT_FALSE(ws.w->cycle.has_value());
    EXPECT_EQ(ws.w->mru, (std::vector<std::shared_ptr<Doc>>{b, c, a}));
}

// Each case after the first breaks one condition for replacing, so a failure points to that
// condition.
TEST(Window, AddDocNoWatchReplacesOnlyAnEmptyUntouchedUntitledTab) {
    struct Case {
        const char* what;
        std::string untitledText;
        bool changeEnding;
        DocKind kind;
        std::string addedPath;
        bool replaces;
    };
    const Case cases[] = {
        {"empty untitled", "", false, DocKind::text, "/f", true},
        {"untitled with text", "x", false, DocKind::text, "/f", false},
        {"ending changed", "", true, DocKind::text, "/f", false},
        {"not a text tab", "", false, DocKind::preview, "/f", false},
        {"adding untitled", "", false, DocKind::text, "", false},
    };
    for (const auto& c : cases) {
        Workspace ws;
        auto& w = *ws.w;
        auto u = w.add("", c.untitledText);
        u->kind = c.kind;
        // The length stays 0 here, so only `dirty` can keep this tab from being replaced.
        if (c.changeEnding) u->state.Document->SetLineEnding("\r\n"), u->crEnding = true;
        // Puts the untitled document into the jump list, so that the check on `jumps.last` below
        // shows it was forgotten.
        w.keepJump();
        auto d = w.addDocNoWatch(newDocWithStamp(c.addedPath, "", Stamp{}));
        auto& docs = w.groups[0]->docs;
        EXPECT_EQ(w.current(), d) << c.what;
        if (c.replaces) {
            EXPECT_EQ(docs, std::vector<std::shared_ptr<Doc>>{d}) << c.what;
            EXPECT_EQ(w.mru, std::vector<std::shared_ptr<Doc>>{d}) << c.what;
            EXPECT_EQ(w.jumps.last.doc, nullptr) << c.what;
            EXPECT_EQ(ws.log->closedViews, std::vector<std::shared_ptr<Doc>>{u}) << c.what;
        } else {
            EXPECT_EQ(docs, (std::vector<std::shared_ptr<Doc>>{u, d})) << c.what;
            EXPECT_TRUE(ws.log->closedViews.empty()) << c.what;
        }
        // A replaced untitled tab does not count as closed, so no path is recorded for it.
        EXPECT_TRUE(w.closed.empty());
    }
    Workspace ws;
    ws.w->newFile();
    // `newFile` goes through `add` to `addDoc`, which syncs the watches once; the placing step
    // itself does not.
    EXPECT_EQ(ws.log->docWatchSyncs, 1);
}

}  // namespace
}  // namespace tolva::app
