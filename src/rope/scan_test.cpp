#include "rope/scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "rope/summary.h"

namespace tolva::rope::detail {
namespace {

std::string repeated(std::string_view piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

// Well-formed runes of every length in random order.
std::string mixed(size_t bytes) {
    const char* runes[] = {"a", "\n", "\xc3\xa9", "\xe4\xb8\x96", "\xf0\x9f\x98\x80"};
    std::mt19937 rng(3);
    std::string s;
    while (s.size() < bytes)
        s += runes[rng() % std::size(runes)];
    return s;
}

TEST(Scan, UnitsOfWellFormedTextMatchItsSummary) {
    // Runs of four-byte runes fill the same lanes block after block, up to
    // the most a lane can add before its counter would overflow and past it.
    const std::string cases[] = {
        "",
        "abc",
        repeated("\xf0\x9f\x98\x80", 1200),
        "x" + repeated("\xf0\x9f\x98\x80", 1200),
        repeated("\xc3\xa9", 2100),
        mixed(5000),
        mixed(17),
    };
    for (const std::string& s : cases) {
        SCOPED_TRACE(s.size());
        Summary want = Summarize(s);
        EXPECT_EQ(wellFormedUnits(s), want.Units);
        EXPECT_EQ(wellFormedCounts(s).units, want.Units);
        EXPECT_EQ(wellFormedCounts(s).runes, want.Runes);
    }
}

}  // namespace
}  // namespace tolva::rope::detail
