/*
 * Tests how an editor applies edits to a shared buffer and where its selections end up. The
 * helpers build an editor synced to a buffer, change that buffer behind the editor's back, and
 * repeat an operation the way input handling would. The cases cover several carets, refusal of a
 * stale view, batches that change nothing, and undo and redo with recorded, foreign or
 * out-of-range selections.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"

namespace tolva::editor {
namespace {

// Edits with no owner and syncs no editor, so an editor already on this buffer falls behind.
void editElsewhere(Buffer& b, std::vector<Edit> batch) {
    Buffer::Locked l(b);
    b.editEnds(l, batch, {}, EditKind::none, nullptr, {});
}

// Runs an editing operation the way input handling does: catch up, run, and
// again while it found the buffer ahead.
template <typename F>
bool retried(Editor& e, F op) {
    bool did = false;
    // The tries are bounded so that an operation that keeps finding the view stale cannot loop
    // forever. The result is that of the last try.
    for (int i = 0; i < 4; i++) {
        e.sync();
        e.stale = false;
        did = op();
        if (!e.stale) break;
    }
    return did;
}

Editor editorOn(std::shared_ptr<Buffer> buf, std::vector<Sel> sels) {
    Editor e;
    e.view.buf = std::move(buf);
    e.sync();
    // Set after sync, so the offsets are taken as positions in the current text.
    e.sels = std::move(sels);
    return e;
}

std::vector<int64_t> heads(const Editor& e) {
    std::vector<int64_t> out;
    for (const Sel& s : e.sels)
        out.push_back(s.head);
    return out;
}

TEST(Apply, MultiCaretTyping) {
    Editor e = editorOn(NewBuffer("ab\ncd\nef"), {{1, 1, -1, 2}, {4, 4, -1, 3}, {7, 7, -1, 4}});
    e.insert("xy");
    EXPECT_EQ(e.view.text.String(), "axyb\ncxyd\nexyf");
    // Each caret moves by its own two bytes plus those inserted before it: 1+2, 4+4 and 7+6.
    EXPECT_EQ(heads(e), (std::vector<int64_t>{3, 8, 13}));
    for (const Sel& s : e.sels)
        EXPECT_TRUE(s.empty());
    EXPECT_EQ(e.reveal.level, Reveal::keep);
    EXPECT_TRUE(e.needsBuild);
}

TEST(Apply, ReplaceEachSelectsTheInsertedTexts) {
    // The second selection runs backward from 7 to 4, yet the expected result runs forward,
    // because the new ranges are built from start and end.
    Editor e = editorOn(NewBuffer("one two"), {{0, 3, -1, 2}, {7, 4, -1, 3}});
    EXPECT_TRUE(
        e.replaceEach(EditKind::none, true, [](size_t i) { return i == 0 ? "1\r\n" : "22"; }));
    // The "\r\n" goes in as a single "\n", so the first range is two bytes long.
    EXPECT_EQ(e.view.text.String(), "1\n 22");
    EXPECT_EQ(e.sels, (std::vector<Sel>{{0, 2, -1, 2}, {3, 5, -1, 3}}));
}

TEST(Apply, StaleViewIsRefusedAndRetried) {
    auto buf = NewBuffer("abc");
    Editor e = editorOn(buf, {{3, 3, -1, 2}});
    editElsewhere(*buf, {{0, 0, ">"}});
    const uint64_t version = buf->Version();
    // The view is still at "abc" while the buffer holds ">abc", so the edit must be refused
    // without touching the buffer or its version.
    EXPECT_FALSE(e.replaceEach(EditKind::typing, false, [](size_t) { return "!"; }));
    EXPECT_TRUE(e.stale);
    EXPECT_EQ(buf->Version(), version);
    EXPECT_EQ(buf->String(), ">abc");

    EXPECT_TRUE(retried(
        e, [&] { return e.replaceEach(EditKind::typing, false, [](size_t) { return "!"; }); }));
    EXPECT_EQ(buf->String(), ">abc!");
    // Syncing moves the caret from 3 to 4 past the foreign ">", and typing then moves it to 5.
    EXPECT_EQ(heads(e), (std::vector<int64_t>{5}));
}

TEST(Apply, NothingToApply) {
    // No buffer is attached yet, which has to be refused before anything is locked.
    Editor e;
    EXPECT_FALSE(e.applyEnds({{0, 0, "x"}}, EditKind::none));
    e = editorOn(NewBuffer("abc"), {{0, 0, -1, 0}});
    EXPECT_FALSE(e.applyEnds({}, EditKind::none));
    e.options.readOnly = true;
    EXPECT_FALSE(e.applyEnds({{0, 0, "x"}}, EditKind::none));
    // insert returns nothing, so the unchanged text at the end is the evidence that read-only
    // held.
    e.insert("x");
    EXPECT_FALSE(e.undo(false));
    EXPECT_EQ(e.view.buf->String(), "abc");
}

TEST(Apply, SelectionOnlyResultStillMovesSelections) {
    Editor e = editorOn(NewBuffer("abc"), {{0, 0, -1, 0}});
    const uint64_t version = e.view.buf->Version();
    // Replacing "b" by "b" changes nothing, yet the placer still runs and sees offsets 1 and 2
    // unmapped.
    bool did = e.applyEnds({{1, 2, "b"}}, EditKind::none, [](const Editor::OffsetMap& map) {
        return std::optional<std::vector<Sel>>({{map(1, false), map(2, true), -1, 3}});
    });
    EXPECT_TRUE(did);
    EXPECT_EQ(e.view.buf->Version(), version);
    EXPECT_EQ(e.sels, (std::vector<Sel>{{1, 2, -1, 3}}));
    // The move counts as a selection change that can be undone, although the buffer gains no undo
    // step.
    EXPECT_EQ(e.selUndo.size(), 1u);
    EXPECT_FALSE(e.view.buf->CanUndo());
    // The same batch without a placer has nothing to do and reports false.
    EXPECT_FALSE(e.applyEnds({{1, 2, "b"}}, EditKind::none));
}

TEST(Apply, UndoRestoresSelections) {
    auto buf = NewBuffer("hello world");
    Editor e = editorOn(buf, {{0, 5, -1, 2}, {11, 11, -1, 3}});
    e.replaceEach(EditKind::none, false, [](size_t) { return "X"; });
    EXPECT_EQ(buf->String(), "X worldX");
    EXPECT_TRUE(e.undo(false));
    EXPECT_EQ(e.view.text.String(), "hello world");
    EXPECT_EQ(e.sels, (std::vector<Sel>{{0, 5, -1, 2}, {11, 11, -1, 3}}));
    EXPECT_TRUE(e.undo(true));
    EXPECT_EQ(e.view.text.String(), "X worldX");
    // The first X ends at 1 and the second at 8, the end of "X worldX".
    EXPECT_EQ(heads(e), (std::vector<int64_t>{1, 8}));
    // The one undone step has been redone, so nothing is left to redo.
    EXPECT_FALSE(e.undo(true));
}

TEST(Apply, UndoOfAnotherEditorsStepKeepsMappedSelections) {
    auto buf = NewBuffer("abc");
    Editor a = editorOn(buf, {{0, 0, -1, 2}});
    Editor b = editorOn(buf, {{3, 3, -1, 2}});
    b.insert("!");
    a.sync();
    // Puts the caret behind the "!" that b typed, so that undoing b's step has to pull it back to
    // 3.
    a.sels = {{4, 4, -1, 2}};
    EXPECT_TRUE(a.undo(false));
    EXPECT_EQ(a.view.text.String(), "abc");
    EXPECT_EQ(heads(a), (std::vector<int64_t>{3}));
}

TEST(Apply, UndoClampsRecordedSelections) {
    auto buf = NewBuffer("abc");
    Editor e = editorOn(buf, {{3, 3, -1, 2}});
    e.insert("d");
    // Replaces the selections recorded for redo by offsets far beyond the text. Redo gives "abcd",
    // so both 40 and 90 clamp to 4.
    buf->setSelectionsAfter(&e, std::vector<Sel>{{40, 90, -1, 2}});
    EXPECT_TRUE(e.undo(false));
    EXPECT_TRUE(e.undo(true));
    EXPECT_EQ(e.sels, (std::vector<Sel>{{4, 4, -1, 2}}));
}

}  // namespace
}  // namespace tolva::editor
