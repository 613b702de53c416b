#include "app/services/fuzzy/fuzzy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/random_testing.h"

namespace tolva::app::fuzzy {
namespace {

struct ScoreCase {
    std::string query, text;
    Score score;
};

TEST(Fuzzy, ScoresOfTheReferenceTable) {
    const std::vector<ScoreCase> cases = {
        {"ab", "ab", 898},         {"ab", "ab_x", 896},           {"ab", "a_b", 797},
        {"ab", "AxBy", 796},       {"ab", "xaxb", 196},           {"ab", "xab", 597},
        {"abc", "a-b-c", 1195},    {"abc", "abc", 1397},          {"fb", "FooBar.go", 791},
        {"f b", "FooBar.go", 791}, {"fb", "foo_bar.go", 790},     {"st", "SomeThing", 791},
        {"st", "something", 491},  {"a", "Apple", 395},           {"a", "banana", 94},
        {"view", "view.go", 1893}, {"view", "src/view.go", 1889}, {"sv", "src/view.go", 789},
        {" ", "view.go", -7},      {"ba", "ab", std::nullopt},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.query + " / " + c.text);
        EXPECT_EQ(fuzzy(c.query, c.text), c.score);
        EXPECT_EQ(prepareFuzzyQuery(c.query).match(c.text), c.score);
    }
}

TEST(Fuzzy, QueryCaseNeverMattersTextCaseOnlyForWordStarts) {
    for (std::string text : {"GitMerge.go", "gitmerge", "a/G/m", "xgxm"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fuzzy("GM", text), fuzzy("gm", text));
        EXPECT_EQ(fuzzy("Gm", text), fuzzy("gM", text));
    }
    EXPECT_GT(*fuzzy("gm", "GitMerge"), *fuzzy("gm", "gitmerge"));
}

TEST(Fuzzy, EmptyQueriesMatchWithTheRuneCountAsPenalty) {
    EXPECT_EQ(fuzzy("", "abc"), -3);
    EXPECT_EQ(fuzzy("  ", "abc"), -3);
    EXPECT_EQ(fuzzy("", "añb"), -3);  // four bytes, three runes
    EXPECT_EQ(fuzzy("", ""), 0);
    EXPECT_EQ(fuzzy("a", ""), std::nullopt);
}

TEST(Fuzzy, PreparedQueries) {
    FuzzyQuery q = prepareFuzzyQuery("Fo B_9./-");
    EXPECT_TRUE(q.ascii);
    EXPECT_EQ(q.lower, "fob_9./-");
    const uint64_t want = (1u << ('f' - 'a')) | (1u << ('o' - 'a')) | (1u << ('b' - 'a')) |
                          uint64_t{1} << 38 | uint64_t{1} << (26 + 9) | uint64_t{1} << 36 |
                          uint64_t{1} << 39 | uint64_t{1} << 37;
    EXPECT_EQ(q.mask, want);

    FuzzyQuery wide = prepareFuzzyQuery("Größe");
    EXPECT_FALSE(wide.ascii);
    EXPECT_EQ(wide.query, "Größe");
    EXPECT_EQ(wide.lower, "");
    EXPECT_EQ(wide.mask, 0u);
}

TEST(Fuzzy, AsciiMaskInfo) {
    MaskInfo plain = asciiMaskInfo("Ab-Z");
    EXPECT_TRUE(plain.ascii);
    EXPECT_EQ(plain.mask, 1u | 2u | uint64_t{1} << 37 | uint64_t{1} << 25);
    MaskInfo wide = asciiMaskInfo("aé!");
    EXPECT_FALSE(wide.ascii);
    EXPECT_EQ(wide.mask, 1u);
    // A text matches an ASCII query only when its mask covers the query's.
    for (std::string text : {"src/view.go", "ab_x", "FooBar.go"}) {
        for (std::string query : {"sv", "ab", "fb", "v.g", "zz"}) {
            const bool covers = (asciiMaskInfo(text).mask & prepareFuzzyQuery(query).mask) ==
                                prepareFuzzyQuery(query).mask;
            if (!covers) {
                EXPECT_EQ(fuzzy(query, text), std::nullopt) << query << " " << text;
            }
        }
    }
}

TEST(Fuzzy, NonAsciiTextsAreScoredByRunes) {
    // One non-ASCII byte anywhere, even at the end, counts runes for the length.
    EXPECT_EQ(fuzzy("ab", "ab"), 898);
    EXPECT_EQ(fuzzy("ab", "abé"), 897);  // 4 bytes, 3 runes
    EXPECT_EQ(fuzzy("ab", std::string("ab") + std::string(30, 'x') + "é"), 900 - 33);
    // The rune scorer lowers by Unicode and finds word starts by Lu.
    EXPECT_EQ(fuzzy("éa", "xÉa"), 900 - 3);     // É starts a word after x: 4, then 5
    EXPECT_EQ(fuzzy("ÉA", "xéa"), 600 - 3);     // lowered query; é after x is no start
    EXPECT_EQ(fuzzy("d", "groÜDer"), 100 - 7);  // D after Ü (also Lu) starts nothing
    EXPECT_EQ(fuzzy("ü", "grossÜ"), 400 - 6);
    EXPECT_EQ(fuzzy("ab", "aé_b"), 800 - 4);  // after "_" starts a word
    EXPECT_EQ(fuzzy("ba", "abé"), std::nullopt);
    // Invalid UTF-8 bytes are U+FFFD runes of one byte each.
    EXPECT_EQ(fuzzy("ab",
                    "a\xff\xfe"
                    "b"),
              500 - 4);
    EXPECT_EQ(fuzzy("\xef\xbf\xbd", "a\xff"), 100 - 2);
}

TEST(Fuzzy, RuneScorerMatchesTheByteScorerOnAscii) {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"ab", "a_b"},   {"fb", "FooBar.go"}, {"view", "src/view.go"},
        {"a", "banana"}, {"st", "SomeThing"}, {"abc", "a-b-c"},
        {"ba", "ab"},    {"x", "a\\x"}};
    for (const auto& [q, t] : pairs)
        EXPECT_EQ(fuzzyRunes(q, t), fuzzy(q, t)) << q << " " << t;
}

