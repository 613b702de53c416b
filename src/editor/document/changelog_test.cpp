/*
 * Checks how a buffer's bounded history lets a reader holding an older version catch up, and how
 * offsets move through the recorded changes. Edits and reloads advance the version and append
 * change lists; a reader asks for what came after its own version and gets either those lists or a
 * refusal, in which case it diffs its old text against the new one. Either way the resulting
 * changes go through the same offset mapping. The remaining tests cover waking of registered views
 * and snapshots, which must keep their text, version and restart lines while the buffer moves on,
 * also when read from a second thread.
 */
#include "editor/document/changelog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "base/random_testing.h"
#include "editor/document/buffer.h"

namespace tolva::editor {
namespace {

rope::Text textOf(std::string_view s) {
    return rope::Text(rope::Build(s));
}

// Start and end are equal, so nothing is removed. Each call with non-empty text advances the
// version by one, which the version arithmetic in the tests relies on.
void insert(Buffer& b, int64_t at, std::string s) {
    b.Edit(std::vector<Edit>{{at, at, std::move(s)}});
}

TEST(ChangeLog, AnswersForVersionsItReaches) {
    auto b = NewBuffer("start");
    // Version 0 is the current one here, so the answer is a success with no changes, which callers
    // must tell apart from a refusal.
    ChangesSince now = b->changesSince(0);
    EXPECT_TRUE(now.ok);
    EXPECT_TRUE(now.changes.empty());
    EXPECT_FALSE(b->changesSince(1).ok);  // in the future

    // The 257th entry trims the log to its newest 128, versions 130 to 257. The 43 inserts after
    // that bring it to 171 entries, still below the next trim.
    for (int i = 0; i < 300; ++i)
        insert(*b, 0, "x");
    ASSERT_EQ(b->Version(), 300u);
    EXPECT_FALSE(b->changesSince(50).ok);  // trimmed at 257 entries
    EXPECT_FALSE(b->changesSince(128).ok);
    // A reader at version 129 needs 130 as its first change, the oldest entry left. A reader at
    // 128 would need 129, which is gone.
    EXPECT_TRUE(b->changesSince(129).ok);  // the log holds 130..300
    ChangesSince recent = b->changesSince(200);
    ASSERT_TRUE(recent.ok);
    EXPECT_EQ(recent.changes.size(), 100u);
    EXPECT_EQ(recent.version, 300u);
    // Changes come oldest first, so this is version 201: one byte inserted at offset 0, giving the
    // new range 0 to 1.
    EXPECT_EQ((*recent.changes[0])[0].newEnd, 1);

    EntriesSince entries = b->entriesSince(298);
    ASSERT_EQ(entries.entries.size(), 2u);
    EXPECT_EQ(entries.entries[0].version, 299u);
    // Each entry carries the text as of its own version: the 5 bytes of "start" plus 300 inserted
    // ones.
    EXPECT_EQ(entries.entries[1].text.Len(), 305);
    ChangesTo to = b->changesTo(299);
    EXPECT_TRUE(to.ok);
    EXPECT_EQ(to.changes.size(), 1u);
    EXPECT_EQ(to.text.Len(), 305);
}

TEST(ChangeLog, ReloadIsOneChange) {
    std::optional<AppliedChange> c = reloadChange(textOf("a\nb\nc"), "a\nB\nc");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->oldStart, 2);
    EXPECT_EQ(c->oldEnd, 4);
    EXPECT_EQ(c->newStart, 2);
    EXPECT_EQ(c->newEnd, 4);
    EXPECT_EQ(c->oldLine, 1);
    EXPECT_EQ(c->oldEndLine, 2);
    EXPECT_EQ(c->newEndLine, 2);
    EXPECT_TRUE(c->keepsEndLine);

    // The last line has no newline to stop after, so the change runs to the end of the text, and
    // the end line does not count as kept.
    c = reloadChange(textOf("abc"), "abX");
    ASSERT_TRUE(c);
    EXPECT_EQ((std::pair{c->oldStart, c->oldEnd}), (std::pair<int64_t, int64_t>{0, 3}));
    EXPECT_EQ((std::pair{c->newStart, c->newEnd}), (std::pair<int64_t, int64_t>{0, 3}));
    EXPECT_FALSE(c->keepsEndLine);

