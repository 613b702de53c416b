/*
 * Checks which caret moves become entries on the back and forward lists, and when entries are
 * dropped. Most steps go through caretTo, which moves the caret and samples it once, so
 * consecutive calls are compared with each other. linesOf reduces a list to its line numbers,
 * oldest first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"

namespace tolva::app {
namespace {

using fake::Workspace;

std::string numberedLines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "line " + std::to_string(i) + "\n";
    return s;
}

// Moves the caret of the current document to `line` and ends the frame.
void caretTo(App& w, int64_t line) {
    w.current()->state.GoTo({line, 0});
    w.trackJumps();
}

std::vector<int64_t> linesOf(const std::vector<Spot>& spots) {
    std::vector<int64_t> out;
    for (const auto& s : spots)
        out.push_back(s.pos.Line);
    return out;
}

TEST(Jumps, OnlyFarMovesAreRecorded) {
    Workspace ws;
    auto& w = *ws.w;
    auto a = ws.open("/a", numberedLines(200));
    w.trackJumps();
    for (int line = 1; line < 100; ++line)
        caretTo(w, line);
    EXPECT_TRUE(w.jumps.back.empty());
    caretTo(w, 108);  // nine lines: near
    EXPECT_TRUE(w.jumps.back.empty());
    caretTo(w, 118);  // ten lines: a jump
    EXPECT_EQ(linesOf(w.jumps.back), std::vector<int64_t>{108});
    auto b = ws.open("/b", numberedLines(5));
    w.trackJumps();  // another document: a jump at any distance
    ASSERT_EQ(w.jumps.back.size(), 2u);
    EXPECT_EQ(w.jumps.back[1].doc, a);
    EXPECT_EQ(w.jumps.last.doc, b);
}

TEST(Jumps, BackForwardAndNearEntries) {
    Workspace ws;
    auto& w = *ws.w;
    ws.open("/a", numberedLines(200));
    w.trackJumps();
    caretTo(w, 50);
    caretTo(w, 55);
    // The near move to 55 replaced 50 as the last place without adding an entry, so this far move
    // records 55.
    caretTo(w, 100);  // back: 0, 55
    w.jump(w.jumps.back, w.jumps.forward);
    EXPECT_EQ(w.here().pos.Line, 55);
    EXPECT_EQ(linesOf(w.jumps.forward), std::vector<int64_t>{100});
    w.jump(w.jumps.forward, w.jumps.back);
    EXPECT_EQ(w.here().pos.Line, 100);
    EXPECT_EQ(linesOf(w.jumps.back), (std::vector<int64_t>{0, 55}));

    // A new far move empties forward.
    w.jump(w.jumps.back, w.jumps.forward);
    ASSERT_FALSE(w.jumps.forward.empty());
    caretTo(w, 150);
    EXPECT_TRUE(w.jumps.forward.empty());

    // Entries within nine lines of the caret are skipped and dropped.
    caretTo(w, 60);
    auto a = w.current();
    w.jumps.back = {{a, {20, 0}}, {a, {57, 0}}, {a, {69, 0}}};
    w.jump(w.jumps.back, w.jumps.forward);
    EXPECT_EQ(w.here().pos.Line, 20);
    EXPECT_TRUE(w.jumps.back.empty());
    EXPECT_EQ(linesOf(w.jumps.forward), std::vector<int64_t>{60});
    w.jumps.back = {{a, {25, 0}}};
    w.jump(w.jumps.back, w.jumps.forward);  // only near entries: nothing shown
    EXPECT_EQ(w.here().pos.Line, 20);
    EXPECT_TRUE(w.jumps.back.empty());
}

TEST(Jumps, PanelCycleAndUnfocusedEditorRecordNothing) {
    Workspace ws;
    auto& w = *ws.w;
    auto a = ws.open("/a", numberedLines(100));
    ws.open("/b", numberedLines(100));
    w.trackJumps();
    // Clears what opening the two files recorded; the last place is still in b.
    w.jumps.back.clear();

    ws.log->panelOpen = true;
    w.show(a);
    w.trackJumps();
    EXPECT_TRUE(w.jumps.back.empty());
    w.jumps.back.push_back({a, {90, 0}});
    w.jump(w.jumps.back, w.jumps.forward);  // the panel is open: nothing
    EXPECT_EQ(w.jumps.back.size(), 1u);
    ws.log->panelOpen = false;
    w.jumps.back.clear();
    w.trackJumps();
    EXPECT_EQ(w.jumps.back.size(), 1u);  // b, left while the panel was open

    // While a cycle runs nothing is sampled, so the tabs passed on the way leave no entries.
    w.cycleTabs(1);
    w.trackJumps();
    w.cycleTabs(1);
    w.trackJumps();
    EXPECT_EQ(w.jumps.back.size(), 1u);
    w.commitCycle();

    ws.tolva->slots.editorFocused = [](const Doc&) { return false; };
    caretTo(w, 80);
    EXPECT_EQ(w.jumps.back.size(), 1u);
}

TEST(Jumps, ForgetRemovesAClosedDocument) {
    Workspace ws;
    auto& w = *ws.w;
    auto a = ws.open("/a", numberedLines(100));
    w.trackJumps();
    caretTo(w, 40);
    auto b = ws.open("/b", numberedLines(100));
    w.trackJumps();
    caretTo(w, 70);
    auto c = ws.open("/c", numberedLines(100));
    w.trackJumps();  // back: a0 a40 b0 b70
    ASSERT_TRUE(w.take(b));
    ASSERT_EQ(w.jumps.back.size(), 2u);
    w.jump(w.jumps.back, w.jumps.forward);
    EXPECT_EQ(w.current(), a);
    EXPECT_EQ(w.here().pos.Line, 40);
    // The jump put c on the forward list, so taking c must empty that list again.
    ASSERT_TRUE(w.take(c));
    EXPECT_TRUE(w.jumps.forward.empty());

    // Set by hand to show that forget clears the last place too; otherwise the next far move would
    // push the closed document onto the back list.
    w.jumps.last = {a, {}};
    w.jumps.forget(a.get());
    EXPECT_EQ(w.jumps.last.doc, nullptr);
}

}  // namespace
}  // namespace tolva::app
