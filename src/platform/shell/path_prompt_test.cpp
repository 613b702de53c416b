/*
 * Runs a table of typed answers against one fixed folder and home.
 */
#include "platform/shell/path_prompt.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tolva::platform::shell {
namespace {

TEST(PromptedPath, RelativeHomeAndAbsoluteAnswers) {
    struct Case {
        std::string_view answer, want;
    };
    // The second case climbs out of the folder: "/work/project/../other/a b.txt" becomes
    // "/work/other/a b.txt". The empty answer must stay empty rather than turn into the folder.
    const Case cases[] = {
        {"notes.txt", "/work/project/notes.txt"},
        {"../other/a b.txt", "/work/other/a b.txt"},
        {"/etc//hosts", "/etc/hosts"},
        {"~/todo.md", "/home/me/todo.md"},
        {"~", "/home/me"},
        {"~user/x", "/work/project/~user/x"},  // only the user's own home
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(promptedPath(c.answer, "/work/project", "/home/me"), c.want) << c.answer;
}

}  // namespace
}  // namespace tolva::platform::shell
