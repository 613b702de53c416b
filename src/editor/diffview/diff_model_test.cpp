/*
 * Checks the diff model against results worked out by hand or by a simpler second method. Small
 * texts pin the exact hunks, half-open line ranges written {A0, A1, B0, B1} with A for the old
 * text and B for the new one. Larger and random texts are judged by reverting the hunks and
 * comparing with the old text. Buffer tests follow one cycle: reset() with two buffers, update(),
 * edit a buffer, then update() again, whose return value says whether something changed. Job tests
 * put their own hook in spawn, so the moment a comparison finishes is under their control.
 */
#include "editor/diffview/diff_model.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"
#include "diff/testing.h"

namespace tolva::editor {
namespace {

using diff::Hunk;

rope::Text textOf(std::string_view s) {
    return rope::Text(rope::Build(s));
}

// Edit takes a span, so the single edit lives in a local for the length of the call. The range is
// in byte offsets and half-open; start equal to end is a pure insertion.
void editAt(Buffer& b, int64_t start, int64_t end, std::string text) {
    const Edit one{start, end, std::move(text)};
    b.Edit(std::span<const Edit>(&one, 1));
}

// Reverting every hunk, from the last, turns the compared new text into the
// old one: the hunks say exactly what differs.
std::string revertAll(const DiffModel& m) {
    std::string now = m.newText.String();
    const std::string old = m.oldText.String();
    // Going backwards keeps the B line numbers of the hunks still to come valid, because each
    // replacement touches text after them. hunkEdit is given the current `now`, not the first new
    // text, so its offsets fit the string being changed.
    for (auto h = m.hunks.rbegin(); h != m.hunks.rend(); ++h) {
        const diff::TextEdit e =
            diff::hunkEdit(h->A0, h->A1, h->B0, h->B1, old, now, m.mode == LineMode::WithEnds);
        now.replace(size_t(e.start), size_t(e.end - e.start), e.text);
    }
    return now;
}

// A hunk may be empty on one side but not on both, and neighbours may touch but not overlap or
// swap order. The assertions leave just this helper when they fail, so a caller runs on to its own
// next check.
void expectOrdered(const std::vector<Hunk>& hunks) {
    for (size_t i = 0; i < hunks.size(); i++) {
        const Hunk& h = hunks[i];
        ASSERT_TRUE(h.A0 <= h.A1 && h.B0 <= h.B1 && (h.A0 < h.A1 || h.B0 < h.B1))
            << ::testing::PrintToString(h);
        if (i > 0) {
            ASSERT_TRUE(hunks[i - 1].A1 <= h.A0 && hunks[i - 1].B1 <= h.B0)
                << ::testing::PrintToString(hunks[i - 1]) << " then "
                << ::testing::PrintToString(h);
        }
    }
}

// A view that counts its wake-ups; registering one makes a buffer watched.
struct CountingWaker : Waker {
    std::atomic<int> calls{0};
    void invalidate() override { calls++; }
};

TEST(DiffLines, SlicesMatchTheSplitText) {
    for (uint64_t seed : tolva::testing::seeds(3, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng{uint32_t(seed)};
        // Many small inserts give a rope of many leaves, so lines cross chunks.
        rope::Text text;
        // The same inserts go into a plain string, which serves as the reference for the rope.
        std::string flat;
        for (int i = 0; i < 3000; i++) {
            std::string piece(size_t(rng() % 40), char('a' + rng() % 3));
            if (rng() % 3 == 0) piece += '\n';
            // The added 1 allows an insert at the very end and keeps the modulus from being zero
            // while the text is still empty.
            const int64_t at = int64_t(rng() % uint32_t(flat.size() + 1));
            text = text.Replace(at, at, piece);
            flat.insert(size_t(at), piece);
        }
        for (LineMode mode : {LineMode::Plain, LineMode::WithEnds}) {
            std::vector<std::string> want;
            for (size_t start = 0;;) {
                const size_t nl = flat.find('\n', start);
                if (nl == std::string::npos) {
                    // After the last break, Plain counts a final line even when it is empty, while
                    // WithEnds counts it just when it has text. So "a\n" is two lines in Plain and
                    // one in WithEnds, and an empty text is one line or none.
                    if (mode == LineMode::Plain || start < flat.size())
                        want.push_back(flat.substr(start));
                    break;
                }
                // The comparison adds 0 or 1 to the length, so the break stays part of the line in
                // WithEnds.
                want.push_back(flat.substr(start, nl - start + (mode == LineMode::WithEnds)));
                start = nl + 1;
            }
            ASSERT_EQ(lineCount(text, mode), std::ssize(want));
            for (int round = 0; round < 50; round++) {
                // `from` may equal the line count and `to` may lie past it. The slice must then
                // stop at the last line; with 10 lines, from 8 to 30 gives 2 views, and from 10
                // gives none.
                const int64_t from = int64_t(rng() % (want.size() + 1));
                const int64_t to = from + int64_t(rng() % 60);
                const LineSlices got = sliceLines(text, from, to, mode);
                const int64_t stop = std::min<int64_t>(to, std::ssize(want));
                ASSERT_EQ(std::ssize(got.views), stop - from);
                for (int64_t i = from; i < stop; i++)
                    ASSERT_EQ(got.views[size_t(i - from)], want[size_t(i)]) << i;
                // Only lines that cross a leaf are copied.
                EXPECT_LE(got.owned.size(), size_t(stop - from));
            }
        }
    }
}

TEST(DiffLines, SameLineInBothModes) {
    const rope::Text t = textOf("a\nb\na\na");
    EXPECT_TRUE(sameLine(t, 0, 2, LineMode::Plain));
    EXPECT_TRUE(sameLine(t, 0, 3, LineMode::Plain));
    EXPECT_FALSE(sameLine(t, 0, 1, LineMode::Plain));
    // With ends the unbroken last line equals no other.
    EXPECT_TRUE(sameLine(t, 0, 2, LineMode::WithEnds));
    EXPECT_FALSE(sameLine(t, 0, 3, LineMode::WithEnds));
    // A line number outside the text compares as different instead of being read.
    EXPECT_FALSE(sameLine(t, 0, 9, LineMode::Plain));
}

// The whole-text diffs a user meets at the edges of a file.
TEST(DiffModel, CompareCases) {
    struct Case {
        const char* what;
        const char* oldText;
        const char* newText;
        std::vector<Hunk> want;
    };
    const Case cases[] = {
        {"equal texts", "a\nb\n", "a\nb\n", {}},
        {"an added empty line shows above the paired final ones", "a\n", "a\n\n", {{1, 1, 1, 2}}},
        {"an empty old text against one line gives one added line", "", "x\n", {{0, 0, 0, 1}}},
        {"a deletion at the end", "a\nb\nc", "a", {{1, 3, 1, 1}}},
        {"lines changed in the middle", "a\nb\nc\n", "a\nB\nc\n", {{1, 2, 1, 2}}},
    };
    for (const Case& c : cases) {
        DiffModel m;
        EXPECT_EQ(m.compare(textOf(c.oldText), textOf(c.newText)), c.want) << c.what;
    }
}

TEST(DiffModel, SameBufferHasNoHunksAndNoJob) {
    auto b = NewBuffer(std::string(200000, 'x'));
    auto waker = std::make_shared<CountingWaker>();
    // The text is long and the buffer watched, so the zero count below comes from both sides being
    // one buffer, not from a lack of anything to wake.
    b->watch(waker);
    DiffModel m;
    int spawned = 0;
    m.spawn = [&](std::function<void()>) { spawned++; };
    m.reset(b, b, LineMode::Plain);
    EXPECT_FALSE(m.update());
    editAt(*b, 0, 0, "y\n");
    EXPECT_FALSE(m.update());
    EXPECT_TRUE(m.hunks.empty());
    EXPECT_EQ(spawned, 0);
}

TEST(DiffModel, TypingRedoesAroundTheEdit) {
    std::string text;
    for (int i = 0; i < 200; i++)
        text += "line " + std::to_string(i) + "\n";
    auto oldSide = NewBuffer(text);
    auto newSide = NewBuffer(text);
    DiffModel m;
    m.reset(oldSide, newSide, LineMode::Plain);
    EXPECT_TRUE(m.update());
    EXPECT_TRUE(m.hunks.empty());
    // Row 100, column 4 is right after the word "line", so the edit makes "line! 100". One changed
    // line must give one hunk, {100, 101, 100, 101}, with both sides still 200 lines plus the
    // final empty one.
    const int64_t at = newSide->Offset({100, 4});
    editAt(*newSide, at, at, "!");
    const uint64_t before = m.version;
    EXPECT_TRUE(m.update());
    EXPECT_EQ(m.hunks, (std::vector<Hunk>{{100, 101, 100, 101}}));
    EXPECT_GT(m.version, before);
    EXPECT_FALSE(m.update());  // nothing moved since
    // Enter at the end of a line followed by empty lines shows the new empty
    // line right below it.
    auto blankOld = NewBuffer("a\n\n\nb\n");
    auto blankNew = NewBuffer("a\n\n\nb\n");
    DiffModel blank;
    blank.reset(blankOld, blankNew, LineMode::Plain);
    blank.update();
    editAt(*blankNew, 1, 1, "\n");
    EXPECT_TRUE(blank.update());
    EXPECT_EQ(blank.hunks, (std::vector<Hunk>{{1, 1, 1, 2}}));
}

TEST(DiffModel, LookupsCountAPureDeletionAtTheEndAsTheLastLine) {
    DiffModel m;
    m.setHunks(textOf("a\nb\nc"), textOf("a"), {{1, 3, 1, 1}});
    EXPECT_EQ(m.hunkAtNew(0), 0);
    EXPECT_EQ(m.hunksTouching(0, 0), (std::vector<int64_t>{0}));
    EXPECT_EQ(m.hunkAt(1, true), 0);
    EXPECT_EQ(m.hunkAt(0, true), -1);
}

TEST(DiffModel, RevertAndAcceptEditOneSideInOneStep) {
    struct Case {
        const char* what;
        const char* oldText;
        const char* newText;
        bool accept;
        const char* want;  // the edited side afterwards
    };
    // In the second case the added lines are bytes 2 to 5 of "a\nb\nc". Deleting just those would
    // leave "a\n", which has one line more than "a", so the break at byte 1 has to go as well.
    const Case cases[] = {
        {"accepting an empty new side deletes the old lines", "a\nb\nc\n", "a\nc\n", true,
         "a\nc\n"},
        {"reverting an empty old side at the end takes the break before", "a", "a\nb\nc", false,
         "a"},
        {"accepting into an empty old text", "", "x\n", true, "x\n"},
        {"reverting a changed line", "a\nb\n", "a\nB\n", false, "a\nb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto oldSide = NewBuffer(c.oldText), newSide = NewBuffer(c.newText);
        DiffModel m;
        m.reset(oldSide, newSide, LineMode::Plain);
        m.update();
        ASSERT_EQ(m.hunks.size(), 1u);
        // accept() writes the new lines into the old buffer, and revert() writes the old lines
        // into the new one; the other buffer keeps its text.
        Buffer& edited = c.accept ? *oldSide : *newSide;
        c.accept ? m.accept(0) : m.revert(0);
        EXPECT_EQ(edited.String(), c.want);
        // The edit moves a buffer's version, so update() reports a change and then finds the sides
        // equal.
        EXPECT_TRUE(m.update());
        EXPECT_TRUE(m.hunks.empty());
        EXPECT_TRUE(edited.Undo());  // one step
        EXPECT_FALSE(edited.CanUndo());
        m.revert(5);  // outside the list: nothing
    }
    // A buffer that moved on since the comparison is not edited.
    auto oldSide = NewBuffer("a\n"), newSide = NewBuffer("b\n");
    DiffModel m;
    m.reset(oldSide, newSide, LineMode::Plain);
    m.update();
    // No update() follows this edit, so the hunk still describes "b\n" while the buffer holds
    // "zb\n". Applying its line numbers to a text they were not computed from could replace the
    // wrong bytes, so revert() must do nothing.
    editAt(*newSide, 0, 0, "z");
    m.revert(0);
    EXPECT_EQ(newSide->String(), "zb\n");
}

TEST(DiffModel, ChangedWordsAreCachedUntilTheHunksChange) {
    DiffModel m;
    m.setHunks(textOf("x = a.b\nsame\n"), textOf("x = c.d\nsame\n"), {{0, 1, 0, 1}});
    // In "x = a.b" the changed words are bytes 4 and 6. WordsMerged joins them across the dot into
    // {4, 7}, while Words keeps two ranges.
    const HunkWords& merged = m.wordsOf(0, diff::DiffInline::WordsMerged);
    ASSERT_EQ(merged.oldWords.count(0), 1u);
    // Two words one character apart form one range.
    EXPECT_EQ(merged.oldWords.at(0), (std::vector<diff::Range>{{4, 7}}));
    // Equal addresses show that the second call returned the stored result and did not compute a
    // new one.
    EXPECT_EQ(&m.wordsOf(0, diff::DiffInline::WordsMerged), &merged);
    EXPECT_EQ(m.wordsOf(0, diff::DiffInline::Words).newWords.at(0).size(), 2u);
    EXPECT_TRUE(m.wordsOf(0, diff::DiffInline::None).oldWords.empty());
    // New hunks drop the stored words, though hunk 0 has the same line numbers as before. `merged`
    // must not be read from here on. The whole word {0, 2} is marked although a single letter
    // differs.
    m.setHunks(textOf("ab\n"), textOf("ac\n"), {{0, 1, 0, 1}});
    EXPECT_EQ(m.wordsOf(0, diff::DiffInline::WordsMerged).newWords.at(0),
              (std::vector<diff::Range>{{0, 2}}));
    // Long lines are left out.
    m.setHunks(textOf(std::string(1001, 'a')), textOf(std::string(1001, 'b')), {{0, 1, 0, 1}});
    EXPECT_TRUE(m.wordsOf(0, diff::DiffInline::Words).newWords.empty());
}

// Large comparisons run as a job; the tests hold the task and run it when
// they choose.
struct HeldJobs {
    std::vector<std::function<void()>> tasks;
    DiffSpawn hook() {
        // The hook keeps a pointer to this object, so it has to outlive each model that may still
        // spawn through it.
        return [this](std::function<void()> t) { tasks.push_back(std::move(t)); };
    }
    void runAll() {
        // The list is moved out first, so a task that spawns another adds to an empty list and not
        // to the one being walked. The new task waits for the next runAll().
        auto now = std::move(tasks);
        tasks.clear();
        for (auto& t : now)
            t();
    }
};

std::string bigText(int lines, const char* tag) {
    std::string out;
    // Every 97th line carries its own number and the rest read "a 0", so the text is large and
    // highly repetitive but has distinct lines such as "a 97" and "a 194" to align on.
    for (int i = 0; i < lines; i++)
        out += fmt::format("{} {}\n", tag, i % 97 == 0 ? i : 0);
    return out;
}

TEST(DiffModel, LargeComparisonsRunAsJobs) {
    HeldJobs jobs;
    auto oldSide = NewBuffer(bigText(12000, "a"));
    auto newSide = NewBuffer(bigText(12000, "a"));
    auto waker = std::make_shared<CountingWaker>();
    // The watch on the new side is what lets the comparison run as a job; the last part of this
    // test shows the other case.
    newSide->watch(waker);
    editAt(*newSide, 0, 0, "top\n");
    DiffModel m;
    m.spawn = jobs.hook();
    m.reset(oldSide, newSide, LineMode::Plain);

    EXPECT_TRUE(m.update());  // started: no hunks yet
    EXPECT_TRUE(m.comparing());
    EXPECT_TRUE(m.hunks.empty());
    ASSERT_EQ(jobs.tasks.size(), 1u);
    EXPECT_FALSE(m.update());  // still running

    // An edit of the new side meanwhile is followed after the adoption.
    editAt(*newSide, newSide->Len(), newSide->Len(), "end\n");
    jobs.runAll();
    // Two edits and one finished job make a single wake-up in total, so the edits themselves did
    // not call the waker.
    EXPECT_EQ(waker->calls, 1);
    EXPECT_TRUE(m.update());
    EXPECT_FALSE(m.comparing());
    // The job compared the text from before "end\n" was added. The model must still reach the
    // current version, with one hunk for "top" and one for "end".
    EXPECT_EQ(m.newVer, newSide->Version());
    EXPECT_EQ(revertAll(m), oldSide->String());
    EXPECT_EQ(m.hunks.size(), 2u);

    // An edit of the old side while a job runs starts over; the dropped job's
    // result is never read.
    editAt(*oldSide, 0, 0, "x\n");
    EXPECT_TRUE(m.update());
    ASSERT_EQ(jobs.tasks.size(), 1u);
    // The task is taken out of the list and kept, so it can finish later than the comparison that
    // replaces it.
    auto dropped = std::move(jobs.tasks[0]);
    jobs.tasks.clear();
    editAt(*oldSide, 0, 0, "y\n");
    EXPECT_TRUE(m.update());
    dropped();  // finishes unread
    // The late result must not be adopted, since it was computed from an old text without the "y"
    // line. The model goes on waiting for the second job.
    EXPECT_FALSE(m.update());
    jobs.runAll();
    EXPECT_TRUE(m.update());
    EXPECT_EQ(revertAll(m), oldSide->String());

    // Without a view to wake, the same diff runs at once.
    auto quiet = NewBuffer(bigText(12000, "b"));
    DiffModel direct;
    direct.spawn = jobs.hook();
    direct.reset(oldSide, quiet, LineMode::Plain);
    // Neither buffer is watched here, so nobody could be told of a finished job. update() returns
    // with the hunks ready and the hook unused.
    EXPECT_TRUE(direct.update());
    EXPECT_FALSE(direct.comparing());
    EXPECT_TRUE(jobs.tasks.empty());
}

// Random edits of the new side, sometimes the old: after every update the
// hunks are ordered and say exactly what differs, and an edit far from the
// other hunks gives what a whole diff gives.
TEST(DiffModel, RandomEditsKeepTheHunksExact) {
    for (uint64_t seed : tolva::testing::seeds(21, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng{uint32_t(seed)};
        const char* pieces[] = {"", "\n", "a", "b\n", "\n\n", "a\nb", "c"};
        auto randomText = [&] {
            std::string out;
            // The count is drawn once in the initialiser; drawing it in the condition would change
            // the bound on each pass.
            for (int i = 0, n = int(rng() % 60); i < n; i++)
                out += pieces[rng() % std::size(pieces)];
            return out;
        };
        for (int round = 0; round < 150; round++) {
            const std::string start = randomText();
            auto oldSide = NewBuffer(start);
            // Every third round starts from two unrelated texts, the others from equal ones, so
            // both crowded and sparse hunk lists get edited.
            auto newSide = NewBuffer(round % 3 ? start : randomText());
            DiffModel m;
            m.reset(oldSide, newSide, round % 5 == 4 ? LineMode::WithEnds : LineMode::Plain);
            m.update();
            for (int step = 0; step < 30; step++) {
                // About one edit in eight goes to the old side. Two in three are pure inserts, and
                // the rest replace up to three bytes, cut short at the end of the text. An empty
                // piece makes a deletion or an edit that changes nothing.
                Buffer& side = rng() % 8 == 0 ? *oldSide : *newSide;
                const int64_t len = side.Len();
                const int64_t a = int64_t(rng() % uint32_t(len + 1));
                const int64_t b = std::min<int64_t>(len, a + int64_t(rng() % 4));
                editAt(side, a, rng() % 3 ? a : b, pieces[rng() % std::size(pieces)]);
                m.update();
                SCOPED_TRACE(::testing::Message()
                             << "round " << round << " step " << step << " old "
                             << ::testing::PrintToString(oldSide->String()) << " new "
                             << ::testing::PrintToString(newSide->String()));
                // The model's copy is compared with the buffer first, because revertAll() starts
                // from that copy and proves nothing about the buffer if the two differ.
                ASSERT_EQ(m.newText.String(), newSide->String());
                expectOrdered(m.hunks);
                ASSERT_EQ(revertAll(m), oldSide->String());
            }
        }
    }
}

}  // namespace
}  // namespace tolva::editor
