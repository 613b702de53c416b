#include "app/services/cli/request.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/shell/test_dir.h"

namespace tolva::app::cli {
namespace {

TEST(CliRequest, OptionGrammar) {
    struct Case {
        std::vector<std::string> args;
        CliRequest want;
    };
    const Case cases[] = {
        {{}, {false, "/w", {}}},
        {{"a.txt", "b.txt"}, {false, "/w", {{"a.txt"}, {"b.txt"}}}},
        {{"-n", "a.txt"}, {true, "/w", {{"a.txt"}}}},
        {{"--new"}, {true, "/w", {}}},
        // After "--" everything is a path, options included.
        {{"-n", "--", "-n"}, {true, "/w", {{"-n"}}}},
        {{"--", "--cwd", "x"}, {false, "/w", {{"--cwd"}, {"x"}}}},
        {{"--cwd", "/p", "a.c"}, {false, "/p", {{"a.c"}}}},
        {{"--cwd=/p", "a.c"}, {false, "/p", {{"a.c"}}}},
        {{"--cwd=", "a.c"}, {false, "", {{"a.c"}}}},
        // The last folder wins, also for paths before it.
        {{"a.c", "--cwd", "/p", "--cwd=/q"}, {false, "/q", {{"a.c"}}}},
        // A trailing --cwd and unknown options are ignored.
        {{"a.c", "--cwd"}, {false, "/w", {{"a.c"}}}},
        {{"-x", "--verbose", "a.c"}, {false, "/w", {{"a.c"}}}},
        // The frame log's developer option is no path.
        {{"--e2e=x", "a.c"}, {false, "/w", {{"a.c"}}}},
        // The empty argument is a path; --cli anywhere but first is ignored.
        {{"", "--cli"}, {false, "/w", {{""}}}},
        {{"notes.txt:12:5"}, {false, "/w", {{"notes.txt", 12, 5}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRequest got = parseCLIRequest(c.args, "/w");
        EXPECT_EQ(got.newWindow, c.want.newWindow);
        EXPECT_EQ(got.wd, c.want.wd);
        EXPECT_EQ(got.args, c.want.args);
    }
}

TEST(CliRequest, SplitTrailingInt) {
    struct Case {
        std::string_view in;
        bool applies;
        std::string_view head;
        int value;
    };
    const Case cases[] = {
        {"a.c:10", true, "a.c", 10},
        {"a.c:10:3", true, "a.c:10", 3},
        {"a.c:0", false, "", 0},
        {"a.c:", false, "", 0},
        {":12", false, "", 0},
        {"a.c:1x", false, "", 0},
        {"a.c:+1", false, "", 0},
        {"C:\\work\\notes.txt", false, "", 0},
        {"a.c:2147483647", true, "a.c", 2147483647},
        {"a.c:2147483648", false, "", 0},
        {"a.c:00012", true, "a.c", 12},
        {"a.c", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto got = splitTrailingInt(c.in);
        ASSERT_EQ(got.has_value(), c.applies);
        if (!got) continue;
        EXPECT_EQ(got->head, c.head);
        EXPECT_EQ(got->value, c.value);
    }
}

TEST(CliRequest, OpenArgsSplitOnlyWhatDoesNotExist) {
    platform::shell::TestDir t;
    const std::string wd = t.path().string();
    for (const char* name : {"notes.txt", "notes:3", "a.c", "x:1"})
        std::ofstream(t.path() / name) << "text\n";
    struct Case {
        std::string_view arg;
        OpenArg want;
    };
    const Case cases[] = {
        {"a.c:0", {"a.c:0", 0, 0}},
        {"notes.txt:12:5", {"notes.txt", 12, 5}},
        {"notes.txt:12", {"notes.txt", 12, 0}},
        // A file really named so opens under that name.
        {"notes:3", {"notes:3", 0, 0}},
        {"notes:3:7", {"notes:3", 7, 0}},
        // A head that exists is not split again.
        {"x:1:4", {"x:1", 4, 0}},
        {"missing.txt:4", {"missing.txt", 4, 0}},
        {"missing.txt", {"missing.txt", 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(parseOpenArgIn(c.arg, wd), c.want);
    }
    // Relative to the working folder, not the process's.
    EXPECT_EQ(parseOpenArgIn(wd + "/notes:3", "/elsewhere"), (OpenArg{wd + "/notes:3", 0, 0}));
    EXPECT_EQ(parseOpenArgIn("notes:3", "/elsewhere"), (OpenArg{"notes", 3, 0}));
}

}  // namespace
}  // namespace tolva::app::cli
