#include "rope/scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "base/random_testing.h"
#include "rope/leaf_index.h"
#include "rope/leaf_scan.h"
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

void expectScansAgree(std::string_view s) {
    Scanned want = decodeScan(s);
    Scanned got = scan(s);
    EXPECT_EQ(got.sum, want.sum);
    EXPECT_EQ(got.wellFormed, want.wellFormed);
#ifdef __SSE2__
    // Text of a block or more that decodes cleanly is never sent to the decoder.
    EXPECT_EQ(wellFormedBlocks(s).has_value(), s.size() >= 16 && want.wellFormed);
#endif
    // A leaf's marks taken in the same pass as its counts are the marks built afresh.
    if (s.size() >= kMarks * kStretch + kStretch) return;
    LeafIndex marks{}, fresh{};
    std::optional<Scanned> marked = markedBlocks(s, marks);
    EXPECT_EQ(marked.has_value(), wellFormedBlocks(s).has_value());
    if (!marked) return;
    EXPECT_EQ(marked->sum, want.sum);
    buildIndex(fresh, s, false);
    for (size_t m = 0; m < kMarks && (m + 1) * kStretch <= s.size(); ++m) {
        EXPECT_EQ(marks.lines[m], fresh.lines[m]) << "mark " << m;
        EXPECT_EQ(marks.units[m], fresh.units[m]) << "mark " << m;
    }
}

TEST(Scan, BlocksAgreeWithTheDecoderAtBlockSeams) {
    // Each piece lands on every offset around the first and second block
    // ends, and ends the text or is followed by ASCII.
    const std::string_view pieces[] = {
        "\xc3\xa9",
        "\xe4\xb8\x96",
        "\xf0\x9f\x98\x80",
        "\xf4\x8f\xbf\xbf",
        "\r\n",
        "\n",
        "\xff",
        "\x80",
        "\xc0\x80",
        "\xc1\xbf",
        "\xe0\x80\x80",
        "\xe0\xa0\x80",
        "\xed\xa0\x80",
        "\xed\x9f\xbf",
        "\xf0\x8f\xbf\xbf",
        "\xf4\x90\x80\x80",
        "\xf5\x80\x80\x80",
        "\xe4\xb8",
        "\xf0\x9f\x98",
        "\xc3\xa9\x80",
        "\xe4\xc3\xa9",
        "\xf0\x9f\xc3\xa9",
    };
    for (std::string_view piece : pieces) {
        for (size_t before : {0, 1, 2, 12, 13, 14, 15, 16, 17, 28, 29, 30, 31, 32}) {
            for (size_t after : {0, 1, 3, 17}) {
                std::string s =
                    std::string(before, 'a') + std::string(piece) + std::string(after, 'b');
                SCOPED_TRACE(::testing::Message()
                             << before << " " << after << " " << ::testing::PrintToString(s));
                expectScansAgree(s);
            }
        }
    }
}

TEST(Scan, BlocksAgreeWithTheDecoderOnUniformText) {
    const std::string cases[] = {
        std::string(4096, 'x'),
        repeated("\n", 4096),
        std::string(4096, '\xff'),
        std::string(4096, '\x80'),
        repeated("\xf0\x9f\x98\x80", 1024),
        repeated("\xf0\x9f\x98\x80", 5) + "\xf0",
        repeated("\xe4\xb8\x96", 1365),
        "\xe4\xb8\x96" + repeated("\xf0\x9f\x98\x80", 1023),
        repeated("\r\n", 2048),
    };
    for (const std::string& s : cases) {
        SCOPED_TRACE(::testing::PrintToString(s.substr(0, 8)));
        expectScansAgree(s);
    }
}

TEST(Scan, BlocksAgreeWithTheDecoderOnRandomText) {
    // Mostly ASCII with runes of every length, and now and then a byte that
    // breaks one: a stray continuation, a cut rune or a lead no rune has.
    const char* runes[] = {"\xc3\xa9", "\xe4\xb8\x96", "\xf0\x9f\x98\x80", "\xed\x9f\xbf"};
    const char broken[] = {'\x80', '\xbf', '\xc2', '\xe0', '\xed', '\xf0', '\xf4', '\xf8', '\xc0'};
    for (uint64_t seed : tolva::testing::seeds(11, 1)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng random(seed);
        auto rng = [&random] { return static_cast<uint32_t>(random.engine()()); };
        for (int round = 0; round < 400; ++round) {
            // Every fifth text is leaf-sized, past where lane counters are added up.
            size_t size = round % 5 == 0 ? 4000 + rng() % 96 : rng() % 300;
            uint32_t faultsPerMille = round % 2 == 0 ? 0 : rng() % 50;
            std::string s;
            while (s.size() < size) {
                uint32_t r = rng() % 1000;
                if (r < faultsPerMille) {
                    s += broken[rng() % std::size(broken)];
                } else if (r < 150) {
                    s += runes[rng() % std::size(runes)];
                } else {
                    s += r % 10 == 0 ? '\n' : static_cast<char>('a' + r % 26);
                }
            }
            SCOPED_TRACE(::testing::PrintToString(s));
            expectScansAgree(s);
        }
    }
}

}  // namespace
}  // namespace tolva::rope::detail
