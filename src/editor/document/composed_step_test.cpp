// Long steps applied in one pass against the same steps applied batch by batch.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/random_testing.h"
#include "base/utf8.h"
#include "editor/document/buffer.h"
#include "editor/document/buffer_testing.h"
#include "rope/summary.h"
#include "rope/test_support.h"

namespace tolva::editor {
namespace {

using testing::expectSound;
using testing::written;

// The whole change log, oldest first.
std::vector<LogEntry> wholeLog(Buffer& b) {
    uint64_t v = b.Version();
    for (uint64_t from = v > Buffer::kLogMax ? v - Buffer::kLogMax : 0; from <= v; ++from) {
        EntriesSince since = b.entriesSince(from);
        if (since.ok) return since.entries;
    }
    return {};
}

using Step = std::vector<std::vector<Edit>>;
using StepCodes = std::vector<std::vector<std::string>>;

// Random documents and steps, made against a scratch buffer so that edits
// land on bytes earlier batches of the step inserted, repeat the text they
// replace, overlap, come out of order or reach past the end.
class Steps {
public:
    explicit Steps(uint32_t seed) : rng_(seed) {}

    // Whether texts are well-formed UTF-8 and edits cut between runes.
    bool wellFormed = false;

    int64_t below(int64_t n) { return std::uniform_int_distribution<int64_t>(0, n - 1)(rng_); }

    std::string text(int64_t maxLen, bool crlf, bool loneCR) {
        static constexpr std::string_view kPieces[] = {
            "ab",   "\n",   "xyz ", "\xc3\xa9", "\xe4\xb8\x96", "\xf0\x9f\x98\x80",
            "\n\n", "\r\n", "\r",   "\xff",     "\xe4\xb8"};
        std::vector<std::string_view> pieces(std::begin(kPieces), std::begin(kPieces) + 7);
        if (crlf) pieces.push_back("\r\n");
        if (loneCR) pieces.push_back("\r");
        if (!wellFormed) pieces.insert(pieces.end(), {"\xff", "\xe4\xb8"});
        std::string s;
        int64_t len = below(maxLen + 1);
        while (static_cast<int64_t>(s.size()) < len)
            s += pieces[static_cast<size_t>(below(static_cast<int64_t>(pieces.size())))];
        return s;
    }

    // A random offset near `near` or anywhere, up to a little past the end.
    int64_t offset(Buffer& b, int64_t near) {
        int64_t len = b.Len();
        int64_t at = below(2) ? std::clamp<int64_t>(near + below(9) - 4, 0, len) : below(len + 3);
        if (!wellFormed) return at;
        rope::Text t = b.Snapshot().Text();
        while (at > 0 && at < len && !utf8::isRuneStart(t.ByteAt(at)))
            --at;
        return at;
    }

    // `batches` batches in the order they apply; the step holds them reversed.
    std::pair<Step, StepCodes> step(const std::string& start, int batches, bool cr) {
        auto scratch = NewBuffer(start);
        Step applied;
        StepCodes codes;
        int64_t last = 0;
        for (int k = 0; k < batches; ++k) {
            std::vector<Edit> batch;
            std::vector<std::string> batchCodes;
            for (int64_t i = below(3) + 1; i > 0; --i) {
                // Often next to the last edit, whose bytes may be inserted ones.
                int64_t at = offset(*scratch, last);
                int64_t end = below(5) ? offset(*scratch, at) : at - 1;
                std::string t = text(4, cr, cr);
                if (below(8) == 0) t = scratch->Slice(at, end);  // changes nothing
                batch.push_back({at, end, t});
                int64_t created = std::count(t.begin(), t.end(), '\n');
                std::string c(static_cast<size_t>(std::max<int64_t>(created + below(3) - 1, 0)),
                              below(2) ? 'c' : 'n');
                batchCodes.push_back(c);
                last = at;
            }
            if (below(5) == 0) std::swap(batch.front(), batch.back());
            scratch->Edit(batch);
            applied.push_back(std::move(batch));
            codes.push_back(below(3) ? std::move(batchCodes) : std::vector<std::string>{});
        }
        std::reverse(applied.begin(), applied.end());
        std::reverse(codes.begin(), codes.end());
        if (below(4) == 0) codes.resize(codes.size() / 2);
        return {applied, codes};
    }

private:
    std::mt19937 rng_;
};

void expectSameEntries(const std::vector<LogEntry>& a, const std::vector<LogEntry>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].version);
        ASSERT_EQ(a[i].version, b[i].version);
        ASSERT_EQ(a[i].text.String(), b[i].text.String());
        ASSERT_EQ(a[i].ends.codes.String(), b[i].ends.codes.String());
        ASSERT_EQ(a[i].ends.crlf, b[i].ends.crlf);
        ASSERT_EQ(a[i].ends.cr, b[i].ends.cr);
        ASSERT_EQ(*a[i].changes, *b[i].changes);
        ASSERT_EQ(a[i].restarts == nullptr, b[i].restarts == nullptr);
        if (a[i].restarts) {
            ASSERT_EQ(*a[i].restarts, *b[i].restarts);
        }
    }
}

