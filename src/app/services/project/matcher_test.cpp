/*
 * Tests the matcher with fixed cases and then against a slow, simple search on random input. The
 * fixed cases state expected byte offsets for folding, whole words, expressions, stray bytes, line
 * grouping and replacement. The random test builds text and query from awkward pieces and demands
 * the same matches as `reference`, which covers the different ways the literal search finds its
 * candidates.
 */
#include "app/services/project/matcher.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/services/project/rune_folds.h"
#include "base/random_testing.h"
#include "base/utf8.h"
#include "editor/document/buffer.h"

namespace tolva::app::project {
namespace {

// Caps the result at 1000 matches, far above what the table's texts can hold. A query that fails
// to build is reported and yields no matches, so the comparison in the caller still runs.
std::vector<Match> findAll(std::string_view query, std::string_view text, bool regex, bool caseSens,
                           bool wholeWord) {
    auto m = FindMatcher::make(query, regex, caseSens, wholeWord);
    EXPECT_TRUE(m.has_value()) << query;
    if (!m) return {};
    return m->find(text, 1000);
}

TEST(RuneFolds, Orbits) {
    // The order matters as well as the content: findFold takes the lead byte of a longer form from
    // the last entry, so the Kelvin sign must follow both one-byte letters.
    EXPECT_EQ(fifRuneFolds('k'), (std::vector<std::string>{"k", "K", "\u212A"}));
    EXPECT_EQ(fifRuneFolds('K'), (std::vector<std::string>{"k", "K", "\u212A"}));
    EXPECT_EQ(fifRuneFolds('s'), (std::vector<std::string>{"s", "S", "\u017F"}));
    EXPECT_EQ(fifRuneFolds('a'), (std::vector<std::string>{"a", "A"}));
    EXPECT_EQ(fifRuneFolds('1'), (std::vector<std::string>{"1"}));
    EXPECT_EQ(fifRuneFolds(U'\u212A'), (std::vector<std::string>{"K", "k", "\u212A"}));
    EXPECT_TRUE(fifEqualFoldRune(U'\u03A3', U'\u03C2'));  // capital and final sigma
    EXPECT_FALSE(fifEqualFoldRune('[', '{'));
    // Folding pairs single runes, so the sharp s does not equal "s". The "ss" row in the case
    // table depends on the same rule.
    EXPECT_FALSE(fifEqualFoldRune(U'\u00DF', 's'));
}

struct FindCase {
    const char* query;
    const char* text;
    bool regex;
    bool caseSens;
    bool wholeWord;
    std::vector<Match> want;
};

TEST(FindMatcher, Cases) {
    const FindCase cases[] = {
        {"k", "k K \u212A", false, false, false, {{0, 1}, {2, 3}, {4, 7}}},
        {"K", "k K \u212A", false, true, false, {{2, 3}}},
        {"ok", "OK o\u212A", false, false, false, {{0, 2}, {3, 7}}},
        {"s", "S\u017F", false, false, false, {{0, 1}, {1, 3}}},
        {"ss", "\u00DF", false, false, false, {}},
        {"\u00DF", "ss \u00DF \u1E9E", false, false, false, {{3, 5}, {6, 9}}},
        {"aa", "aaaa", false, true, false, {{0, 2}, {2, 4}}},
        {"aa", "aaaa", false, false, false, {{0, 2}, {2, 4}}},
        // A rejected candidate still ends where it ends: "aa" at 1 is never tried.
        {"aa", "aaa a", false, true, true, {}},
        {"ab", "ab xab ab_ (ab) 1ab", false, true, true, {{0, 2}, {12, 14}}},
        {"AB", "ab.Ab", false, false, true, {{0, 2}, {3, 5}}},
        {"x*", "axxbx", true, true, false, {{1, 3}, {4, 5}}},
        {"^", "ab\ncd", true, true, false, {}},
        {"^a", "aa\naa", true, true, false, {{0, 1}, {3, 4}}},
        {"b\nc", "ab\ncd", true, true, false, {{1, 4}}},
        {"\\bx", "x ax x", true, true, false, {{0, 1}, {5, 6}}},
        {"X", "x", true, false, false, {{0, 1}}},
        {"a", "A\u212Aa", true, false, true, {}},
        {"\uFFFD",
         "a\xFF"
         "b\uFFFD",
         false,
         true,
         false,
         {{1, 2}, {3, 6}}},
        {"a\uFFFD",
         "A\xFE"
         "a\uFFFD",
         false,
         false,
         false,
         {{0, 2}, {2, 6}}},
        {"\xE2\x84\xAA", "k", false, false, false, {{0, 1}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findAll(c.query, c.text, c.regex, c.caseSens, c.wholeWord), c.want)
            << c.query << " in " << c.text << " regex " << c.regex << " case " << c.caseSens
            << " word " << c.wholeWord;
    }
}

TEST(FindMatcher, CountAndBadExpression) {
    auto m = FindMatcher::make("a", false, true, false);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->find("aaa", 2).size(), 2u);
    // A count of zero gives no matches rather than meaning no limit.
    EXPECT_TRUE(m->find("aaa", 0).empty());
    // A broken expression fails when the matcher is built, before there is anything to search
    // with.
    auto bad = FindMatcher::make("(a", true, true, false);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().message.find("missing )"), std::string::npos) << bad.error().message;
}

TEST(FindMatcher, LinesGroupsSpansAndCutsCrossLineMatches) {
    auto m = FindMatcher::make("b+\n?c?", true, true, false);
    ASSERT_TRUE(m);
    const auto [hits, count] = m->lines("ab\ncbb\n\nxb", 100);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0], (LineHit{0, "ab", {{1, 2}}}));
    EXPECT_EQ(hits[1], (LineHit{1, "cbb", {{1, 3}}}));
    EXPECT_EQ(hits[2], (LineHit{3, "xb", {{1, 2}}}));

    auto two = FindMatcher::make("o", false, true, false);
    // The limit counts matches, not lines. Three matches on the first line use it up, so "xo" is
    // not reported, yet the line's text is kept at its full 5000 bytes.
    const auto [same, n] = two->lines(std::string(5000, 'o') + "\nxo", 3);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].spans.size(), 3u);
    EXPECT_EQ(same[0].text.size(), 5000u);
}

