/*
 * Tests how edits group into undo steps and whether undo and redo bring back text, line endings
 * and selections exactly. Small tests drive a manual clock and two owners to fix when edits join.
 * Random tests keep a list of written states as a model and compare the buffer with it after each
 * move, as bytes, because the text alone would hide a lost line ending. The last tests run steps
 * with hundreds of batches and also check the texts kept in the version log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "base/random_testing.h"
#include "editor/document/buffer.h"
#include "editor/document/buffer_testing.h"

namespace tolva::editor {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

using testing::expectSound;
using testing::written;

// Applies one batch the way an editor view does.
void apply(Buffer& b, std::vector<Edit> batch, EditKind kind, Owner owner) {
    Buffer::Locked l(b);
    b.editEnds(l, batch, {}, kind, owner, {});
}

// Appends at the end of the text, so calls in a row look like typing.
void type(Buffer& b, std::string_view s, EditKind kind, Owner owner) {
    int64_t end = b.Len();
    apply(b, {{end, end, std::string(s)}}, kind, owner);
}

// Counts steps by using them up: afterwards the undo list is empty and everything undone can be
// redone.
int undoAll(Buffer& b) {
    int steps = 0;
    while (b.Undo())
        ++steps;
    return steps;
}

int viewA = 0, viewB = 0;  // two views, by identity

TEST(Undo, MergeMatrix) {
    struct Case {
        std::string name;
        EditKind first, second;
        Owner firstOwner, secondOwner;
        nanoseconds gap;
        int steps;
    };
    // The gap is the time between the two edits, and the last number is the count of steps they
    // should form. The window comparison is strict: 299,999,999 ns still joins, exactly
    // 300,000,000 ns does not.
    const Case cases[] = {
        {"typing within the window", EditKind::typing, EditKind::typing, &viewA, &viewA,
         nanoseconds(299'999'999), 1},
        {"typing at the window", EditKind::typing, EditKind::typing, &viewA, &viewA,
         nanoseconds(300'000'000), 2},
        {"deleting merges", EditKind::deleting, EditKind::deleting, &viewA, &viewA,
         milliseconds(10), 1},
        {"typing then deleting", EditKind::typing, EditKind::deleting, &viewA, &viewA,
         milliseconds(10), 2},
        {"kind 0 never merges", EditKind::none, EditKind::none, &viewA, &viewA, milliseconds(1), 2},
        {"other owner", EditKind::typing, EditKind::typing, &viewA, &viewB, milliseconds(1), 2},
        {"host edits", EditKind::typing, EditKind::typing, nullptr, nullptr, milliseconds(1), 1},
        {"composition ignores time", EditKind::composing, EditKind::composing, &viewA, &viewA,
         std::chrono::seconds(5), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        clock.set(std::chrono::hours(1));
        auto b = NewBuffer("", clock);
        type(*b, "a", c.first, c.firstOwner);
        clock.advance(c.gap);
        type(*b, "b", c.second, c.secondOwner);
        EXPECT_EQ(undoAll(*b), c.steps);
        EXPECT_EQ(b->String(), "");
    }
}

TEST(Undo, TypingAWordAndASpace) {
    ManualClock clock;
    auto b = NewBuffer("", clock);
    for (char ch : std::string("word")) {
        clock.advance(milliseconds(100));
        type(*b, std::string(1, ch), EditKind::typing, &viewA);
    }
    clock.advance(milliseconds(100));
    // Kind `none` neither joins the word nor lets the "x" join it, although each gap is only 100
    // ms. That makes three steps: "word", the space and "x".
    type(*b, " ", EditKind::none, &viewA);
    clock.advance(milliseconds(100));
    type(*b, "x", EditKind::typing, &viewA);
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->String(), "word ");
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->String(), "word");
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->String(), "");
    EXPECT_FALSE(b->Undo());
}

TEST(Undo, EndGroupAndUndoCloseTheGroup) {
    ManualClock clock;
    auto b = NewBuffer("", clock);
    type(*b, "a", EditKind::typing, &viewA);
    // The clock stands still, so without this call the two letters would be one step.
    b->endGroup();
    type(*b, "b", EditKind::typing, &viewA);
    EXPECT_EQ(undoAll(*b), 2);
}

TEST(Undo, CompositionIsOneStepUntilItsGroupEnds) {
    ManualClock clock;
    auto b = NewBuffer("x", clock);
    // Marked text replaced ten times over several seconds, then committed.
    for (int i = 0; i < 10; ++i) {
        // Each gap of 700 ms is well over the 300 ms window, so only the composing kind can hold
        // these edits together.
        clock.advance(milliseconds(700));
        int64_t len = b->Len();
        // Replaces everything after the "x" with 1, 2 or 3 letters in turn; the first round finds
        // nothing there and only inserts.
        apply(*b, {{1, len, std::string(static_cast<size_t>(i % 3 + 1), 'm')}}, EditKind::composing,
              &viewA);
    }
    apply(*b, {{1, b->Len(), "done"}}, EditKind::composing, &viewA);
    b->endGroup();  // the commitment ends the group
    clock.advance(milliseconds(10));
    // Same kind, same owner and only 10 ms later: it would join the composition if the group had
    // not been ended.
    type(*b, "z", EditKind::composing, &viewA);
    EXPECT_EQ(b->String(), "xdonez");
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->String(), "xdone");
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->String(), "x");
    EXPECT_FALSE(b->CanUndo());
}

TEST(Undo, DropComposeRemovesACompositionThatLeftNothing) {
    auto b = NewBuffer("keep");
    // A plain step comes first and gives "1keep", five bytes long, which is why the marked text
    // occupies [5, 9). It also shows that dropping the composition leaves older steps alone.
    b->Edit(std::vector<Edit>{{0, 0, "1"}});
    apply(*b, {{5, 5, "mark"}}, EditKind::composing, &viewA);
    apply(*b, {{5, 9, ""}}, EditKind::composing, &viewA);  // cancelled: text as before
    // This must leave the composition open as well: had it been ended here, the owner's own call
    // below could not remove the step.
    b->dropCompose(&viewB);                                // another owner: nothing
    EXPECT_TRUE(b->CanRedo() == false);
    b->dropCompose(&viewA);
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->String(), "keep");  // the undone step was the plain edit
    EXPECT_FALSE(b->CanUndo());

    auto c = NewBuffer("keep");
    apply(*c, {{4, 4, "mark"}}, EditKind::composing, &viewA);
    // Joins the composing step but changes text outside the mark. The end result "Keep" differs
    // from the "keep" held at the start, so the step has to stay.
    apply(*c, {{0, 1, "K"}}, EditKind::composing, &viewA);
    apply(*c, {{4, 8, ""}}, EditKind::composing, &viewA);  // cancelled, but the text changed
    c->dropCompose(&viewA);
    EXPECT_EQ(c->String(), "Keep");
    EXPECT_TRUE(c->Undo());  // the step remained
    EXPECT_EQ(c->String(), "keep");
    EXPECT_FALSE(c->CanUndo());
}

TEST(Undo, SelectionsBelongToTheStepsOwner) {
    ManualClock clock;
    auto b = NewBuffer("", clock);
    {
        // The scope ends before `setSelectionsAfter`, which takes the buffer's mutex itself.
        Buffer::Locked l(*b);
        std::vector<Edit> batch{{0, 0, "a"}};
        b->editEnds(l, batch, {}, EditKind::typing, &viewA, std::any(std::string("before A")));
    }
    // The last step is viewA's, so this is ignored and cannot show up as its selection.
    b->setSelectionsAfter(&viewB, std::any(std::string("after B")));
    b->setSelectionsAfter(&viewA, std::any(std::string("after A")));
    Buffer::Locked l(*b);
    std::optional<Transaction> step = b->undoStep(l);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->owner, &viewA);
    EXPECT_EQ(std::any_cast<std::string>(step->selBefore), "before A");
    EXPECT_EQ(std::any_cast<std::string>(step->selAfter), "after A");
    // Selections move along with the step between the lists, so redo hands back the same ones
    // without their being set again.
    std::optional<Transaction> again = b->redoStep(l);
    ASSERT_TRUE(again);
    EXPECT_EQ(std::any_cast<std::string>(again->selAfter), "after A");
    EXPECT_FALSE(b->redoStep(l));
}

TEST(Undo, NewBatchEmptiesRedoAndVersionsRise) {
    auto b = NewBuffer("abc");
    b->Edit(std::vector<Edit>{{0, 1, "A"}});
    EXPECT_TRUE(b->Undo());
    // Undo does not return to the old number but makes a new version: the edit is 1, undo 2, redo
    // 3.
    EXPECT_EQ(b->Version(), 2u);
    EXPECT_TRUE(b->Redo());
    EXPECT_EQ(b->Version(), 3u);
    EXPECT_EQ(b->String(), "Abc");
    EXPECT_TRUE(b->Undo());
    // The undone step could still be redone up to here; this edit takes a new branch and discards
    // it.
    b->Edit(std::vector<Edit>{{2, 3, "C"}});
    EXPECT_FALSE(b->CanRedo());
    EXPECT_FALSE(b->Redo());
}

TEST(Undo, StepCap) {
    auto b = NewBuffer("");
    // Runs one time more than the cap, so exactly one step falls off the front and its "x" can no
    // longer be undone.
    for (size_t i = 0; i <= Buffer::kMaxSteps; ++i)
        b->Edit(std::vector<Edit>{{0, 0, "x"}});
    EXPECT_EQ(undoAll(*b), static_cast<int>(Buffer::kMaxSteps));
    EXPECT_EQ(b->String(), "x");  // the oldest step is gone
}

TEST(Undo, RestoresMixedEndingsByteForByte) {
    const std::string file = "one\r\ntwo\nthree\rfour\r\n\rfive\nsix";
    struct Case {
        std::string name;
        std::vector<Edit> batch;
    };
    auto b0 = NewBuffer(file);
    std::string folded = b0->String();
    // Edits use offsets in the buffer's text, not in the file. "two" is at byte 5 of the file but
    // at 4 here, because the CRLF before it counts as one byte.
    auto at = [&](std::string_view s) { return static_cast<int64_t>(folded.find(s)); };
    const Case cases[] = {
        {"join all lines", {{0, b0->Len(), "flat"}}},
        {"remove a CRLF and a CR", {{at("two") - 1, at("three") + 5, ""}}},
        {"split the line before a CR break", {{at("three") + 1, at("three") + 2, "\n\n"}}},
        {"empty the line between CR and LF", {{at("\rfive") + 0, at("five"), ""}}},
        {"several edits",
         {{1, 2, "\n\n"}, {at("four"), at("four") + 4, "4\r"}, {at("six"), at("six") + 3, ""}}},
        {"delete the line between CR and CRLF", {{at("four"), at("four") + 4, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = NewBuffer(file);
        b->Edit(c.batch);
        std::string after = written(*b);
        // Makes sure the case really changes something; otherwise the undo below would prove
        // nothing.
        EXPECT_NE(after, file);
        EXPECT_TRUE(b->Undo());
        EXPECT_EQ(written(*b), file);
        EXPECT_FALSE(b->Modified());
        // The endings the edit produced must come back too, not just its text.
        EXPECT_TRUE(b->Redo());
        EXPECT_EQ(written(*b), after);
    }
}

// Random batches, undos and redos against the states the buffer went through.
TEST(Undo, RandomHistoryMatchesModel) {
    for (uint64_t seed : tolva::testing::seeds(11, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        // CR and LF also occur as separate pieces, so random edits can place them side by side or
        // split a pair.
        const std::string_view pieces[] = {"a", "bc", "\n", "\r\n", "\r", "\xc3\xa9", " "};
        auto randomText = [&](int maxPieces) {
            std::string s;
            for (int i = pick(maxPieces + 1); i > 0; --i)
                s += pieces[pick(std::size(pieces))];
            return s;
        };
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(round);
            auto b = NewBuffer(randomText(60));
            // The model: states[cur] is the buffer now, entries before it can be reached by undo
            // and entries after it by redo.
            std::vector<std::string> states{written(*b)};
            size_t cur = 0;
            for (int step = 0; step < 120; ++step) {
                // Of ten values, two undo, one redoes and seven edit; 9 makes its edits inside a
                // transaction.
                int op = pick(10);
                if (op < 2) {
                    bool did = b->Undo();
                    EXPECT_EQ(did, cur > 0);
                    if (did) --cur;
                } else if (op < 3) {
                    bool did = b->Redo();
                    EXPECT_EQ(did, cur + 1 < states.size());
                    if (did) ++cur;
                } else {
                    std::vector<Edit> batch;
                    int64_t len = b->Len();
                    for (int i = pick(3) + 1; i > 0; --i) {
                        // Starts run from 0 to len + 1 and ends from one before the start to four
                        // after it, so reversed ranges and ranges past the end occur, and edits of
                        // one batch may overlap.
                        int64_t s = pick(static_cast<int>(len) + 2);
                        batch.push_back({s, s + pick(6) - 1, randomText(3)});
                    }
                    uint64_t before = b->Version();
                    if (op == 9) {
                        // Two edits but a single step, so the model gains one state even when the
                        // version rises by two.
                        b->Transact([&] {
                            b->Edit(batch);
                            b->Edit(std::vector<Edit>{{0, 0, randomText(2)}});
                        });
                    } else {
                        b->Edit(batch);
                    }
                    // The version tells whether the batch did anything. If not, the model must
                    // stay as it is, with its redo states, just as the buffer keeps its redo list.
                    if (b->Version() != before) {
                        // A real edit after an undo cuts off the states that could have been
                        // redone.
                        states.resize(cur + 1);
                        states.push_back(written(*b));
                        ++cur;
                    }
                }
                std::string bytes = written(*b);
                ASSERT_EQ(bytes, states[cur]) << "step " << step;
                // The codes stay one per break: reading the bytes back gives the text.
                ASSERT_EQ(newLineEnds(bytes).text, b->String()) << "step " << step;
                ASSERT_NO_FATAL_FAILURE(expectSound(*b)) << "step " << step;
            }
        }
    }
}

// A logged version's bytes, written with its endings.
std::string writtenEntry(const LogEntry& e) {
    StringSink sink;
    EXPECT_TRUE(writeText(e.text, e.ends, sink).ok());
    return sink.str();
}

// Steps of more batches than the log keeps: undo and redo restore every state
// byte for byte, each version the log keeps afterwards holds the text and
// endings of that moment, and a reader of an older text sees no change.
TEST(Undo, StepsLongerThanTheLogKeepEveryLoggedVersion) {
    for (uint64_t seed : tolva::testing::seeds(17, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const std::string_view pieces[] = {"ab", "c", "\n", "\r\n", "\r", "\xc3\xa9", " ", "xyz"};
        auto randomText = [&](int maxPieces) {
            std::string s;
            for (int i = pick(maxPieces + 1); i > 0; --i)
                s += pieces[pick(std::size(pieces))];
            return s;
        };
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // Large enough for full leaves, which edits change in place.
            auto b = NewBuffer(randomText(8000));
            std::vector<std::string> states{written(*b)};
            // 100 batches over the log's limit in the first round and 250 in the second, which
            // leaves room for those that change nothing.
            const int batches = static_cast<int>(Buffer::kLogMax) + 100 + 150 * round;
            // One transaction, so that all the batches form one step and a single undo has to run
            // them all.
            b->Transact([&] {
                for (int k = 0; k < batches; ++k) {
                    std::vector<Edit> batch;
                    int64_t len = b->Len();
                    for (int i = pick(3) + 1; i > 0; --i) {
                        int64_t at = pick(static_cast<int>(len) + 2);
                        batch.push_back({at, at + pick(6) - 1, randomText(3)});
                    }
                    uint64_t before = b->Version();
                    b->Edit(batch);
                    // One state per version, not per step; the log is checked against these states
                    // in between.
                    if (b->Version() != before) states.push_back(written(*b));
                }
            });
            const auto n = static_cast<int64_t>(states.size()) - 1;
            // Without this, too many batches without effect could leave a step short enough for
            // the ordinary path.
            ASSERT_GT(n, static_cast<int64_t>(Buffer::kLogMax));

            // Version `from` + m of the undo holds states[n - m], of the redo states[m].
            auto expectLog = [&](uint64_t from, bool undo) {
                EntriesSince since = b->entriesSince(b->Version() - Buffer::kLogKeep);
                ASSERT_TRUE(since.ok);
                ASSERT_EQ(since.entries.size(), Buffer::kLogKeep);
                for (const LogEntry& e : since.entries) {
                    // The number of batches run since `from`. With n = 500, m = 3 means
                    // states[497] during the undo and states[3] during the redo.
                    auto m = static_cast<int64_t>(e.version - from);
                    const std::string& want = states[static_cast<size_t>(undo ? n - m : m)];
                    ASSERT_EQ(writtenEntry(e), want) << e.version;
                    ASSERT_EQ(e.text.String(), newLineEnds(want).text) << e.version;
                }
                EXPECT_TRUE(since.entries.back().text.Same(b->Snapshot().Text()));
            };

            Snapshot before = b->Snapshot();
            // Reads the old snapshot while the undo changes the buffer on the main thread; an edit
            // that reached into shared text would show here. `states` no longer changes, so the
            // thread can read it without a lock.
            std::thread reader([&] {
                for (int i = 0; i < 5; ++i) {
                    StringSink sink;
                    before.WriteTo(sink);
                    ASSERT_EQ(sink.str(), states.back());
                }
            });
            uint64_t v = b->Version();
            ASSERT_NO_FATAL_FAILURE(expectSound(*b));
            ASSERT_TRUE(b->Undo());
            reader.join();
            // A single undo still counts one version for each batch that changed something.
            EXPECT_EQ(b->Version(), v + static_cast<uint64_t>(n));
            EXPECT_EQ(written(*b), states.front());
            ASSERT_NO_FATAL_FAILURE(expectLog(v, true));
            ASSERT_NO_FATAL_FAILURE(expectSound(*b));

            v = b->Version();
            ASSERT_TRUE(b->Redo());
            EXPECT_EQ(written(*b), states.back());
            ASSERT_NO_FATAL_FAILURE(expectLog(v, false));
            ASSERT_NO_FATAL_FAILURE(expectSound(*b));
            StringSink sink;
            // The snapshot predates both the undo and the redo, and must have survived both.
            before.WriteTo(sink);
            EXPECT_EQ(sink.str(), states.back());
            // Undoes once more, now with the inverses that the redo produced instead of those from
            // the original edits.
            ASSERT_TRUE(b->Undo());
            EXPECT_EQ(written(*b), states.front());
        }
    }
}

// Batches of a step that no longer change anything leave no version behind,
// also among the last ones of a long step.
TEST(Undo, LongStepWithBatchesThatChangeNothing) {
    auto b = NewBuffer(std::string(30000, 'a') + "\r\nend");
    std::vector<std::vector<Edit>> batches;
    // Applied from the last: 300 changes, then 300 batches that change nothing.
    for (int k = 0; k < 300; ++k)
        batches.push_back({{29000 + k, 29001 + k, "a"}});
    for (int k = 0; k < 300; ++k)
        batches.push_back({{k * 7, k * 7 + 1, "b"}});
    uint64_t v = b->Version();
    Buffer::Locked l(*b);
    // No codes are given; a batch without an entry in that list is applied with none.
    auto [inverses, codes] = b->applyStep(l, batches, {});
    EXPECT_EQ(inverses.size(), 300u);
    EXPECT_EQ(codes.size(), 300u);
    std::string want(30000, 'a');
    for (int k = 0; k < 300; ++k)
        want[static_cast<size_t>(k * 7)] = 'b';
    // The 300 batches without effect add no versions, so the newest is v + 300 and this asks for
    // the last `kLogKeep`.
    EntriesSince since = b->entriesSinceLocked(l, v + 300 - Buffer::kLogKeep);
    ASSERT_TRUE(since.ok);
    for (const LogEntry& e : since.entries) {
        // The batch of k = 299 comes first.
        std::string at(30000, 'a');
        // Version v + j holds the j batches run first, those from k = 300 - j up. For v + 2 these
        // are k = 298 and 299, which put a "b" at 2086 and 2093.
        for (uint64_t k = 300 - (e.version - v); k < 300; ++k)
            at[k * 7] = 'b';
        ASSERT_EQ(e.text.String(), at + "\nend") << e.version;
        ASSERT_EQ(writtenEntry(e), at + "\r\nend") << e.version;
    }
    EXPECT_EQ(since.entries.back().text.String(), want + "\nend");
}

}  // namespace
}  // namespace tolva::editor