TEST(Fuzzy, BoundaryRunes) {
    const std::u32string runes = U"aÄb c-Ω_x/yZ\\w";
    const std::vector<std::size_t> starts = {0, 1, 4, 6, 8, 10, 11, 13};
    for (std::size_t i = 0; i < runes.size(); ++i) {
        const bool want = std::find(starts.begin(), starts.end(), i) != starts.end();
        EXPECT_EQ(isBoundaryRune(runes, i), want) << i;
    }
    EXPECT_FALSE(isBoundaryRune(runes, runes.size()));
    EXPECT_FALSE(isBoundaryRune({}, 0));
}

TEST(Fuzzy, TheCellCapScoresGreedily) {
    // Under the cap the best placement wins: "ab" together at the end (1 + 5).
    const std::string small = "a" + std::string(100, 'x') + "ab";
    EXPECT_EQ(fuzzy("ab", small), 600 - 103);
    // Over it (2 × 40,003 cells) the first fit scores: "a" at 0 earns 4, the
    // "b" that does not follow it earns 1.
    const std::string big = "a" + std::string(40'000, 'x') + "ab";
    EXPECT_EQ(fuzzy("ab", big), 500 - 40'003);
    EXPECT_EQ(fuzzyGreedyBytes("ab", big), 500 - 40'003);
    // The same in runes.
    const std::string wide = "é" + big;
    EXPECT_EQ(fuzzy("ab", wide), 100 + 100 - 40'004);  // "a" at 1 is no word start
    // A 64 KiB line with a short query.
    const std::string line = std::string(65'536, 'q') + "z";
    EXPECT_EQ(fuzzy("qz", line), 500 - 65'537);  // the best placement would earn 6
}

TEST(Fuzzy, GreedyScorers) {
    EXPECT_EQ(fuzzyGreedyBytes("ab", "ab"), 898);
    EXPECT_EQ(fuzzyGreedyBytes("fb", "FooBar"), 800 - 6);
    EXPECT_EQ(fuzzyGreedyBytes("ab", "xab"), 600 - 3);
    const std::u32string q = U"éb", text = U"ÉB", lowered = U"éb";
    EXPECT_EQ(fuzzyGreedyRunes(q, text, lowered), 900 - 2);
}

// The best points over every placement of the query's characters in the
// text, tried one by one (ASCII, lowered query).
std::optional<int> bestPlacement(const std::string& lower, const std::string& text) {
    auto starts = [&](std::size_t i) {
        if (i == 0) return true;
        const char b = text[i - 1];
        const bool upper = text[i] >= 'A' && text[i] <= 'Z';
        const bool upperBefore = b >= 'A' && b <= 'Z';
        return std::string_view(" -./\\_").find(b) != std::string_view::npos ||
               (upper && !upperBefore);
    };
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    std::optional<int> best;
    std::vector<std::size_t> at(lower.size());
    // Odometer over increasing position tuples; the query is at most four long.
    auto walk = [&](auto& self, std::size_t m, std::size_t from, int points) -> void {
        if (m == lower.size()) {
            best = std::max(best.value_or(points), points);
            return;
        }
        for (std::size_t p = from; p < text.size(); ++p) {
            if (low(text[p]) != lower[m]) continue;
            const int earn = m > 0 && p == at[m - 1] + 1 ? 5 : (starts(p) ? 4 : 1);
            at[m] = p;
            self(self, m + 1, p + 1, points + earn);
        }
    };
    walk(walk, 0, 0, 0);
    return best;
}

TEST(FuzzyRandom, TheProgrammeFindsTheBestPlacement) {
    for (uint64_t seed : testing::seeds(1, 400)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        const std::string text = rng.text(rng.between(0, 12), "aAbB_/ .-");
        const std::string query = rng.text(rng.between(1, 4), "abAB");
        std::string lower;
        for (char c : query)
            lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const std::optional<int> points = bestPlacement(lower, text);
        const Score want =
            points ? Score(int64_t(*points) * 100 - int64_t(text.size())) : std::nullopt;
        EXPECT_EQ(fuzzy(query, text), want) << query << " in " << text;
        EXPECT_EQ(fuzzyRunes(query, text), want) << query << " in " << text;
    }
}

}  // namespace
}  // namespace tolva::app::fuzzy