TEST(FindMatcher, ReplaceExpandsTemplatesOnlyForExpressions) {
    struct Case {
        const char* query;
        bool regex;
        const char* replacement;
        const char* want;
        int64_t edits;
    };
    // The second row searches for "(a+)b" as plain text and finds nothing. The third inserts
    // "$1-$1" unexpanded. In the last, "x*" also matches emptily between letters, but just the
    // real "x" is replaced, so one edit is counted.
    const Case cases[] = {
        {"(a+)b", true, "$1-$1", "x aa-aa y a-a", 2},
        {"(a+)b", false, "$1-$1", "x aab y ab", 0},
        {"ab", false, "$1-$1", "x a$1-$1 y $1-$1", 2},
        {"(?P<n>a)b", true, "${n}$$", "x aa$ y a$", 2},
        {"x*", true, "-", "- aab y ab", 1},
    };
    for (const auto& c : cases) {
        auto m = FindMatcher::make(c.query, c.regex, true, false);
        ASSERT_TRUE(m);
        // A fresh buffer for each row, since replace changes it in place.
        auto buffer = std::make_shared<editor::Buffer>("x aab y ab");
        EXPECT_EQ(m->replace(*buffer, c.replacement), c.edits) << c.query;
        EXPECT_EQ(buffer->String(), c.want) << c.query;
    }
}

// The plain definition: at each rune start, compare the query rune by rune.
std::vector<Match> reference(std::string_view query, std::string_view text, bool caseSens,
                             bool wholeWord) {
    // Decoding turns a stray byte into U+FFFD in query and text alike, which is how the matcher is
    // meant to see it. Folding and the word test are shared with the matcher, so the comparison
    // checks the search around them, not those two functions.
    std::vector<char32_t> runes;
    for (size_t i = 0; i < query.size();) {
        const auto d = utf8::decode(query.substr(i));
        runes.push_back(d.rune);
        i += static_cast<size_t>(d.size);
    }
    std::vector<Match> out;
    const auto len = static_cast<int64_t>(text.size());
    for (int64_t p = 0; p < len;) {
        int64_t at = p;
        bool ok = true;
        for (char32_t want : runes) {
            if (at >= len) {
                ok = false;
                break;
            }
            const auto d = utf8::decode(text.substr(static_cast<size_t>(at)));
            if (!(caseSens ? d.rune == want : fifEqualFoldRune(d.rune, want))) {
                ok = false;
                break;
            }
            at += d.size;
        }
        if (ok) {
            if (!wholeWord || wholeWordAt(text, p, at)) out.push_back({p, at});
            // Resumes at the end even when the word test refused the match, the same rule as in
            // the matcher. Stepping by one rune here would report extra matches.
            p = at;
        } else {
            p += utf8::decode(text.substr(static_cast<size_t>(p))).size;
        }
    }
    return out;
}

TEST(FindMatcher, LiteralSearchEqualsReference) {
    static const char* const kPieces[] = {
        "k", "K",  "\u212A", "s",    "S",    "\u017F", "\u00DF", "a",      "A", "_",
        " ", "\n", "1",      "\xFF", "\xC5", "\u00E9", "\u00C9", "\uFFFD", "ok"};
    for (uint64_t seed : tolva::testing::seeds(1, 300)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::string text, query;
        const int64_t n = rng.between(0, 40);
        for (int64_t i = 0; i < n; i++)
            text += rng.pick(std::span<const char* const>(kPieces));
        // At least one piece, because the matcher expects a query that is not empty. The text may
        // be empty.
        const int64_t q = rng.between(1, 3);
        for (int64_t i = 0; i < q; i++) {
            std::string piece = rng.pick(std::span<const char* const>(kPieces));
            // A byte search for a raw \xFF would find that byte alone, while the reference would
            // also accept U+FFFD, and the two would disagree.
            if (piece == "\xFF" || piece == "\xC5") piece = "\uFFFD";  // queries are text
            query += piece;
        }
        const bool caseSens = rng.chance(0.5);
        const bool wholeWord = rng.chance(0.3);
        const int64_t count = rng.chance(0.2) ? rng.between(1, 3) : 1000;
        auto m = FindMatcher::make(query, false, caseSens, wholeWord);
        ASSERT_TRUE(m);
        auto want = reference(query, text, caseSens, wholeWord);
        // The reference has no limit. Cutting its list gives the right answer because matches come
        // leftmost first.
        if (static_cast<int64_t>(want.size()) > count) want.resize(static_cast<size_t>(count));
        EXPECT_EQ(m->find(text, count), want) << "query " << query << " text " << text << " case "
                                              << caseSens << " word " << wholeWord;
    }
}

}  // namespace
}  // namespace tolva::app::project
