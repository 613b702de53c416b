// Scoring a text whose window fits the fixed buffers allocates nothing, nor
// does a pruning ranker beyond its kept hits and its result: every heap
// allocation of the test's thread is counted (base/alloc_testing.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/fuzzy/fuzzy.h"
#include "app/services/fuzzy/rank.h"
#include "base/alloc_testing.h"

namespace tolva::app::fuzzy {
namespace {

TEST(ScoreAllocations, FixedBuffersServeShortInputs) {
    const std::string ascii = "src/components/user/profile/" + std::string(200, 'x') + "View.tsx";
    const std::string wide = "données/größe/" + std::string(200, 'y') + "Überblick.md";
    ASSERT_LE(ascii.size(), 256u);
    ASSERT_LE(wide.size(), 256u);
    const FuzzyQuery q = prepareFuzzyQuery("compuserprofview");
    const FuzzyQuery w = prepareFuzzyQuery("größeüb");
    Score a, b, c, d, e;
    EXPECT_EQ(tolva::testing::allocationsIn([&] {
                  a = q.match(ascii);
                  b = w.match(wide);
                  c = q.match(wide);
                  d = fuzzy("CompView", ascii);
                  e = fuzzy("ü", wide);
              }),
              0);
    EXPECT_TRUE(a && b && e && d);
    EXPECT_FALSE(c);
}

TEST(ScoreAllocations, RankingAllocatesItsHitsAndItsResult) {
    std::vector<std::string> list;
    for (int i = 0; i < 1000; ++i)
        list.push_back("dir" + std::to_string(i) + "/file.go");
    const FuzzyQuery q = prepareFuzzyQuery("dfg");
    std::optional<std::vector<std::string>> top;
    const long n = tolva::testing::allocationsIn(
        [&] { top = rankTop(list, 10, [&](const std::string& s) { return q.match(s); }); });
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->size(), 10u);
    EXPECT_LE(n, 2 + 10);  // the hits, the result, and the copies of long strings
}

}  // namespace
}  // namespace tolva::app::fuzzy