    // Equal texts, two empty ones included, give no change at all rather than an empty one.
    EXPECT_FALSE(reloadChange(textOf("same\n"), "same\n"));
    EXPECT_FALSE(reloadChange(rope::Text(), ""));
}

TEST(ChangeLog, ReloadChangeIsMinimalOnWholeLines) {
    for (uint64_t seed : tolva::testing::seeds(3, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        const std::string_view pieces[] = {"a", "b", "\n", "xy"};
        auto randomText = [&](int n) {
            std::string s;
            for (int i = rng() % n; i > 0; --i)
                s += pieces[rng() % std::size(pieces)];
            return s;
        };
        for (int round = 0; round < 400; ++round) {
            std::string oldS = randomText(40);
            std::string newS = oldS;
            // Half the rounds make a small local replacement. The emptiness check also keeps the
            // modulo below from dividing by zero; empty texts take the other branch.
            if (rng() % 2 && !newS.empty()) {
                size_t at = rng() % newS.size();
                newS.replace(at, rng() % 4, randomText(5));
            } else {
                // The new text ends with the second half of the old one, so there is a long common
                // tail for the change to leave out.
                newS = randomText(40) + oldS.substr(oldS.size() / 2);
            }
            rope::Text old = textOf(oldS);
            std::optional<AppliedChange> c = reloadChange(old, newS);
            if (oldS == newS) {
                EXPECT_FALSE(c);
                continue;
            }
            ASSERT_TRUE(c);
            // Old offsets index the old text and new offsets the new one. Putting the new range in
            // place of the old range must rebuild the new text exactly, so too narrow a change
            // fails here.
            std::string applied = oldS.substr(0, c->oldStart) +
                                  newS.substr(c->newStart, c->newEnd - c->newStart) +
                                  oldS.substr(c->oldEnd);
            ASSERT_EQ(applied, newS)
                << ::testing::PrintToString(oldS) << " -> " << ::testing::PrintToString(newS);
            // It starts at the start of the line holding the first difference.
            size_t p = std::mismatch(oldS.begin(), oldS.end(), newS.begin(), newS.end()).first -
                       oldS.begin();
            EXPECT_EQ(c->oldStart, old.LineStart(old.LineOf(static_cast<int64_t>(p))));
            EXPECT_TRUE(c->oldStart == 0 || oldS[c->oldStart - 1] == '\n');
            // The end must also fall on a line boundary: offset 0, the end of the text, or just
            // after a newline.
            EXPECT_TRUE(c->oldEnd == 0 || c->oldEnd == static_cast<int64_t>(oldS.size()) ||
                        oldS[c->oldEnd - 1] == '\n')
                << ::testing::PrintToString(oldS) << " -> " << ::testing::PrintToString(newS) << " "
                << c->oldEnd;
            EXPECT_EQ(c->oldEndLine, old.LineOf(c->oldEnd));
        }
    }
}

// Filling an empty buffer is flagged as a load, so offset 0 stays at 0 on either side. As an
// ordinary insertion it would map to 11, the end of the loaded text, when asked for the side
// after.
TEST(ChangeLog, ReloadIntoAnEmptyBufferIsLoaded) {
    auto b = NewBuffer("");
    b->Reset("loaded\ntext");
    ChangesSince since = b->changesSince(0);
    ASSERT_TRUE(since.ok);
    ASSERT_EQ(since.changes.size(), 1u);
    const std::vector<AppliedChange>& list = *since.changes[0];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].loaded);
    EXPECT_EQ(mapOffset(0, list, true), 0);
    EXPECT_EQ(mapOffset(0, list, false), 0);
    // A reload that changes nothing logs an empty list.
    b->Reset("loaded\ntext");
    // The second reload still advances the version, so a reader at version 1 receives one list
    // with nothing in it.
    since = b->changesSince(1);
    ASSERT_EQ(since.changes.size(), 1u);
    EXPECT_TRUE(since.changes[0]->empty());
}

