/*
 * Checks the placeholder list of a message pattern and the language-tag helpers, mostly through
 * tables of input and expected result. The pattern tests reach the compiler only through
 * placeholders, so they cover which syntax is accepted and how uses combine, not rendered text.
 * The tag tests expect an empty result for bad input, not an error.
 */
#include "platform/msgfmt/message.h"

#include <gtest/gtest.h>

#include "platform/msgfmt/tags.h"

namespace tolva::platform::msgfmt {
namespace {

TEST(PlaceholdersTest, InOrderOfFirstAppearanceWithTheirUses) {
    struct Case {
        std::string_view pattern;
        std::vector<std::pair<std::string, unsigned>> want;
    };
    // The last pattern expects files as plural and plain, 4 | 1 = 5, ahead of name, which first
    // appears inside its cases.
    const Case cases[] = {
        {"Plain text", {}},
        {"Close {name}", {{"name", kSimple}}},
        {"{key} from “{name}”", {{"key", kSimple}, {"name", kSimple}}},
        {"Line {line, number, ::group-off}, Column {column, number, ::group-off}",
         {{"line", kNumber}, {"column", kNumber}}},
        {"Searching {count, plural, one {# file} other {# files}} for “{query}”",
         {{"count", kPlural}, {"query", kSimple}}},
        {"{files, plural, one {in {name}} other {{name} and # more}} {files}",
         {{"files", kPlural | kSimple}, {"name", kSimple}}},
    };
    for (const auto& c : cases) {
        auto got = placeholders(c.pattern);
        ASSERT_TRUE(got.has_value()) << c.pattern;
        std::vector<std::pair<std::string, unsigned>> flat;
        for (const auto& p : *got)
            flat.emplace_back(p.name, p.uses);
        EXPECT_EQ(flat, c.want) << c.pattern;
    }
}

// The refusals come from different stages: ICU's parser rejects the unclosed brace, the argument
// type rules out select, selectordinal and choice, the number check rejects date and the style
// without "::", and plural rejects the offset.
TEST(PlaceholdersTest, RefusesWhatTheSubsetLacks) {
    const std::string_view refused[] = {
        "{broken",
        "{n, select, a {x} other {y}}",
        "{n, selectordinal, one {#st} other {#th}}",
        "{n, choice, 0#none|1#one}",
        "{n, date, short}",
        "{n, number, integer}",
        "{n, plural, offset:1 one {#} other {#}}",
    };
    for (auto p : refused)
        EXPECT_FALSE(placeholders(p).has_value()) << p;
}

TEST(TagsTest, CanonicalForms) {
    struct Case {
        std::string_view tag;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"en", "en"},
        {"EN", "en"},
        {"zh-hans-cn", "zh-Hans-CN"},
        {"zh-Hans", "zh-Hans"},
        {"en_US", std::nullopt},
        {"", std::nullopt},
        {"x-private", std::nullopt},
        {"not a tag", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canonicalTag(c.tag), c.want) << c.tag;
}

TEST(TagsTest, TagAndParents) {
    using V = std::vector<std::string>;
    EXPECT_EQ(detail::tagAndParents("zh-Hans-CN-u-nu-latn"), (V{"zh-Hans-CN", "zh-Hans", "zh"}));
    EXPECT_EQ(detail::tagAndParents("en"), (V{"en"}));
    EXPECT_EQ(detail::tagAndParents(""), V{});
    EXPECT_EQ(detail::tagAndParents("x-private"), V{});
}

TEST(TagsTest, BestMatch) {
    const std::vector<std::string> supported = {"en", "zh-Hans"};
    // Likely-subtag data gives zh-CN the Hans script, so it matches zh-Hans; fr is too distant
    // from either language to match.
    EXPECT_EQ(bestMatch("zh-CN", supported), "zh-Hans");
    EXPECT_EQ(bestMatch("en-AU", supported), "en");
    EXPECT_EQ(bestMatch("fr", supported), std::nullopt);
    EXPECT_EQ(bestMatch("", supported), std::nullopt);
}

}  // namespace
}  // namespace tolva::platform::msgfmt
