/*
 * Checks the soft wrap row counts, first with small lists whose sums can be worked out by hand,
 * then with random edits mirrored on a plain vector. Counts go in as rows and come back as extra
 * rows, one fewer, and that difference runs through the expected numbers. The random test adds up
 * its model line by line, so the block tree is held to a result that shares none of its code.
 */
#include "editor/view/measure/wrap_rows.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "base/random_testing.h"

namespace tolva::editor {
namespace {

// The four lines end with 0, 69'999, 2 and a guessed 0 extra rows, which makes 70'001. The 69'999
// does not fit a line's byte, so it also goes through the list of big lines.
TEST(WrapRows, CountsEdges) {
    WrapRows w;
    w.reset(4, true);
    EXPECT_EQ(w.before(0), 0);
    EXPECT_EQ(w.before(4), 0);  // unmeasured lines are one row each
    w.set(0, 0);                // no rows is still the line's one row
    EXPECT_EQ(w.extra(0), 0);
    EXPECT_TRUE(w.measured(0));
    w.set(1, 70'000);
    EXPECT_EQ(w.extra(1), 69'999);
    w.set(2, 3);
    EXPECT_EQ(w.before(2), 69'999);
    EXPECT_EQ(w.before(99), 70'001);
    EXPECT_EQ(w.known(), 3);
    w.set(-1, 5);
    w.set(4, 5);
    EXPECT_EQ(w.before(99), 70'001);
}

// A count of 2^40 rows is cut to kMaxExtra, and two such lines add up to 8'589'934'588, more than
// 32 bits hold.
TEST(WrapRows, HugeCountsSumPastThirtyTwoBits) {
    WrapRows w;
    w.reset(3, true);
    w.set(0, int64_t{1} << 40);
    w.set(1, int64_t{1} << 40);
    EXPECT_EQ(w.before(1), WrapRows::kMaxExtra);
    EXPECT_EQ(w.before(2), 2 * int64_t{WrapRows::kMaxExtra});
}

// Turning wrapping off drops the lines as well as the guess of 2, and a later set or splice must
// not bring any back.
TEST(WrapRows, OffKeepsNothing) {
    WrapRows w;
    w.reset(10, true, 2);
    w.set(3, 4);
    w.reset(10, false);
    w.set(3, 4);
    w.splice(0, 1, 5);
    EXPECT_EQ(w.before(10), 0);
    EXPECT_EQ(w.lines(), 0);
    EXPECT_EQ(w.guess(), 0);
    EXPECT_FALSE(w.on());
}

TEST(WrapRows, SpliceKeepsCountsOutsideTheEdit) {
    WrapRows w;
    w.reset(1000, true);
    for (int64_t i = 0; i < 1000; i++)
        w.set(i, 2);
    const uint64_t version = w.version();
    // Each line has one extra row. 1000 - 3 + 1 leaves 998 lines, 997 of them measured, and the
    // new one adds the guess of 0.
    w.splice(500, 3, 1);  // three lines joined into one at line 500
    EXPECT_GT(w.version(), version);
    EXPECT_EQ(w.lines(), 998);
    EXPECT_EQ(w.known(), 997);
    EXPECT_EQ(w.before(500), 500);
    EXPECT_FALSE(w.measured(500));
    EXPECT_EQ(w.before(998), 997);
}

// Random sets, splices, forgets and resets against a plain list of counts:
// lists over several summed blocks, now and then a line of more rows than its
// byte holds, and unmeasured lines counting the guess of the last reset, so
// what was guessed and then measured sums as a full measurement does.
TEST(WrapRows, MatchesPlainList) {
    for (uint64_t seed : tolva::testing::seeds(1, 200)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        // The longer lists can reach past four blocks of 64 lines, so splices and sums cross block
        // edges; the shorter ones start within one block.
        const int64_t most = rng.below(2) == 0 ? 50 : 4 * WrapRows::kBlockLines + 7;
        WrapRows w;
        std::vector<int64_t> model(static_cast<size_t>(rng.below(most)), -1);  // -1 unmeasured
        int64_t guess = rng.below(3);
        w.reset(static_cast<int64_t>(model.size()), true, guess);
        for (int step = 0; step < 200; step++) {
            const auto n = static_cast<int64_t>(model.size());
            const int64_t op = rng.below(11);
            if (op < 6) {
                const int64_t line = rng.between(-1, n);
                // The large range straddles 255 rows, the first count whose 254 extra rows no
                // longer fit the byte.
                const int64_t rows =
                    rng.below(6) == 0 ? rng.between(250, 70'000) : rng.between(0, 9);
                w.set(line, rows);
                if (line >= 0 && line < n)
                    model[static_cast<size_t>(line)] = std::max<int64_t>(0, rows - 1);
            } else if (op < 9) {
                const int64_t at = rng.between(0, n);
                const int64_t removed = rng.between(0, n - at);
                const int64_t inserted = rng.below(5);
                w.splice(at, removed, inserted);
                model.erase(model.begin() + at, model.begin() + at + removed);
                model.insert(model.begin() + at, static_cast<size_t>(inserted), -1);
            } else if (op == 9) {
                // Both ends may lie outside the list and b is included, so the model clamps the
                // range before clearing it.
                const int64_t a = rng.between(-2, n), b = rng.between(a, n + 2);
                w.forget(a, b);
                for (int64_t i = std::max<int64_t>(a, 0); i <= std::min(b, n - 1); i++)
                    model[static_cast<size_t>(i)] = -1;
            } else {
                model.assign(static_cast<size_t>(rng.below(most)), -1);
                // A guess of 300 is more than a byte holds and must still count in full; an
                // unmeasured line's byte is only a mark.
                guess = rng.below(4) == 0 ? 300 : rng.below(3);
                w.reset(static_cast<int64_t>(model.size()), true, guess);
            }
            ASSERT_EQ(w.lines(), static_cast<int64_t>(model.size()));
            EXPECT_EQ(w.known(), std::ranges::count_if(model, [](int64_t e) { return e >= 0; }));
            const int64_t line = rng.between(0, static_cast<int64_t>(model.size()) + 1);
            int64_t sum = 0;
            for (int64_t i = 0; i < std::min<int64_t>(line, static_cast<int64_t>(model.size()));
                 i++)
                sum += model[static_cast<size_t>(i)] < 0 ? guess : model[static_cast<size_t>(i)];
            EXPECT_EQ(w.before(line), sum) << "line " << line << " step " << step;
            if (line < static_cast<int64_t>(model.size())) {
                const int64_t want = model[static_cast<size_t>(line)];
                EXPECT_EQ(w.measured(line), want >= 0) << "line " << line << " step " << step;
                EXPECT_EQ(w.extra(line), want < 0 ? guess : want) << "line " << line;
            }
        }
    }
}

}  // namespace
}  // namespace tolva::editor
