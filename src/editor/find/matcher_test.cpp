/*
 * Checks which strategy a matcher picks for a query and which ranges it reports. The match table
 * goes through scanAll, which compiles a query, prepares the text as the chosen strategy needs and
 * gathers the matches as half-open pairs. The later tests call scan directly for what the table
 * doesn't cover: a piece that starts partway into a document, selections as limits, capture
 * groups, stopping early and long runs of empty matches.
 */
#include "editor/find/matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolva::editor {
namespace {

using Ranges = std::vector<std::pair<int64_t, int64_t>>;

// Takes the text by value because a lowered matcher needs it changed in place. Lowering ASCII
// letters keeps every byte position, so the ranges also hold for the text as the caller wrote it.
Ranges scanAll(std::string_view query, std::string text, bool caseSens, bool regex,
               Matcher::Filter f = {}) {
    auto m = Matcher::make(query, caseSens, regex);
    EXPECT_TRUE(m.has_value()) << query;
    // An ASSERT can't be used in a function that returns a value, so the failure is recorded above
    // and this return keeps the empty result from being dereferenced.
    if (!m) return {};
    if (m->how() == Matcher::Kind::lowered) lowerASCII(text);
    Ranges out;
    m->scan(text, 0, f, [&](int64_t s, int64_t e, std::span<const int64_t>) {
        out.push_back({s, e});
        return true;
    });
    return out;
}

TEST(Matcher, KindFollowsOptionsAndQuery) {
    struct Case {
        const char* query;
        bool caseSens, regex;
        Matcher::Kind want;
    };
    // The regex option decides first, whatever the case option. Of the literal queries, a
    // case-sensitive one is plain with any letters; without case, "A.b" is all ASCII and gets
    // lowered, while "Ä.b" is not and becomes literal.
    const Case cases[] = {
        {"a.b", true, true, Matcher::Kind::pattern},
        {"a.b", false, true, Matcher::Kind::pattern},
        {"a.b", true, false, Matcher::Kind::plain},
        {"A.b", false, false, Matcher::Kind::lowered},
        {"Ä.b", false, false, Matcher::Kind::literal},
        {"Ä.b", true, false, Matcher::Kind::plain},
    };
    for (const Case& c : cases) {
        auto m = Matcher::make(c.query, c.caseSens, c.regex);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->how(), c.want) << c.query;
    }
}

TEST(Matcher, MatchTable) {
    struct Case {
        const char* query;
        const char* text;
        bool caseSens, regex, wholeWord;
        const char* extra;
        Ranges want;
    };
    // Ranges count UTF-8 bytes, not characters. In "xäb ÄB" the two-byte ä fills 1 and 2, so the
    // first match is {1, 4} and the second, after the space at 4, is {5, 8}.
    const Case cases[] = {
        // Plain matches never overlap.
        {"a", "aaa", true, false, false, "", {{0, 1}, {1, 2}, {2, 3}}},
        {"aa", "aaaa", true, false, false, "", {{0, 2}, {2, 4}}},
        {"aa", "aaa", true, false, false, "", {{0, 2}}},
        // Case: ASCII through the lowered text, other letters through the engine.
        {"Ab", "aB ab AB", false, false, false, "", {{0, 2}, {3, 5}, {6, 8}}},
        {"Ab", "aB ab Ab", true, false, false, "", {{6, 8}}},
        {"ÄB", "xäb ÄB", false, false, false, "", {{1, 4}, {5, 8}}},
        {"ÄB", "xäb ÄB", true, false, false, "", {{5, 8}}},
        // A non-ASCII query is a literal: its metacharacters mean nothing.
        {"é.", "éx é.", false, false, false, "", {{4, 7}}},
        // Whole words.
        {"foo", "foo bar (foo) foobar xfoo foo_", true, false, true, "", {{0, 3}, {9, 12}}},
        {"foo", "foo-bar", true, false, true, "", {{0, 3}}},
        {"foo", "foo-bar", true, false, true, "-", {}},
        {"foo", "FOO-bar", false, false, true, "", {{0, 3}}},
        // Regular expressions: anchors at every line, empty matches skipped.
        {"^\\w+", "ab cd\nef gh\n  ij", true, true, false, "", {{0, 2}, {6, 8}}},
        {"\\w+$", "ab cd\nef", true, true, false, "", {{3, 5}, {6, 8}}},
        {"x*", "abc", true, true, false, "", {}},
        {"b*", "abbcb", true, true, false, "", {{1, 3}, {4, 5}}},
        {"^$", "a\n\nb", true, true, false, "", {}},
        {"A+", "aAb", false, true, false, "", {{0, 2}}},
        {"A+", "aAb", true, true, false, "", {{1, 2}}},
        {"b\\nc", "ab\ncd", true, true, false, "", {{1, 4}}},
    };
    for (const Case& c : cases) {
        // The extra characters count as parts of words: with "-" among them, the foo in "foo-bar"
        // no longer ends at a word boundary and is not reported.
        Matcher::Filter f{c.wholeWord, c.extra, nullptr};
        EXPECT_EQ(scanAll(c.query, c.text, c.caseSens, c.regex, f), c.want)
            << c.query << " in " << c.text;
    }
}

