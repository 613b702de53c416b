#include "diff/lines.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "base/random_testing.h"
#include "diff/testing.h"

namespace tolva::diff {
namespace {

using testing::applyHunks;
using testing::checkHunkList;

std::vector<Hunk> diffOf(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return Lines(std::span<const std::string>(a), std::span<const std::string>(b));
}

TEST(Lines, EdgeCases) {
    struct Case {
        std::vector<std::string> a, b;
        std::vector<Hunk> want;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{"a", "b"}, {"a", "b"}, {}},
        {{}, {"a", "b"}, {{0, 0, 0, 2}}},
        {{"a", "b", "c"}, {}, {{0, 3, 0, 0}}},
        {{"a", "b", "c"}, {"a", "x", "c"}, {{1, 2, 1, 2}}},
        {{"a", "b", "c"}, {"a", "c"}, {{1, 2, 1, 1}}},
        {{"a", "c"}, {"a", "b", "c"}, {{1, 1, 1, 2}}},
        {{"a", "b", "c", "d"}, {"x", "b", "c", "y"}, {{0, 1, 0, 1}, {3, 4, 3, 4}}},
        // Lines are exact bytes: a trailing break or space makes a line differ.
        {{"a\n", "b"}, {"a", "b"}, {{0, 1, 0, 1}}},
        {{"a", "b "}, {"a", "b"}, {{1, 2, 1, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(diffOf(c.a, c.b), c.want);
}

TEST(Intern, NumbersInOrderOfFirstAppearance) {
    const std::vector<std::string_view> a{"x", "y", "x"}, b{"z", "y", "w"};
    const Interned ids = Intern(a, b);
    EXPECT_EQ(ids.a, (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(ids.b, (std::vector<uint32_t>{2, 1, 3}));
}

TEST(Ints, ArbitraryIdsDiffLikeTheirEquality) {
    const std::vector<uint32_t> a{7, 4000000000u, 9}, b{7, 5, 9};
    EXPECT_EQ(Ints(a, b), (std::vector<Hunk>{{1, 2, 1, 2}}));
    EXPECT_TRUE(Ints(a, a).empty());
}

// Random texts over small alphabets, so that lines repeat and anchors are
// ambiguous; every result must be a valid, ordered edit script.
TEST(Lines, RandomInputsGiveValidHunks) {
    for (uint64_t seed : tolva::testing::seeds(12345, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(seed);
        for (int round = 0; round < 600; ++round) {
            const int alphabet = 1 + static_cast<int>(rng() % 6);
            const size_t lenA = rng() % 40, lenB = rng() % 40;
            auto text = [&](size_t n) {
                std::vector<std::string> out;
                for (size_t i = 0; i < n; ++i) {
                    const int letter = static_cast<int>(rng() % alphabet);
                    out.push_back(std::string(letter % 3, ' ') + static_cast<char>('a' + letter));
                }
                return out;
            };
            std::vector<std::string> a = text(lenA), b = text(lenB);
            if (round % 2 == 1) {
                // A near copy: the common case of an edited file.
                b = a;
                for (int k = 0, edits = 1 + static_cast<int>(rng() % 4); k < edits; ++k) {
                    const size_t at = b.empty() ? 0 : rng() % (b.size() + 1);
                    if (rng() % 2 && at < b.size()) {
                        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
                    } else {
                        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at),
                                 text(1 + rng() % 3)[0]);
                    }
                }
            }
            const std::vector<Hunk> hunks = diffOf(a, b);
            SCOPED_TRACE(::testing::Message() << "round " << round);
            checkHunkList(hunks, a.size(), b.size());
            EXPECT_EQ(applyHunks(a, b, hunks), b);
            if (a == b) {
                EXPECT_TRUE(hunks.empty());
            }
        }
    }
}

// Many repeats of few lines defeat the anchor search, so the Myers fallback
// (with its cost limit on large inputs) produces the script, which is then
// compacted like any other.
TEST(Lines, FallbackOnManyRepeatsGivesValidCompactedHunks) {
    for (uint64_t seed : tolva::testing::seeds(777, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(seed);
        for (int round = 0; round < 12; ++round) {
            const size_t n = round < 8 ? 300 : 3000;
            std::vector<std::string> a, b;
            for (size_t i = 0; i < n; ++i)
                a.push_back(rng() % 2 ? "x" : "y");
            b = a;
            // The last rounds differ everywhere, past the cost limit of the search.
            if (round >= 10) {
                for (std::string& line : b)
                    line = rng() % 2 ? "x" : "y";
            }
            for (int k = 0; k < 40; ++k) {
                const size_t at = rng() % b.size();
                if (rng() % 2) {
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
                } else {
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), rng() % 3 ? "x" : "z");
                }
            }
            const std::vector<Hunk> hunks = diffOf(a, b);
            checkHunkList(hunks, a.size(), b.size());
            EXPECT_EQ(applyHunks(a, b, hunks), b);
        }
    }
}

TEST(Lines, LineRepeated65TimesIsDiffedByFallback) {
    // Only "x" is common and it occurs 65 times in the old side.
    std::vector<std::string> a(65, "x"), b(65, "x");
    a.insert(a.begin() + 10, "old");
    b.insert(b.begin() + 40, "new");
    const std::vector<Hunk> hunks = diffOf(a, b);
    checkHunkList(hunks, a.size(), b.size());
    EXPECT_EQ(applyHunks(a, b, hunks), b);
    EXPECT_EQ(hunks.size(), 2u);
}

// Adversarial inputs for the recursion: the call depth stays bounded.
TEST(Lines, LongAlternatingInputsStayBounded) {
    std::vector<std::string> a, b;
    for (int i = 0; i < 20000; ++i) {
        a.push_back("l" + std::to_string(i));
        b.push_back(i % 2 ? "l" + std::to_string(i) : "n" + std::to_string(i));
    }
    const std::vector<Hunk> hunks = diffOf(a, b);
    EXPECT_EQ(hunks.size(), 10000u);
    EXPECT_EQ(applyHunks(a, b, hunks), b);
}

}  // namespace
}  // namespace tolva::diff

namespace tolva::diff {
namespace {

std::vector<std::string> function(const std::string& name, int bodyLines) {
    std::vector<std::string> out{name + "() {"};
    for (int i = 0; i < bodyLines; ++i)
        out.push_back("    s" + std::to_string(i) + ";");
    out.push_back("}");
    return out;
}

// Two copies of `f` against three, each followed by one more indented line.
std::pair<std::vector<std::string>, std::vector<std::string>> copies(
    const std::vector<std::string>& f) {
    std::vector<std::string> a, b;
    for (int k = 0; k < 3; ++k) {
        if (k < 2) a.insert(a.end(), f.begin(), f.end());
        b.insert(b.end(), f.begin(), f.end());
    }
    a.push_back("    tail;");
    b.push_back("    tail;");
    return {a, b};
}

TEST(Compaction, IndentHeuristicPlacesRunsAtReadableSplits) {
    struct Case {
        const char* what;
        std::vector<std::string> a, b;
        std::vector<Hunk> want;
    };
    const Case cases[] = {
        {"a function added between two takes its own trailing blank line",
         {"void a() {", "    x;", "}", "", "void c() {", "    z;", "}"},
         {"void a() {", "    x;", "}", "", "void b() {", "    y;", "}", "", "void c() {", "    z;",
          "}"},
         {{4, 4, 4, 8}}},
        {"equal scores keep the lowest position",
         {"x", "a", "y"},
         {"x", "a", "a", "y"},
         {{2, 2, 2, 3}}},
        {"a deletion slides the same way", {"x", "a", "a", "y"}, {"x", "a", "y"}, {{2, 3, 2, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(diffOf(c.a, c.b), c.want) << c.what;
}

TEST(Compaction, RunAlignsWithFunctionBoundaryWithinReach) {
    // old: f f, new: f f f; the added copy can sit at any of 45 positions.
    const auto [a, b] = copies(function("f", 20));
    EXPECT_EQ(diffOf(a, b), (std::vector<Hunk>{{22, 22, 22, 44}}));
}

TEST(Compaction, RunMovesAtMost100LinesUpFromItsLowestPlace) {
    // A 130-line copy of a function can slide across 260 positions; its lowest
    // end is 390, so it ends between 290 and 390, though with no limit the
    // function boundary at 260 would win.
    const auto [a, b] = copies(function("f", 128));
    const std::vector<Hunk> hunks = diffOf(a, b);
    ASSERT_EQ(hunks.size(), 1u);
    EXPECT_EQ(hunks[0].B1 - hunks[0].B0, 130);
    EXPECT_GE(hunks[0].B1, 290);
    EXPECT_LE(hunks[0].B1, 390);
    EXPECT_EQ(applyHunks(a, b, hunks), b);
}

TEST(Compaction, RunFollowsTheOtherSidesChange) {
    // The removed "a" could pair with either old "a"; it lines up with the
    // place where the new side changes too.
    EXPECT_EQ(diffOf({"a", "b", "a", "b", "c"}, {"a", "b", "x", "c"}),
              (std::vector<Hunk>{{2, 4, 2, 3}}));
}

}  // namespace
}  // namespace tolva::diff
