#include "editor/find/expand.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolva::editor {
namespace {

TEST(ExpandTemplate, GroupsNamesAndDollars) {
    // "key=value" matched by (?P<k>\w+)=(\w+)?(x)? : group 3 took no part.
    const std::string_view text = "key=value";
    const std::vector<int64_t> groups = {0, 9, 0, 3, 4, 9, -1, -1};
    auto named = [](std::string_view name) { return name == "k" ? 1 : -1; };
    struct Case {
        const char* tmpl;
        const char* want;
    };
    const Case cases[] = {
        {"$2=$1", "value=key"},
        {"${2}=${1}", "value=key"},
        {"$0!", "key=value!"},
        {"$1x", ""},        // the group named "1x" does not exist
        {"${1}x", "keyx"},  // braces end the name
        {"$$1", "$1"},      // "$$" is one dollar
        {"$$$1", "$key"},
        {"$k-$kk", "key-"},  // the longest name is taken
        {"${k}", "key"},
        {"[$3]", "[]"},  // took no part
        {"$9", ""},      // no such group
        {"$99999999999", ""},
        {"a$", "a$"},        // nothing after the dollar
        {"$-$ $", "$-$ $"},  // no name
        {"${", "${"},        // unterminated braces stay literal
        {"${}", "${}"},
        {"${a-b}", "${a-b}"},
        {"plain", "plain"},
        {"$01", "key"},  // digits are a number
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandTemplate(c.tmpl, text, groups, named), c.want) << c.tmpl;
}

TEST(ExpandTemplate, OffsetsOutsideTheTextInsertNothing) {
    const std::vector<int64_t> groups = {0, 3, 2, 50, 5, 1};
    auto none = [](std::string_view) { return -1; };
    EXPECT_EQ(expandTemplate("<$1|$2|$0>", "abc", groups, none), "<||abc>");
}

}  // namespace
}  // namespace tolva::editor