// Everything both buffers show: text, counts, codes, version, log, saved state.
void expectSameBuffers(Buffer& a, Buffer& b, bool wellFormed) {
    ASSERT_NO_FATAL_FAILURE(expectSound(a));
    ASSERT_NO_FATAL_FAILURE(expectSound(b));
    ASSERT_EQ(a.String(), b.String());
    ASSERT_EQ(written(a), written(b));
    ASSERT_EQ(a.Version(), b.Version());
    ASSERT_EQ(a.Modified(), b.Modified());
    // A rune cut in two by an edit may lie in two leaves, each counting its
    // bytes as invalid ones; so whole counts only agree on well-formed texts.
    rope::Text t = a.Snapshot().Text();
    ASSERT_NO_FATAL_FAILURE(rope::testing::expectValidTree(t.Root().get()));
    rope::Summary sum = t.Root() ? t.Root()->sum() : rope::Summary{};
    rope::Summary whole = rope::Summarize(t.String());
    ASSERT_EQ(sum.Bytes, whole.Bytes);
    ASSERT_EQ(sum.Lines, whole.Lines);
    if (wellFormed) {
        ASSERT_EQ(sum, whole);
    }
    ASSERT_NO_FATAL_FAILURE(expectSameEntries(wholeLog(a), wholeLog(b)));
}

// Applies a step to `a` in one pass and to `b` batch by batch: both end the
// same, with the same inverses, which land in `inverses`.
void applyBoth(Buffer& a, Buffer& b, const Step& step, const StepCodes& codes, bool wellFormed,
               StepLists& inverses) {
    StepLists each;
    {
        Buffer::Locked l(a);
        inverses = a.applyStep(l, step, codes);
    }
    {
        Buffer::Locked l(b);
        each = BufferTesting::applyStepEach(b, l, step, codes);
    }
    ASSERT_NO_FATAL_FAILURE(expectSameBuffers(a, b, wellFormed));
    ASSERT_EQ(inverses, each);
}

