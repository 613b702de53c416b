/*
 * Checks what happens to a Buffer's own undo and redo history when EditRemote brings in edits from
 * elsewhere. The buffer tests edit locally, apply a remote edit, then undo or redo and compare the
 * text, so a step left at stale offsets shows up as wrong text. The other tests call composeSpans,
 * rebaseEdits and moveSaved directly, with tables or seeded random input.
 */
#include "editor/document/remote.h"

#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"
#include "editor/document/buffer.h"
#include "editor/document/sel_map.h"

namespace tolva::editor {
namespace {

int view = 0;  // the editing view, by identity

// Applies a batch as the view does, saving selections before and after.
void local(Buffer& b, std::vector<Edit> batch, std::vector<Sel> before, std::vector<Sel> after) {
    {
        // The inner scope ends the lock before setSelectionsAfter is called, which takes no lock
        // token, unlike editEnds.
        Buffer::Locked l(b);
        b.editEnds(l, batch, {}, EditKind::none, &view, std::any(std::move(before)));
    }
    b.setSelectionsAfter(&view, std::any(std::move(after)));
}

void remote(Buffer& b, int64_t start, int64_t end, std::string text) {
    b.EditRemote(std::vector<Edit>{{start, end, std::move(text)}});
}

TEST(Remote, UndoAfterARemoteInsertLandsInPlace) {
    auto b = NewBuffer("0123456789abcdefghij");
    // The caret starts at 10 and the five typed bytes leave it at 15; both places are saved with
    // the step.
    local(*b, {{10, 10, "typed"}}, {{10, 10, -1, 1}}, {{15, 15, -1, 1}});
    remote(*b, 0, 0, "RRR");
    EXPECT_EQ(b->String(), "RRR0123456789typedabcdefghij");
    // One version for the local edit and one for the remote edit.
    EXPECT_EQ(b->Version(), 2u);
    std::optional<Transaction> step;
    {
        // undoStep is used here instead of Undo because it hands back the step, whose saved
        // selections are checked below.
        Buffer::Locked l(*b);
        step = b->undoStep(l);
    }
    ASSERT_TRUE(step);
    EXPECT_EQ(b->String(), "RRR0123456789abcdefghij");
    // Three bytes went in at 0, so the saved carets move with the text: 10 becomes 13 and, below,
    // 15 becomes 18.
    EXPECT_EQ(std::any_cast<std::vector<Sel>>(step->selBefore),
              (std::vector<Sel>{{13, 13, -1, 1}}));
    EXPECT_EQ(std::any_cast<std::vector<Sel>>(step->selAfter), (std::vector<Sel>{{18, 18, -1, 1}}));
}

TEST(Remote, InsertionAtAStepsEdges) {
    struct Case {
        std::string name;
        // An offset in "abXYcd", the text after the local step, not in "abcd".
        int64_t at;
        std::string afterUndo;  // empty when the step was dropped
    };
    // The step inserted "XY" at 2 of "abcd": the text is "abXYcd".
    const Case cases[] = {
        {"at its start goes before it", 2, "ab!cd"},
        {"at its end goes after it", 4, "ab!cd"},
        {"strictly inside drops it", 3, ""},
        {"far before", 0, "!abcd"},
        {"far after", 6, "abcd!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = NewBuffer("abcd");
        b->Edit(std::vector<Edit>{{2, 2, "XY"}});
        // At 2 the text becomes "ab!XYcd" and at 4 "abXY!cd". Undo takes out just the "XY", so
        // both give "ab!cd".
        remote(*b, c.at, c.at, "!");
        if (c.afterUndo.empty()) {
            // With "!" between the X and the Y, the step's text is no longer one piece it could
            // take back. The history is then empty, and a failed Undo must leave the text alone.
            EXPECT_FALSE(b->Undo());
            EXPECT_EQ(b->String(), "abX!Ycd");
        } else {
            EXPECT_TRUE(b->Undo());
            EXPECT_EQ(b->String(), c.afterUndo);
        }
    }
}

TEST(Remote, ConflictingNewestStepIsDroppedAndOlderStepsMove) {
    auto b = NewBuffer("hello world");
    // The replacement has the same length, so "world" is still at [6, 11) for the next edit.
    b->Edit(std::vector<Edit>{{0, 5, "HELLO"}});       // older step
    b->Edit(std::vector<Edit>{{6, 11, "there you"}});  // newest step
    // Offsets 8 and 9 hold the "er" of "there".
    remote(*b, 8, 10, "ZZZZ");                         // inside the newest step's text
    EXPECT_EQ(b->String(), "HELLO thZZZZe you");
    EXPECT_TRUE(b->Undo());  // reverts the older step, moved across both
    EXPECT_EQ(b->String(), "hello thZZZZe you");
    // The dropped step must not come back once the older one is undone.
    EXPECT_FALSE(b->Undo());

    // The dropped step closed the undo group: the next typing starts a new step.
    tolva::ManualClock clock;
    // The test does not advance this clock, so a pause in typing cannot be what separates the two
    // typed steps.
    auto c = NewBuffer("abc", clock);
    auto type = [&](int64_t at, std::string s) {
        Buffer::Locked l(*c);
        std::vector<Edit> batch{{at, at, std::move(s)}};
        c->editEnds(l, batch, {}, EditKind::typing, &view, {});
    };
    type(3, "x");
    remote(*c, 3, 4, "Q");  // replaces the typed byte
    // The text is "abcQ" by now, so this types right behind the remote byte, where a still open
    // group could have taken it in.
    type(4, "y");
    EXPECT_TRUE(c->Undo());
    // Undo takes back just the "y" from "abcQy". The step for "x" went when its byte was replaced,
    // so nothing is left to undo after it.
    EXPECT_EQ(c->String(), "abcQ");
    EXPECT_FALSE(c->Undo());
}

TEST(Remote, EmptyHistoryStillAppliesAndLogs) {
    auto b = NewBuffer("abc");
    remote(*b, 1, 2, "B");
    EXPECT_EQ(b->String(), "aBc");
    EXPECT_EQ(b->Version(), 1u);
    // A remote edit makes no undo step of its own: the local user can't take back what someone
    // else wrote.
    EXPECT_FALSE(b->CanUndo());
    // Version 0 is the state before the remote edit, so an ok answer means that the log reaches
    // back over it.
    EXPECT_TRUE(b->changesSince(0).ok);
    remote(*b, 1, 2, "B");  // changes nothing
    EXPECT_EQ(b->Version(), 1u);
}

TEST(Remote, RedoSurvives) {
    auto b = NewBuffer("one two");
    b->Edit(std::vector<Edit>{{4, 7, "TWO"}});
    EXPECT_TRUE(b->Undo());
    // The undone step waits to replace [4, 7). Three bytes at 0 move it to [7, 10), where "two"
    // now stands.
    remote(*b, 0, 0, ">> ");
    EXPECT_TRUE(b->CanRedo());
    EXPECT_TRUE(b->Redo());
    EXPECT_EQ(b->String(), ">> one TWO");
    // A step that was moved while on the redo list must also undo correctly after it is redone.
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->String(), ">> one two");

    // Every redo step conflicting empties the list.
    remote(*b, 7, 8, "W");
    // Byte 7 is the "t" of "two" in ">> one two", inside the [7, 10) that the waiting step would
    // replace.
    EXPECT_FALSE(b->CanRedo());
}

TEST(Remote, ComposeSpans) {
    struct Case {
        // A span {start, end, n} puts n bytes in place of [start, end). Offsets in b count in the
        // text a leaves; those in a and want count in the text before both.
        std::vector<ChangeSpan> a, b, want;
    };
    // In the first case a leaves one byte at 2, and b deletes it with the two bytes behind it,
    // which were at 4 and 5 before a. Together they delete [2, 6). In the fourth, a grows the text
    // by 2, so b's [10, 12) is [8, 10) in the old text.
    const Case cases[] = {
        {{{2, 4, 1}}, {{2, 5, 0}}, {{2, 6, 0}}},
        {{}, {{1, 2, 3}}, {{1, 2, 3}}},
        {{{1, 2, 3}}, {}, {{1, 2, 3}}},
        // Apart: b's offsets are past a's growth.
        {{{0, 1, 3}}, {{10, 12, 0}}, {{0, 1, 3}, {8, 10, 0}}},
        // Touching spans merge.
        {{{3, 3, 2}}, {{5, 6, 1}}, {{3, 4, 3}}},
        {{{5, 7, 0}}, {{1, 1, 2}}, {{1, 1, 2}, {5, 7, 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(composeSpans(c.a, c.b), c.want);
}

TEST(Remote, ComposeSpansMatchesApplyingBoth) {
    // Applying a then b to a string equals applying the composition.
    auto apply = [](std::string s, const std::vector<ChangeSpan>& spans, char fill) {
        // Offsets in a set count in the text before the whole set. Going from the back keeps the
        // offsets of the spans still to come valid.
        for (auto it = spans.rbegin(); it != spans.rend(); ++it)
            s.replace(it->start, it->end - it->start, std::string(it->n, fill));
        return s;
    };
    for (uint64_t seed : tolva::testing::seeds(4, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        for (int round = 0; round < 300; ++round) {
            // Makes up to four sorted spans, each removing at most two bytes and putting in at
            // most two. Empty spans and insertions at the very end can occur.
            auto randomSpans = [&](int64_t len) {
                std::vector<ChangeSpan> out;
                int64_t at = 0;
                while (at < len && out.size() < 4) {
                    int64_t start = at + static_cast<int64_t>(rng() % 4);
                    if (start > len) break;
                    int64_t end = std::min(len, start + static_cast<int64_t>(rng() % 3));
                    out.push_back({start, end, static_cast<int64_t>(rng() % 3)});
                    // Leaves at least one untouched byte between spans, so spans of one set never
                    // overlap or touch.
                    at = end + 1;
                }
                return out;
            };
            // The bytes all differ and none is '-', so a surviving byte tells where it came from
            // and a '-' marks one that was put in.
            std::string t0 = "0123456789abcdef";
            std::vector<ChangeSpan> a = randomSpans(static_cast<int64_t>(t0.size()));
            std::string t1 = apply(t0, a, '-');
            // Sized by t1, since b applies to the text that a leaves.
            std::vector<ChangeSpan> b = randomSpans(static_cast<int64_t>(t1.size()));
            std::string t2 = apply(t1, b, '-');
            std::string composed = apply(t0, composeSpans(a, b), '-');
            // The composition may cover more, but never less: same length, and
            // every byte kept by both sets is kept.
            ASSERT_EQ(composed.size(), t2.size()) << round;
            for (size_t i = 0; i < t2.size(); ++i) {
                // A byte other than '-' survived both a and b, so the composition must keep the
                // same byte at the same place.
                if (t2[i] != '-') {
                    ASSERT_EQ(composed[i], t2[i]) << round << " at " << i;
                }
            }
        }
    }
}

TEST(Remote, RebaseEditsTies) {
    // Both batch and spans are written against the same text. batchOut is the batch as it applies
    // after the spans, and spansOut is the spans as they apply after the batch. In the fourth case
    // the edit shortens the text by 1, so the span at 6 moves to 5.
    struct Case {
        std::string name;
        std::vector<Edit> batch;
        std::vector<ChangeSpan> spans;
        // False when the two sets overlap; rebaseEdits then returns no value and the out lists are
        // not compared.
        bool ok;
        std::vector<Edit> batchOut;
        std::vector<ChangeSpan> spansOut;
    };
    const Case cases[] = {
        {"empty span at the edit start goes first",
         {{4, 6, "x"}},
         {{4, 4, 2}},
         true,
         {{6, 8, "x"}},
         {{4, 4, 2}}},
        {"span ending at the edit start goes first",
         {{4, 6, "x"}},
         {{2, 4, 0}},
         true,
         {{2, 4, "x"}},
         {{2, 4, 0}}},
        {"insertion at a span start goes first",
         {{4, 4, "xy"}},
         {{4, 6, 1}},
         true,
         {{4, 4, "xy"}},
         {{6, 8, 1}}},
        {"empty span at the edit end goes after",
         {{4, 6, "x"}},
         {{6, 6, 1}},
         true,
         {{4, 6, "x"}},
         {{5, 5, 1}}},
        {"insertion at a span end goes after",
         {{6, 6, "x"}},
         {{4, 6, 0}},
         true,
         {{4, 4, "x"}},
         {{4, 6, 0}}},
        {"empty span strictly inside overlaps", {{4, 8, ""}}, {{6, 6, 1}}, false, {}, {}},
        {"insertion strictly inside overlaps", {{6, 6, "x"}}, {{4, 8, 0}}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Rebased> r = rebaseEdits(c.batch, c.spans);
        ASSERT_EQ(r.has_value(), c.ok);
        if (!r) continue;
        EXPECT_EQ(r->batch, c.batchOut);
        EXPECT_EQ(r->spans, c.spansOut);
    }
}

TEST(Remote, OtherSavedValuesPassUnchanged) {
    std::any text = std::string("not selections");
    std::any moved = moveSaved(text, {{0, 0, 5}});
    EXPECT_EQ(std::any_cast<std::string>(moved), "not selections");
    // An empty value, as when no selections were saved, stays empty.
    EXPECT_FALSE(moveSaved(std::any(), {{0, 0, 5}}).has_value());
    std::any sels = std::vector<Sel>{{2, 6, 3.5f, 7}, {9, 9, -1, 8}};
    // One byte becomes three, so offsets behind it grow by 2: {2, 6} becomes {4, 8} and 9 becomes
    // 11. The last two members of each Sel are carried over as they are.
    std::vector<Sel> got = std::any_cast<std::vector<Sel>>(moveSaved(sels, {{0, 1, 3}}));
    EXPECT_EQ(got, (std::vector<Sel>{{4, 8, 3.5f, 7}, {11, 11, -1, 8}}));
}

}  // namespace
}  // namespace tolva::editor