TEST(Matcher, InvalidPatternFailsButLiteralsAlwaysCompile) {
    for (const char* bad : {"(", "[a", "a{2,1}", "(?P<x"}) {
        auto m = Matcher::make(bad, true, true);
        EXPECT_FALSE(m.has_value()) << bad;
    }
    // With regex off these compile in both case modes. "[é" and "\\é" are not ASCII, so without
    // case they take the literal kind, where the metacharacters must be neutralised first.
    for (const char* odd : {"(", "[é", "\\é", "$1*"}) {
        EXPECT_TRUE(Matcher::make(odd, false, false).has_value()) << odd;
        EXPECT_TRUE(Matcher::make(odd, true, false).has_value()) << odd;
    }
}

TEST(Matcher, ScopeAndPiecePosition) {
    // The piece starts at offset 100 of the document; the scope is in
    // document offsets and a match must lie wholly inside one selection.
    const std::vector<Sel> scope = {{100, 104, -1, 1}, {110, 106, -1, 2}};
    // The second selection runs backwards and covers 106 to 110. Of the five places where "ab"
    // occurs, 105 to 107 straddles its start and 110 to 112 lies past its end, so both are left
    // out.
    Matcher::Filter f{false, "", &scope};
    auto m = Matcher::make("ab", true, false);
    ASSERT_TRUE(m.has_value());
    Ranges out;
    m->scan("abab_ab_abab", 100, f, [&](int64_t s, int64_t e, std::span<const int64_t>) {
        out.push_back({s, e});
        return true;
    });
    EXPECT_EQ(out, (Ranges{{100, 102}, {102, 104}, {108, 110}}));
}

TEST(Matcher, GroupsMoveWithThePieceAndStopEndsTheScan) {
    auto m = Matcher::make("(a)|(b)", true, true);
    ASSERT_TRUE(m.has_value());
    std::vector<std::vector<int64_t>> groups;
    const bool done = m->scan("ab", 10, {}, [&](int64_t, int64_t, std::span<const int64_t> g) {
        groups.emplace_back(g.begin(), g.end());
        return true;
    });
    EXPECT_TRUE(done);
    // The first pair is the whole match, then comes one pair for each group. All are moved by the
    // piece's offset of 10, except the -1 pair of a group that took no part, which stays -1.
    EXPECT_EQ(groups, (std::vector<std::vector<int64_t>>{{10, 11, 10, 11, -1, -1},
                                                         {11, 12, -1, -1, 11, 12}}));
    int calls = 0;
    // The callback returns false at its second call, so scan returns false and the two remaining
    // matches of "abab" are never delivered.
    EXPECT_FALSE(m->scan("abab", 0, {},
                         [&](int64_t, int64_t, std::span<const int64_t>) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST(Matcher, EmptyMatchesDoNotUseUpTheEngineCap) {
    // More empty matches than the cap, then real ones: they are still found.
    std::string text(Matcher::kEngineCap + 20, 'a');
    text += "bb a b";
    auto m = Matcher::make("b*", true, true);
    ASSERT_TRUE(m.has_value());
    Ranges out;
    m->scan(text, 0, {}, [&](int64_t s, int64_t e, std::span<const int64_t>) {
        out.push_back({s, e});
        return true;
    });
    // The run of a's ends here. "bb" takes the next two bytes, and the last b comes after " a ",
    // five bytes from the start of the tail.
    const auto at = static_cast<int64_t>(Matcher::kEngineCap + 20);
    EXPECT_EQ(out, (Ranges{{at, at + 2}, {at + 5, at + 6}}));
}

}  // namespace
}  // namespace tolva::editor