TEST(ComposedStep, MatchesBatchByBatch) {
    for (uint64_t seed : tolva::testing::seeds(23, 1)) {
        TOLVA_SEED_TRACE(seed);
        Steps r(static_cast<uint32_t>(seed));
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(round);
            // Mostly documents and steps the one pass takes; some it leaves to the
            // batch-by-batch path (lone CR endings, "\r" in edits).
            bool crlf = round % 2 == 1, cr = round % 8 == 7;
            r.wellFormed = round % 3 == 0;
            std::string start = r.text(round % 4 == 0 ? 60000 : 12000, crlf, cr);
            auto a = NewBuffer(start);
            auto b = NewBuffer(start);
            auto c = NewBuffer(start);
            // Some history first, so the log holds entries of its own.
            for (int64_t i = r.below(300); i > 0; --i) {
                int64_t at = r.below(a->Len() + 1);
                std::vector<Edit> e{{at, at + r.below(3), r.text(3, crlf, cr)}};
                for (Buffer* x : {a.get(), b.get(), c.get()})
                    x->Edit(e);
            }
            if (r.below(2)) {
                for (Buffer* x : {a.get(), b.get(), c.get()})
                    x->MarkSaved();
            }
            if (round % 5 == 2) {
                // Restart lines, some past the end, move with every version.
                std::vector<int64_t> lines;
                for (int64_t line = r.below(5); line < a->LineCount() + 3; line += 1 + r.below(40))
                    lines.push_back(line);
                for (Buffer* x : {a.get(), b.get(), c.get()})
                    x->setRestarts(lines);
            }
            std::string before = written(*a);
            auto [step, codes] =
                r.step(a->String(),
                       static_cast<int>(Buffer::kLogMax) + 1 + static_cast<int>(r.below(500)), cr);
            Step redoA, redoB;
            StepCodes redoCodesA, redoCodesB;
            {
                Buffer::Locked l(*a);
                std::tie(redoA, redoCodesA) = a->applyStep(l, step, codes);
            }
            {
                Buffer::Locked l(*b);
                std::tie(redoB, redoCodesB) = BufferTesting::applyStepEach(*b, l, step, codes);
            }
            ASSERT_NO_FATAL_FAILURE(expectSameBuffers(*a, *b, r.wellFormed));
            ASSERT_EQ(redoA, redoB);
            ASSERT_EQ(redoCodesA, redoCodesB);
            {
                // The same again in the lists of the step itself.
                Buffer::Locked l(*c);
                auto [redoC, redoCodesC] = c->applyStepTaking(l, step, codes);
                ASSERT_EQ(redoC, redoB);
                ASSERT_EQ(redoCodesC, redoCodesB);
            }
            ASSERT_NO_FATAL_FAILURE(expectSameBuffers(*c, *b, r.wellFormed));

            // The inverse step brings back the text before, byte for byte.
            Step again;
            StepCodes againCodes;
            {
                Buffer::Locked l(*a);
                std::tie(again, againCodes) = a->applyStep(l, redoA, redoCodesA);
            }
            {
                Buffer::Locked l(*b);
                BufferTesting::applyStepEach(*b, l, redoB, redoCodesB);
            }
            ASSERT_NO_FATAL_FAILURE(expectSameBuffers(*a, *b, r.wellFormed));
            ASSERT_EQ(written(*a), before);
        }
    }
}

// Small edits all over a document with restart lines: every version's lines
// move as they do batch by batch, through the step and back.
TEST(ComposedStep, RestartLinesMoveWithEveryVersion) {
    for (uint64_t seed : tolva::testing::seeds(41, 1)) {
        TOLVA_SEED_TRACE(seed);
        Steps r(static_cast<uint32_t>(seed));
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(round);
            r.wellFormed = round % 2 == 0;
            std::string start;
            for (int i = 0; i < 2000; ++i)
                start += "line " + std::to_string(i) + "\n";
            auto scratch = NewBuffer(start);
            Step step;
            for (int k = 0; k < 400 + 50 * round; ++k) {
                int64_t at = r.below(scratch->Len() + 1);
                int64_t end = std::min(at + r.below(4), scratch->Len());
                std::vector<Edit> batch{{at, end, r.text(3, false, false)}};
                if (r.below(3) == 0) batch.push_back({end + 2, end + 2 + r.below(3), "\n"});
                scratch->Edit(batch);
                step.push_back(std::move(batch));
            }
            std::reverse(step.begin(), step.end());
            std::vector<int64_t> lines;
            for (int64_t line = r.below(3); line < 2003; line += 1 + r.below(6))
                lines.push_back(line);
            auto a = NewBuffer(start);
            auto b = NewBuffer(start);
            a->setRestarts(lines);
            b->setRestarts(lines);
            StepLists redo, again;
            ASSERT_NO_FATAL_FAILURE(applyBoth(*a, *b, step, {}, r.wellFormed, redo));
            std::optional<std::vector<int64_t>> moved = a->Snapshot().Restarts();
            ASSERT_TRUE(moved);
            ASSERT_FALSE(moved->empty());
            ASSERT_EQ(moved, b->Snapshot().Restarts());
            ASSERT_NO_FATAL_FAILURE(
                applyBoth(*a, *b, redo.first, redo.second, r.wellFormed, again));
            EXPECT_EQ(a->String(), start);
        }
    }
}

