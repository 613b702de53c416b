#include "platform/regex/regex.h"

#include <gtest/gtest.h>

namespace tolva::platform::regex {
namespace {

TEST(Regex, CompileAndSearch) {
    auto re = Regex::compile(R"(^\s*(fi|done)\b)");
    ASSERT_TRUE(re.has_value());
    EXPECT_EQ(re->pattern(), R"(^\s*(fi|done)\b)");
    EXPECT_TRUE(re->search("  done"));
    EXPECT_TRUE(re->search("fi # x"));
    EXPECT_FALSE(re->search("done_"));
    EXPECT_FALSE(re->search("x fi"));
    // Matches anywhere, over UTF-8.
    auto word = Regex::compile(R"(é+\w)");
    ASSERT_TRUE(word.has_value());
    EXPECT_TRUE(word->search("aééb"));
    EXPECT_FALSE(word->search("e"));
}

TEST(Regex, InvalidPatternsFail) {
    for (const char* p : {"(", "[a", "a**", "(?<x"}) {
        auto re = Regex::compile(p);
        ASSERT_FALSE(re.has_value()) << p;
        EXPECT_NE(re.error().message.find("invalid regular expression"), std::string::npos);
    }
    // Back-references are not RE2 syntax.
    EXPECT_FALSE(Regex::compile(R"((a)\1)").has_value());
}

}  // namespace
}  // namespace tolva::platform::regex