// The flag picks the side for an offset at an insertion point or inside a replaced range: false
// gives the start of the new text, true its end. Offsets beyond a change shift by its growth.
TEST(ChangeLog, MapOffset) {
    std::vector<AppliedChange> insertion{{5, 5, 5, 8, 0, 0, 0, 0}};
    // Bytes 3 to 8 become 3 to 5. Offset 5 lies inside and goes to 3 or 5, while 8 and 9 are at or
    // past the end and shift by -3, to 5 and 6.
    std::vector<AppliedChange> replacement{{3, 8, 3, 5, 0, 0, 0, 0}};
    // Changes of one list share old coordinates: both start at old offset 4, while their new
    // ranges follow each other. Offset 4 can thus end up before both, at 4, or after both, at 7;
    // offset 10 moves by +2 and -1 to 11.
    std::vector<AppliedChange> twoAtOnce{{4, 4, 4, 6, 0, 0, 0, 0}, {4, 6, 6, 7, 0, 0, 0, 0}};
    struct Case {
        const std::vector<AppliedChange>* changes;
        int64_t in;
        bool after;
        int64_t want;
    };
    const Case cases[] = {
        {&insertion, 5, false, 5},   {&insertion, 5, true, 8},    {&insertion, 4, true, 4},
        {&insertion, 6, false, 9},   {&replacement, 5, false, 3}, {&replacement, 5, true, 5},
        {&replacement, 9, false, 6}, {&replacement, 8, false, 5}, {&replacement, 3, false, 3},
        {&replacement, 2, true, 2},  {&twoAtOnce, 4, false, 4},   {&twoAtOnce, 4, true, 7},
        {&twoAtOnce, 10, true, 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapOffset(c.in, *c.changes, c.after), c.want) << c.in << " " << c.after;
}

TEST(ChangeLog, ChangesBetweenByLines) {
    std::string a, b;
    for (int i = 0; i < 12; ++i) {
        a += "line " + std::to_string(i) + "\n";
        b += (i == 7 ? "changed" : "line " + std::to_string(i)) + "\n";
    }
    rope::Text old = textOf(a), now = textOf(b);
    std::vector<AppliedChange> cs = changesBetween(old, now);
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0].oldLine, 7);
    EXPECT_EQ(cs[0].newLine, 7);
    EXPECT_EQ(cs[0].oldStart, old.LineStart(7));
    EXPECT_EQ(cs[0].oldEnd, old.LineStart(8));
    EXPECT_EQ(cs[0].newEnd, now.LineStart(8));
    EXPECT_TRUE(changesBetween(old, old).empty());
}

// Counts its wake-ups, so that a view woken twice by one invalidation shows up as well as one that
// was missed.
class CountingView final : public Waker {
public:
    void invalidate() override { ++wakes; }
    int wakes = 0;
};

TEST(ChangeLog, WakesTheNewestEightViews) {
    auto b = NewBuffer("");
    EXPECT_FALSE(b->watched());
    std::vector<std::shared_ptr<CountingView>> views;
    // Nine views for eight places: the ninth pushes out the oldest, index 0. If the repeated
    // registration took a place of its own, more of the older views would be lost.
    for (int i = 0; i < 9; ++i) {
        views.push_back(std::make_shared<CountingView>());
        b->watch(views.back());
        b->watch(views.back());  // known handles change nothing
    }
    EXPECT_TRUE(b->watched());
    b->invalidate();
    EXPECT_EQ(views[0]->wakes, 0);
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(views[i]->wakes, 1) << i;
    views[3].reset();  // a closed window: its wake-up does nothing
    b->invalidate();
    EXPECT_EQ(views[8]->wakes, 2);
}

