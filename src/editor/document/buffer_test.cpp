/*
 * Drives buffers through edits, undo, redo, whole-text replacement and changes of line ending,
 * then compares the results with literal texts. Two views of a buffer matter: String gives the
 * text with every break folded to \n, while written gives the bytes a save would produce. Offsets
 * in edits and in reported changes count folded bytes. Version numbers and CanUndo show whether a
 * call was recorded, so the order of calls within a test is part of what it checks.
 */
#include "editor/document/buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "editor/document/buffer_testing.h"

namespace tolva::editor {
namespace {

using testing::expectSound;
using testing::written;

TEST(Buffer, NewBufferFoldsAndKeepsEndings) {
    auto b = NewBuffer("one\r\ntwo\rthree\n");
    EXPECT_EQ(b->String(), "one\ntwo\nthree\n");
    EXPECT_EQ(written(*b), "one\r\ntwo\rthree\n");
    EXPECT_EQ(b->Version(), 0u);
    // The final break opens an empty fourth line.
    EXPECT_EQ(b->LineCount(), 4);
    EXPECT_EQ(b->Line(1), "two");
    EXPECT_EQ(b->Slice(-4, 3), "one");
    // CRLF counts as one byte once folded: 4 + 4 + 6 = 14.
    EXPECT_EQ(b->Len(), 14);
    EXPECT_TRUE(b->MixedLineEndings());
    EXPECT_EQ(b->LineEnding(), "\r\n");
    EXPECT_FALSE(b->Modified());
    EXPECT_FALSE(b->CanUndo());
    EXPECT_EQ(b->Language(), nullptr);
}

TEST(Buffer, BatchRules) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<Edit> batch;
        std::string want;
        bool changed;
    };
    // Ranges are repaired, not refused. With [0, 5) and [3, 8) the second is cut to [5, 8), giving
    // "AB89"; {3, 1} becomes an insertion at 3, and {40, 50} one at the end, 4.
    const Case cases[] = {
        {"out of order is sorted", "0123456789", {{6, 7, "b"}, {1, 2, "a"}}, "0a2345b789", true},
        {"equal starts keep their order", "0123", {{2, 2, "x"}, {2, 2, "y"}}, "01xy23", true},
        {"overlap is clipped", "0123456789", {{0, 5, "A"}, {3, 8, "B"}}, "AB89", true},
        {"end before start inserts", "0123", {{3, 1, "x"}}, "012x3", true},
        {"start past the end appends", "0123", {{40, 50, "x"}}, "0123x", true},
        {"negative start is clamped", "0123", {{-5, 2, ""}}, "23", true},
        {"same bytes change nothing", "0123", {{1, 4, "123"}}, "0123", false},
        {"empty range and text", "0123", {{2, 2, ""}}, "0123", false},
        {"empty batch", "0123", {}, "0123", false},
        {"CR LF folded", "ab\ncd", {{1, 1, "x\r\ny"}}, "ax\nyb\ncd", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = NewBuffer(c.text);
        b->Edit(c.batch);
        EXPECT_EQ(b->String(), c.want);
        // A batch that leaves the bytes as they were must cost neither a version nor an undo step.
        EXPECT_EQ(b->Version(), c.changed ? 1u : 0u);
        EXPECT_EQ(b->CanUndo(), c.changed);
    }
}

TEST(Buffer, ReplaceReportsChanges) {
    auto b = NewBuffer("ab\ncd\nef");
    Buffer::Locked l(*b);
    std::vector<Edit> batch{{4, 4, "X\nY"}, {0, 1, ""}, {7, 8, "Z"}};
    Replaced r = b->replace(l, batch, {});
    // The checks below index the list, so a wrong size has to end the test here.
    ASSERT_EQ(r.changes.size(), 3u);
    EXPECT_EQ(r.text.String(), "b\ncX\nYd\neZ");
    // Sorted: [0,1) delete, [4,4) insert with a break, [7,8) replace.
    EXPECT_EQ(r.changes[0], (AppliedChange{0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.changes[1], (AppliedChange{4, 4, 3, 6, 1, 1, 1, 2}));
    EXPECT_EQ(r.changes[2], (AppliedChange{7, 8, 9, 10, 2, 2, 3, 3}));
    EXPECT_EQ(batch[0].Start, 4);  // the caller's batch is untouched
    EXPECT_FALSE(r.restore);
}

TEST(Buffer, InsertedBreaksTakeTheLocalEnding) {
    auto lf = NewBuffer("one\ntwo");
    // The inserted CRLF is saved as LF, because the text around it uses LF.
    lf->Edit(std::vector<Edit>{{3, 3, "a\r\nb"}});
    EXPECT_EQ(lf->String(), "onea\nb\ntwo");
    EXPECT_EQ(written(*lf), "onea\nb\ntwo");
    auto crlf = NewBuffer("one\r\ntwo");
    crlf->Edit(std::vector<Edit>{{3, 3, "a\nb"}});
    EXPECT_EQ(written(*crlf), "onea\r\nb\r\ntwo");
    // Without a break in the text there is no ending to take over, so the inserted CRLF and CR
    // stay as they are.
    auto none = NewBuffer("one");
    none->Edit(std::vector<Edit>{{3, 3, "a\r\nb\rc"}});
    EXPECT_EQ(written(*none), "onea\r\nb\rc");
}

TEST(Buffer, DeletingBetweenCRAndLFKeepsBothBreaks) {
    auto b = NewBuffer("x\ry\nz");
    // Removing "y" brings a CR and an LF together, which would read back as a single CRLF. The
    // second break is therefore written as CRLF, so the file still holds two.
    b->Edit(std::vector<Edit>{{2, 3, ""}});
    EXPECT_EQ(b->String(), "x\n\nz");
    EXPECT_EQ(written(*b), "x\r\r\nz");
    EXPECT_TRUE(b->Undo());
    // Undo must bring back the LF code too, not only the deleted byte.
    EXPECT_EQ(written(*b), "x\ry\nz");
}

TEST(Buffer, ModifiedTruthTable) {
    auto b = NewBuffer("abc\ndef");
    EXPECT_FALSE(b->Modified());
    b->Edit(std::vector<Edit>{{0, 1, "X"}});
    EXPECT_TRUE(b->Modified());
    EXPECT_TRUE(b->Undo());
    EXPECT_FALSE(b->Modified());  // back to the saved text
    EXPECT_TRUE(b->Redo());
    b->MarkSaved();
    EXPECT_FALSE(b->Modified());
    // Equal content built separately is not modified either.
    b->Edit(std::vector<Edit>{{0, 1, "a"}});
    b->Edit(std::vector<Edit>{{0, 1, "X"}});
    EXPECT_FALSE(b->Modified());
    // The folded text still equals the saved one, but a save would now write other bytes.
    b->SetLineEnding("\r\n");
    EXPECT_TRUE(b->Modified());
    // Three edits, one undo and one redo made five versions.
    EXPECT_EQ(b->Version(), 5u);  // not an edit
    b->SetLineEnding("\n");
    EXPECT_FALSE(b->Modified());
    b->Set("Xbc\ndef");
    EXPECT_FALSE(b->Modified());
    // Reset makes its text the saved one as well, so even different content counts as unmodified.
    b->Reset("other");
    EXPECT_FALSE(b->Modified());
}

TEST(Buffer, SetAndResetOfEqualText) {
    auto b = NewBuffer("same\n");
    b->Edit(std::vector<Edit>{{0, 0, "x"}});
    EXPECT_TRUE(b->Undo());
    EXPECT_TRUE(b->CanRedo());
    uint64_t v = b->Version();
    b->Set("same\n");
    // The count rises although the text was equal and no version was made.
    EXPECT_EQ(b->setCount(), 1u);
    EXPECT_EQ(b->Version(), v);
    EXPECT_TRUE(b->CanRedo());  // nothing was recorded

    // Unlike Set, Reset makes a version and drops both histories even when the text is equal.
    b->Reset("same\n");
    EXPECT_EQ(b->setCount(), 2u);
    EXPECT_EQ(b->Version(), v + 1);
    EXPECT_FALSE(b->CanUndo());
    EXPECT_FALSE(b->CanRedo());
    EXPECT_FALSE(b->Modified());

    b->Set("different");
    EXPECT_EQ(b->String(), "different");
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->String(), "same\n");
}

// Set changes only the whole lines that differ: one logged change over them,
// one undo step, so that a caret before them and one after stay on their line.
TEST(Buffer, SetReplacesOnlyTheLinesThatDiffer) {
    // Offsets cover whole lines even for a small difference: adding "!" to "middle" reports [5,
    // 12) becoming [5, 13), break included. CRLF input gives the same offsets as LF input.
    struct Case {
        const char* name;
        std::string old, now;
        std::array<int64_t, 4> want;  // old start and end, new start and end
        std::string written;
    } cases[] = {
        {"a line rewritten", "a\nb\nc\n", "a\nB\nc\n", {2, 4, 2, 4}, "a\nB\nc\n"},
        {"a line inserted", "a\nc\n", "a\nb\nc\n", {2, 2, 2, 4}, "a\nb\nc\n"},
        {"the last line gone", "a\nb", "a\n", {2, 3, 2, 2}, "a\n"},
        {"within a middle line",
         "head\nmiddle\ntail",
         "head\nmiddle!\ntail",
         {5, 12, 5, 13},
         "head\nmiddle!\ntail"},
        {"everything", "abc", "xyz", {0, 3, 0, 3}, "xyz"},
        {"an empty text filled", "", "a\nb", {0, 0, 0, 3}, "a\nb"},
        // A replaced break keeps its code, as in any edit.
        {"CRLF text over LF lines", "a\nb\nc", "a\r\nB\r\nc", {2, 4, 2, 4}, "a\nB\nc"},
        {"CRLF lines given a line",
         "a\r\nc\r\n",
         "a\r\nb\r\nc\r\n",
         {2, 2, 2, 4},
         "a\r\nb\r\nc\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = NewBuffer(c.old);
        const uint64_t v = b->Version();
        // Taken before Set, since the old end is mapped into the new text below.
        const int64_t oldLen = b->Len();
        b->Set(c.now);
        EXPECT_EQ(written(*b), c.written);
        EXPECT_EQ(b->Version(), v + 1);
        ChangesSince since = b->changesSince(v);
        ASSERT_TRUE(since.ok);
        ASSERT_EQ(since.changes.size(), 1u);
        ASSERT_TRUE(since.changes[0]);
        const std::vector<AppliedChange>& changes = *since.changes[0];
        ASSERT_EQ(changes.size(), 1u);
        const AppliedChange& got = changes[0];
        EXPECT_EQ((std::array{got.oldStart, got.oldEnd, got.newStart, got.newEnd}), c.want);
        // Where the change starts after 0, offset 1 lies before it and must not move.
        if (c.want[0] > 0) {
            EXPECT_EQ(mapOffset(1, changes, false), 1);
        }
        // The old end must land on the new end, even when the change is an insertion exactly
        // there, as in the empty text.
        EXPECT_EQ(mapOffset(oldLen, changes, true), b->Len());
        expectSound(*b);
        EXPECT_TRUE(b->Undo());
        EXPECT_EQ(written(*b), c.old);
        EXPECT_FALSE(b->CanUndo()) << "one undo step";
        EXPECT_TRUE(b->Redo());
        EXPECT_EQ(written(*b), c.written);
    }
}

TEST(Buffer, ResetReloadsWithEndings) {
    auto b = NewBuffer("a\nb");
    b->Edit(std::vector<Edit>{{0, 0, "x"}});
    b->Reset("p\r\nq\r\n");
    EXPECT_EQ(b->String(), "p\nq\n");
    // Reset takes the endings of the new text; the LF of the old one has no influence.
    EXPECT_EQ(written(*b), "p\r\nq\r\n");
    EXPECT_FALSE(b->Modified());
    EXPECT_FALSE(b->CanUndo());
}

TEST(Buffer, SetLineEndingRewritesHistory) {
    auto b = NewBuffer("a\nb\nc");
    // This leaves "ac" without breaks, so the two removed endings live on only in the undo step.
    b->Edit(std::vector<Edit>{{1, 4, ""}});  // removes two LF breaks
    b->SetLineEnding("\r");
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(written(*b), "a\rb\rc");
    EXPECT_EQ(b->LineEnding(), "\r");
    // The deletion now waits to be redone. Redoing and undoing it must bring back CRLF, not the CR
    // in use when it was undone.
    b->SetLineEnding("\r\n");
    EXPECT_TRUE(b->Redo());
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(written(*b), "a\r\nb\r\nc");
    EXPECT_FALSE(b->MixedLineEndings());
}

TEST(Buffer, PositionsClamp) {
    auto b = NewBuffer("ab\ncde\n");
    EXPECT_EQ(b->Offset({-1, 5}), 0);
    EXPECT_EQ(b->Offset({3, 0}), 7);
    // The column stops before the line's break, at 2, and does not run on into the next line.
    EXPECT_EQ(b->Offset({0, 999}), 2);
    EXPECT_EQ(b->Offset({1, -4}), 3);
    EXPECT_EQ(b->Offset({1, 2}), 5);
    EXPECT_EQ(b->Pos(-7), (Pos{0, 0}));
    EXPECT_EQ(b->Pos(5), (Pos{1, 2}));
    // The text ends in a break, so its end is column 0 of the empty last line.
    EXPECT_EQ(b->Pos(99), (Pos{2, 0}));
    EXPECT_TRUE((Pos{0, 9}).Less(Pos{1, 0}));
    EXPECT_TRUE((Pos{1, 0}).Less(Pos{1, 1}));
    EXPECT_FALSE((Pos{1, 1}).Less(Pos{1, 1}));
}

TEST(Buffer, TransactIsOneStep) {
    auto b = NewBuffer("abc");
    b->Transact([&] {
        b->Edit(std::vector<Edit>{{0, 0, "1"}});
        // A nested call joins the outer group and does not close it, so the third edit belongs to
        // the same step.
        b->Transact([&] { b->Edit(std::vector<Edit>{{0, 0, "2"}}); });
        b->Edit(std::vector<Edit>{{0, 0, "3"}});
    });
    EXPECT_EQ(b->String(), "321abc");
    EXPECT_EQ(b->Version(), 3u);
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->String(), "abc");
    EXPECT_EQ(b->Version(), 6u);  // one version per undone batch
    EXPECT_FALSE(b->CanUndo());
    EXPECT_TRUE(b->Redo());
    EXPECT_EQ(b->String(), "321abc");
}

TEST(Buffer, TransactClosesItsGroupWhenTheFunctionThrows) {
    auto b = NewBuffer("abc");
    EXPECT_THROW(b->Transact([&] {
        // The exception does not roll this edit back; it stays as a finished step.
        b->Edit(std::vector<Edit>{{0, 0, "1"}});
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    b->Edit(std::vector<Edit>{{0, 0, "2"}});
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->String(), "1abc");  // the later edit was a step of its own
}

TEST(Buffer, SameTextComparesAcrossLeafLayouts) {
    std::string s(20000, 'k');
    // One odd byte makes a shifted comparison fail, which a text of equal bytes would hide.
    s[12345] = 'z';
    rope::Text whole(rope::Build(s));
    rope::Text pieces(rope::Build(s.substr(0, 5000)));
    // Built from runs of 5000, 9000 and 6000 bytes, so that the leaves need not line up with those
    // of the single build.
    pieces =
        pieces.Replace(5000, 5000, s.substr(5000, 9000)).Replace(14000, 14000, s.substr(14000));
    EXPECT_TRUE(sameText(whole, pieces));
    // The length is unchanged here, so only comparing the bytes can find the difference.
    EXPECT_FALSE(sameText(whole, pieces.Replace(19999, 20000, "q")));
    EXPECT_FALSE(sameText(whole, pieces.Replace(0, 1, "")));
    EXPECT_TRUE(sameText(rope::Text(), rope::Text(rope::Build(""))));
}

}  // namespace
}  // namespace tolva::editor
