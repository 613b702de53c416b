/*
 * Checks the top-K ranking, its heap step and the row scorers on small lists with known results,
 * then on random ones. The random test ranks the same entries with a pruning scorer, with a plain
 * one and by a full stable sort, and expects the same texts in the same order from all three.
 */
#include "app/services/fuzzy/rank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "app/services/fuzzy/item_scorers.h"
#include "base/random_testing.h"

namespace tolva::app::fuzzy {
namespace {

using Strings = std::vector<std::string>;

// The query is prepared once, when the scorer is built, and the capture owns its strings, so the
// scorer may outlive the view passed in.
auto byText(std::string_view query) {
    return [q = prepareFuzzyQuery(query)](const std::string& s) { return q.match(s); };
}

TEST(RankTop, KeepsTheBestKBestFirst) {
    const Strings list = {"ab_x", "xab", "ab"};
    // The scores are 898 for "ab", 896 for "ab_x" and 597 for "xab".
    EXPECT_EQ(rankTop(list, 2, byText("ab")), (Strings{"ab", "ab_x"}));
    EXPECT_EQ(rankTop(list, 3, byText("ab")), (Strings{"ab", "ab_x", "xab"}));
    EXPECT_EQ(rankTop(list, 100, byText("ab")), (Strings{"ab", "ab_x", "xab"}));
}

TEST(RankTop, NoneForNoRoomOrNoListEmptyForNoMatch) {
    const Strings list = {"ab", "cd"};
    EXPECT_EQ(rankTop(list, 0, byText("ab")), std::nullopt);
    // A negative k must be refused before it is cast to std::size_t, where it would turn into a
    // huge count.
    EXPECT_EQ(rankTop(list, -3, byText("ab")), std::nullopt);
    EXPECT_EQ(rankTop(Strings{}, 5, byText("ab")), std::nullopt);
    const auto none = rankTop(list, 5, byText("zz"));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(RankTop, EqualScoresKeepListOrder) {
    const Strings list = {"b1", "a1", "c1", "a2", "b2", "c2"};
    auto zero = [](const std::string&) -> Score { return 0; };
    EXPECT_EQ(rankTop(list, 6, zero), list);
    EXPECT_EQ(rankTop(list, 4, zero), (Strings{"b1", "a1", "c1", "a2"}));
    auto byNumber = [](const std::string& s) -> Score { return s[1] - '0'; };
    // The first four entries fill the heap with scores 1, 1, 1, 2. Then "b2" evicts "c1" and "c2"
    // evicts "a1", because among equal scores the latest is the worst, which leaves "b1".
    EXPECT_EQ(rankTop(list, 4, byNumber), (Strings{"a2", "b2", "c2", "b1"}));
}

TEST(RankTop, ThresholdIsTheWorstKeptScore) {
    const std::vector<int64_t> list = {5, 1, 9, 3, 7, 7, 2};
    std::vector<int64_t> seen;
    auto result = rankTopPruned(list, 3, [&](int64_t v, int64_t threshold) -> Score {
        seen.push_back(threshold);
        return v;
    });
    const int64_t low = std::numeric_limits<int64_t>::min();
    // The first three calls see the smallest integer because the heap is not yet full. After 5, 1,
    // 9 the worst is 1; then 3 replaces 1, 7 replaces 3 and 7 replaces 5, which raises the
    // threshold to 3, 5 and 7.
    EXPECT_EQ(seen, (std::vector<int64_t>{low, low, low, 1, 3, 5, 7}));
    EXPECT_EQ(result, (std::vector<int64_t>{9, 7, 7}));
}

TEST(SiftDownHit, MovesTheWorseChildUp) {
    // The root is better than both children; on equal scores the higher index is worse.
    std::vector<RankedHit> heap = {{0, 9}, {4, 3}, {2, 3}, {5, 8}, {6, 4}};
    // {4, 3} rises over {2, 3} by its higher index. In slot 1 the moved hit then meets scores 8
    // and 4, so {6, 4} rises and {0, 9} ends in slot 4.
    siftDownHit(heap, 0);
    EXPECT_EQ(heap[0], (RankedHit{4, 3}));
    EXPECT_EQ(heap[1], (RankedHit{6, 4}));
    EXPECT_EQ(heap[4], (RankedHit{0, 9}));
    siftDownHit(heap, 99);  // outside: nothing moves
    EXPECT_EQ(heap[0], (RankedHit{4, 3}));
}

struct Row {
    std::string label, alias = {}, detail = {};
    bool operator==(const Row&) const = default;
};

TEST(ItemScorers, ByLabelTakesTheBetterOfLabelAndAlias) {
    const std::vector<Row> rows = {
        {.label = "Datei öffnen", .alias = "Open File"},
        {.label = "Open Folder", .alias = "Open Folder"},
        {.label = "Schließen", .alias = "Close"},
    };
    // Only the alias matches "of" in the first row, by a higher score than the second row's.
    EXPECT_EQ(scoreByLabel(prepareFuzzyQuery("of"), rows[0].label, rows[0].alias),
              fuzzy("of", "Open File"));
    // "Open File" earns 8 points and scores 800 - 9 = 791, against 789 for the longer "Open
    // Folder"; the third row has no "f" and drops out.
    EXPECT_EQ(rankTop(rows, 100, byLabel("of")), (std::vector<Row>{rows[0], rows[1]}));
    // The label wins ties and counts where it is better.
    EXPECT_EQ(scoreByLabel(prepareFuzzyQuery("close"), "Close", "Close"), fuzzy("close", "Close"));
    EXPECT_EQ(scoreByLabel(prepareFuzzyQuery("sch"), "Schließen", "Close"),
              fuzzy("sch", "Schließen"));
    EXPECT_EQ(scoreByLabel(prepareFuzzyQuery("zz"), "a", "b"), std::nullopt);
    // An empty query keeps every row in order.
    EXPECT_EQ(rankTop(rows, 100, byLabel("")), rows);
}

TEST(ItemScorers, ByNamePutsNameMatchesFirst) {
    const std::vector<Row> rows = {
        {.label = "tools", .detail = "/home/u/notes"},
        {.label = "notes", .detail = "/home/u/tools"},
        {.label = "x", .detail = "/y"},
    };
    EXPECT_EQ(scoreByName(prepareFuzzyQuery("notes"), "notes", "/home"),
              *fuzzy("notes", "notes") + 1'000'000);
    EXPECT_EQ(scoreByName(prepareFuzzyQuery("notes"), "tools", "/home/u/notes"),
              fuzzy("notes", "/home/u/notes"));
    EXPECT_EQ(scoreByName(prepareFuzzyQuery(""), "a", "b"), 0);
    // The name match scores 2,395 + 1,000,000, while the first row matches only through its
    // detail, with 2,387.
    EXPECT_EQ(rankTop(rows, 100, byName("notes")), (std::vector<Row>{rows[1], rows[0]}));
    EXPECT_EQ(rankTop(rows, 100, byName("")), rows);
}

// A go-to scorer: skips texts whose class mask lacks the query's and those
// whose best possible score cannot beat the threshold.
struct Entry {
    std::string text;
    // Computed from the text beforehand, so it has to be renewed whenever the text changes.
    MaskInfo info;
};

Score pruned(const FuzzyQuery& q, const Entry& e, int64_t threshold) {
    // Both sides must be ASCII: the rune scorer can lower a non-ASCII rune to an ASCII letter, as
    // the Kelvin sign U+212A to "k", and the text's mask would not show it.
    if (e.info.ascii && q.ascii && (e.info.mask & q.mask) != q.mask) return std::nullopt;
    const int64_t n = int64_t(q.lower.size());
    // The first character earns at most 4 points and each later one 5, so two characters in an
    // 8-byte text reach at most 900 - 8 = 892.
    const int64_t bound = (n == 0 ? 0 : 500 * n - 100) - int64_t(e.text.size());
    // Equality is enough to skip, since a later hit with the same score ranks below those kept.
    // Non-ASCII texts are exempt because their byte count exceeds the rune count, which would set
    // the bound too low.
    if (q.ascii && e.info.ascii && bound <= threshold) return std::nullopt;
    return q.match(e.text);
}

TEST(RankTopRandom, PrunedEqualsUnprunedAndAStableSort) {
    for (uint64_t seed : testing::seeds(1, 300)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        std::vector<Entry> entries(std::size_t(rng.between(0, 120)));
        for (Entry& e : entries) {
            // About one entry in ten draws from an alphabet with "é", so texts for which the skips
            // must stay off can occur too.
            e.text = rng.text(rng.between(0, 14), rng.chance(0.1) ? "abAB/_.é" : "abcAB/_.-");
            e.info = asciiMaskInfo(e.text);
        }
        const FuzzyQuery q = prepareFuzzyQuery(rng.text(rng.between(0, 3), "abAB ."));
        const int k = int(rng.between(-1, 30));

        auto got =
            rankTopPruned(entries, k, [&](const Entry& e, int64_t t) { return pruned(q, e, t); });
        auto plain = rankTop(entries, k, [&](const Entry& e) { return q.match(e.text); });

        std::vector<std::pair<int64_t, std::size_t>> all;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (Score s = q.match(entries[i].text)) all.push_back({*s, i});
        // Compares scores alone; stability keeps equal ones in list order, the same tie rule as
        // worse().
        std::stable_sort(all.begin(), all.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        // A list without any match still gives a value, an empty one.
        ASSERT_EQ(got.has_value(), k >= 1 && !entries.empty());
        ASSERT_EQ(plain.has_value(), got.has_value());
        if (!got) continue;
        std::vector<std::string> want, gotTexts, plainTexts;
        for (std::size_t i = 0; i < all.size() && i < std::size_t(k); ++i)
            want.push_back(entries[all[i].second].text);
        for (const Entry& e : *got)
            gotTexts.push_back(e.text);
        for (const Entry& e : *plain)
            plainTexts.push_back(e.text);
        EXPECT_EQ(gotTexts, want);
        EXPECT_EQ(plainTexts, want);
    }
}

}  // namespace
}  // namespace tolva::app::fuzzy
