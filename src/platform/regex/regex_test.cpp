/*
 * Checks the Regex wrapper against real RE2 patterns: compiling and its failures, searching,
 * walking matches and quoting. The walking tests go through allMatches, which gathers the offsets
 * eachMatch reports so that they compare with plain lists. Offsets are bytes, so "é" counts as
 * two.
 */
#include "platform/regex/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolva::platform::regex {
namespace {

TEST(Regex, CompileAndSearch) {
    auto re = Regex::compile(R"(^\s*(fi|done)\b)");
    ASSERT_TRUE(re.has_value());
    EXPECT_EQ(re->pattern(), R"(^\s*(fi|done)\b)");
    EXPECT_TRUE(re->search("  done"));
    EXPECT_TRUE(re->search("fi # x"));
    // The underscore is a word character, so \b finds no boundary after "done".
    EXPECT_FALSE(re->search("done_"));
    EXPECT_FALSE(re->search("x fi"));
    // Matches anywhere, over UTF-8.
    auto word = Regex::compile(R"(é+\w)");
    ASSERT_TRUE(word.has_value());
    // The + repeats the whole two-byte rune, not its last byte, and \w then takes the "b".
    EXPECT_TRUE(word->search("aééb"));
    EXPECT_FALSE(word->search("e"));
}

TEST(Regex, InvalidPatternsFail) {
    // In order: an open group, an open class, a doubled repetition and an unfinished group name.
    for (const char* p : {"(", "[a", "a**", "(?<x"}) {
        auto re = Regex::compile(p);
        ASSERT_FALSE(re.has_value()) << p;
        EXPECT_NE(re.error().message.find("invalid regular expression"), std::string::npos);
    }
    // Back-references are not RE2 syntax.
    EXPECT_FALSE(Regex::compile(R"((a)\1)").has_value());
}

// Collects every match from byte `from` on, each as start and end pairs: the whole match first,
// then the groups if asked for.
std::vector<std::vector<int64_t>> allMatches(const Regex& re, std::string_view text,
                                             int64_t from = 0, bool groups = true) {
    std::vector<std::vector<int64_t>> out;
    re.eachMatch(text, from, groups, [&](std::span<const int64_t> m) {
        // Copied because the span points into a buffer that eachMatch overwrites for the next
        // match.
        out.emplace_back(m.begin(), m.end());
        return true;
    });
    return out;
}

TEST(Regex, EachMatchIsSuccessiveAndNonOverlapping) {
    using M = std::vector<std::vector<int64_t>>;
    struct Case {
        const char* pattern;
        const char* text;
        M want;
    };
    const Case cases[] = {
        {"aa", "aaaaa", {{0, 2}, {2, 4}}},
        // An empty match right after a match is left out; others are kept.
        {"x*", "axxb", {{0, 0}, {1, 3}, {4, 4}}},
        {"", "ab", {{0, 0}, {1, 1}, {2, 2}}},
        // Empty matches step over whole runes.
        {"", "é", {{0, 0}, {2, 2}}},
        {"(?m)^\\w+", "ab cd\nef", {{0, 2}, {6, 8}}},
        // Leftmost-first, not leftmost-longest.
        {"a|ab", "ab", {{0, 1}}},
    };
    for (const Case& c : cases) {
        auto re = Regex::compile(c.pattern);
        ASSERT_TRUE(re.has_value()) << c.pattern;
        EXPECT_EQ(allMatches(*re, c.text), c.want) << c.pattern << " on " << c.text;
    }
}

TEST(Regex, GroupsAndContext) {
    // The second group is optional, so "b=" matches without it.
    auto re = Regex::compile(R"((?P<key>\w+)=(\d+)?)");
    ASSERT_TRUE(re.has_value());
    EXPECT_EQ(re->groups(), 2);
    EXPECT_EQ(re->groupNamed("key"), 1);
    EXPECT_EQ(re->groupNamed("nope"), -1);
    // A group that took no part is -1; without groups only the match is given.
    EXPECT_EQ(allMatches(*re, "a=1 b="),
              (std::vector<std::vector<int64_t>>{{0, 3, 0, 1, 2, 3}, {4, 6, 4, 5, -1, -1}}));
    EXPECT_EQ(allMatches(*re, "a=1", 0, false), (std::vector<std::vector<int64_t>>{{0, 3}}));
    // Bytes before `from` are context: "^" does not match in mid-line.
    auto start = Regex::compile("(?m)^b");
    ASSERT_TRUE(start.has_value());
    // The "b" at byte 1 follows an "a", not a line break; in the next check it follows "\n" and
    // matches.
    EXPECT_TRUE(allMatches(*start, "ab", 1).empty());
    EXPECT_EQ(allMatches(*start, "a\nb", 2).size(), 1u);
    // The visitor stops the walk.
    int seen = 0;
    // Returns true for the first match and false for the second, so "c=3" is never visited.
    re->eachMatch("a=1 b=2 c=3", 0, false, [&](std::span<const int64_t>) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

TEST(Regex, QuoteMatchesTheLiteral) {
    for (std::string_view lit : {"a.b", "(x)*", "$1\\", "é+?", "[]{}|^"}) {
        auto re = Regex::compile(Regex::quote(lit));
        ASSERT_TRUE(re.has_value()) << lit;
        // The padding shows that the match covers the literal and nothing more: "é+?" is 4 bytes
        // long, so 2 to 6 is expected.
        std::string text = "zz" + std::string(lit) + "zz";
        EXPECT_EQ(allMatches(*re, text, 0, false),
                  (std::vector<std::vector<int64_t>>{{2, 2 + static_cast<int64_t>(lit.size())}}))
            << lit;
    }
}

}  // namespace
}  // namespace tolva::platform::regex