TEST(ChangeLog, SnapshotsAreImmutableCopies) {
    auto b = NewBuffer("one\r\ntwo");
    b->setRestarts({1});
    Snapshot s = b->Snapshot();
    insert(*b, 0, "zero\n");
    EXPECT_EQ(s.String(), "one\ntwo");
    EXPECT_EQ(s.Version(), 0u);
    EXPECT_EQ(s.Pos(5), (Pos{1, 1}));
    EXPECT_EQ(s.Offset({1, 0}), 4);
    StringSink sink;
    EXPECT_TRUE(s.WriteTo(sink).ok());
    EXPECT_EQ(sink.str(), "one\r\ntwo");
    std::optional<std::vector<int64_t>> r = s.Restarts();
    ASSERT_TRUE(r);
    // The list handed out is a copy, so growing it leaves the snapshot as it was.
    r->push_back(99);
    EXPECT_EQ(s.Restarts()->size(), 1u);
    EXPECT_EQ(b->Snapshot().Restarts(), (std::vector<int64_t>{2}));
    EXPECT_FALSE(NewBuffer("x")->Snapshot().Restarts());
}

TEST(ChangeLog, SnapshotsReadOnAnotherThread) {
    auto b = NewBuffer(std::string(20000, 'a'));
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            Snapshot s = b->Snapshot();
            std::string text = s.String();
            ASSERT_EQ(static_cast<int64_t>(text.size()), s.Len());
            // Every edit adds exactly one byte, so length and version must agree within a
            // snapshot. A text paired with the version of another moment would break this sum.
            ASSERT_EQ(text.size(), 20000 + s.Version());
            StringSink sink;
            ASSERT_TRUE(s.WriteTo(sink).ok());
        }
    });
    for (int i = 0; i < 300; ++i)
        insert(*b, i * 37 % 20000, "b");
    // The reader loops until this flag is set, so it must come before the join, and the join
    // before the buffer and flag go out of scope.
    done = true;
    reader.join();
}

// A view that keeps its own copy and catches up through the log or a diff.
TEST(ChangeLog, ViewsCatchUp) {
    for (uint64_t seed : tolva::testing::seeds(8, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        auto b = NewBuffer("alpha\nbeta\ngamma\n");
        rope::Text seen = b->Snapshot().Text();
        uint64_t version = 0;
        // The carets start at both ends of the 17-byte text and at two places between.
        std::vector<int64_t> carets{0, 3, 8, 17};
        int diffs = 0;
        for (int round = 0; round < 60; ++round) {
            // About one round in five makes 300 edits, usually enough to outrun the log and force
            // the diff path. Edits that change nothing may add no version.
            int batches = rng() % 5 == 0 ? 300 : static_cast<int>(rng() % 4);
            for (int i = 0; i < batches; ++i) {
                int64_t len = b->Len();
                int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(len + 1));
                std::string s = rng() % 2 ? "" : std::string(rng() % 3 + 1, "xy\n"[rng() % 3]);
                b->Edit(std::vector<Edit>{{at, at + static_cast<int64_t>(rng() % 3), s}});
            }
            ChangesTo to = b->changesTo(version);
            if (to.ok) {
                // Lists apply oldest first, since each expects offsets in the text its predecessor
                // produced.
                for (const ChangeList& list : to.changes) {
                    for (int64_t& c : carets)
                        c = mapOffset(c, *list, false);
                }
            } else {
                ++diffs;
                // The refusal still carries the current text and version, so the view can diff
                // against its own copy and be up to date afterwards.
                std::vector<AppliedChange> list = changesBetween(seen, to.text);
                for (int64_t& c : carets)
                    c = mapOffset(c, list, false);
            }
            // Text and version are taken from the same answer. Mixing them with a later read could
            // make the next catch-up skip or repeat changes.
            seen = to.text;
            version = to.version;
            ASSERT_TRUE(sameText(seen, b->Snapshot().Text()));
            for (int64_t c : carets) {
                ASSERT_GE(c, 0);
                ASSERT_LE(c, seen.Len());
            }
        }
        EXPECT_GT(diffs, 0);
    }
}

}  // namespace
}  // namespace tolva::editor