// Undo and redo of a long step through the buffer's own operations: the
// texts, the selections of the step, and texts held elsewhere, also by a
// reader on another thread, which never change.
TEST(ComposedStep, UndoAndRedoKeepOtherTextsAndSelections) {
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        Steps r(static_cast<uint32_t>(seed));
        std::string start = r.text(300000, true, false);
        auto b = NewBuffer(start);
        const std::string original = written(*b);
        int owner = 0;
        std::vector<std::string> states;
        b->Transact([&] {
            for (int k = 0; k < 2000; ++k) {
                int64_t at = r.below(b->Len() + 1);
                Buffer::Locked l(*b);
                b->editEnds(l, std::vector<Edit>{{at, at + r.below(4), r.text(3, true, false)}}, {},
                            EditKind::none, &owner, std::any(k));
            }
        });
        b->setSelectionsAfter(&owner, std::any(std::string("after")));
        const std::string edited = written(*b);
        Snapshot held = b->Snapshot();
        const std::string heldText = held.String();
        std::thread reader([&] {
            for (int i = 0; i < 10; ++i)
                ASSERT_EQ(held.String(), heldText);
        });

        std::optional<Transaction> undone;
        {
            Buffer::Locked l(*b);
            undone = b->undoStep(l);
        }
        reader.join();
        ASSERT_TRUE(undone);
        EXPECT_EQ(std::any_cast<int>(undone->selBefore), 0);
        EXPECT_EQ(written(*b), original);
        EXPECT_FALSE(b->Modified());
        EXPECT_EQ(held.String(), heldText);

        std::optional<Transaction> redone;
        {
            Buffer::Locked l(*b);
            redone = b->redoStep(l);
        }
        ASSERT_TRUE(redone);
        EXPECT_EQ(std::any_cast<std::string>(redone->selAfter), "after");
        EXPECT_EQ(written(*b), edited);
        EXPECT_TRUE(b->Modified());
        EXPECT_EQ(held.String(), heldText);
        ASSERT_TRUE(b->Undo());
        EXPECT_EQ(written(*b), original);
    }
}

// Thousands of edits in a few bytes' reach: the bytes inserted before each
// other there, removed again and replaced, over CRLF text.
TEST(ComposedStep, ManyEditsInOnePlace) {
    for (uint64_t seed : tolva::testing::seeds(31, 1)) {
        TOLVA_SEED_TRACE(seed);
        Steps r(static_cast<uint32_t>(seed));
        std::string start;
        for (int i = 0; i < 3000; ++i)
            start += "row " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
        Step step;
        int64_t at = 20000;
        for (int k = 0; k < 3000; ++k) {
            if (k % 5 == 4) {
                step.push_back({{at + r.below(3), at + 3 + r.below(3), r.text(2, false, false)}});
            } else {
                step.push_back({{at, at, std::string(1, "ab\nc"[k % 4])}});
                at -= r.below(2);
            }
        }
        auto a = NewBuffer(start);
        auto b = NewBuffer(start);
        StepLists redo;
        ASSERT_NO_FATAL_FAILURE(applyBoth(*a, *b, step, {}, true, redo));
        {
            Buffer::Locked l(*a);
            a->applyStep(l, redo.first, redo.second);
        }
        EXPECT_EQ(written(*a), start);
    }
}

// A run of typing and deleting at one place, as one long step.
TEST(ComposedStep, TypingRunAtOnePlace) {
    std::string start;
    for (int i = 0; i < 2000; ++i)
        start += "line " + std::to_string(i) + "\r\n";
    auto b = NewBuffer(start);
    const std::string original = written(*b);
    b->Transact([&] {
        int64_t at = b->Offset({700, 3});
        for (int k = 0; k < 3000; ++k) {
            std::string typed(1, k % 50 == 49 ? '\n' : static_cast<char>('a' + k % 26));
            b->Edit(std::vector<Edit>{{at, at, typed}});
            ++at;
            if (k % 7 == 6) {
                b->Edit(std::vector<Edit>{{at - 2, at, ""}});
                at -= 2;
            }
        }
    });
    const std::string typed = written(*b);
    ASSERT_TRUE(b->Undo());
    EXPECT_EQ(written(*b), original);
    ASSERT_TRUE(b->Redo());
    EXPECT_EQ(written(*b), typed);
    ASSERT_TRUE(b->Undo());
    EXPECT_EQ(written(*b), original);
}

}  // namespace
}  // namespace tolva::editor
