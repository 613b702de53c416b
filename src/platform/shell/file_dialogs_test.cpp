/*
 * Checks the zenity dialogs at three depths: the argument and answer functions on plain values,
 * the program search in real folders, and whole picks against a shell script that stands in for
 * zenity. The script writes the arguments it got to a file and prints fixed paths, so a test sees
 * both what went in and what came back. The picks use a default Poster, with which the answer is
 * there when the call returns, so the checks follow directly.
 */
#include "platform/shell/file_dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/shell/test_dir.h"

namespace tolva::platform::shell {
namespace {
namespace fs = std::filesystem;

// Binary mode keeps bytes such as the 0x1f separator as they are. A file that cannot be opened
// reads as an empty string, which then fails the comparison.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ZenityArguments, OpenAndSaveDialogs) {
    PickOptions several{
        .several = true, .folders = false, .filters = {{"JSON", {"*.json", "*.js"}}}};
    // A filter is one argument: its name, a bar, then its patterns parted by spaces. The separator
    // is passed only along with --multiple.
    EXPECT_EQ(
        zenityOpenArgs(several, "0x2a"),
        (std::vector<std::string>{"--file-selection", "--multiple", "--separator=\x1f",
                                  "--file-filter=JSON | *.json *.js", "--modal", "--attach=0x2a"}));
    EXPECT_EQ(zenityOpenArgs(PickOptions{.several = false, .folders = true, .filters = {}}, ""),
              (std::vector<std::string>{"--file-selection", "--directory"}));
    // The suggestion starts with a dash and holds shell characters. Joined to --filename= in one
    // argument it cannot be taken for an option, and it must come through without quoting or
    // escaping.
    EXPECT_EQ(zenitySaveArgs("-rf $(x) 'a b\".txt", PickOptions{}, ""),
              (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                        "--filename=-rf $(x) 'a b\".txt"}));
}

TEST(ZenityAnswer, ExitStatusDecides) {
    struct Case {
        std::string out;
        std::optional<std::string> error;
        bool ok;
        std::vector<std::string> paths;
    };
    // The newline that ends the output is cut off while spaces inside a path stay. Exit 1 is known
    // by its error text and counts as success with no paths; under any other error the printed
    // "/x" is thrown away.
    const Case cases[] = {
        {"/a b\n", std::nullopt, true, {"/a b"}},
        {"/a\x1f/b c\x1f/d\n", std::nullopt, true, {"/a", "/b c", "/d"}},
        {"", std::nullopt, true, {}},
        {"", "exit status 1", true, {}},
        {"/x\n", "exit status 5", false, {}},
        {"", "zenity not found", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        process::Outcome o;
        o.out = c.out;
        if (c.error) o.error = Error{*c.error};
        auto got = zenityAnswer(o);
        ASSERT_EQ(bool(got), c.ok);
        if (got) {
            EXPECT_EQ(*got, c.paths);
        }
    }
}

TEST(FindProgram, SearchesOnlyAbsoluteFoldersInOrder) {
    TestDir dir;
    fs::create_directory(dir.path() / "one");
    fs::create_directory(dir.path() / "two");
    for (const char* d : {"one", "two"}) {
        const fs::path p = dir.path() / d / "zenity";
        std::ofstream(p) << "#!/bin/sh\n";
        ::chmod(p.c_str(), 0755);
    }
    // This file exists but has no execute bit, so being there is not enough to be found.
    std::ofstream(dir.path() / "one" / "plain") << "";
    const std::string one = (dir.path() / "one").string(), two = (dir.path() / "two").string();
    // The list splits into "relative", an empty element, two and one. The first two are passed
    // over, and two wins because it stands before one, though both hold the program.
    EXPECT_EQ(findProgram("zenity", "relative::" + two + ":" + one), two + "/zenity");
    EXPECT_EQ(findProgram("plain", one), "");
    EXPECT_EQ(findProgram("zenity", ""), "");
}

// A stand-in zenity records its arguments, one a line, prints two paths and
// exits with the status given.
TEST(PickWithZenity, RunsTheProgramWithItsArgumentsAsTheyAre) {
    for (int status : {0, 1, 5}) {
        SCOPED_TRACE(status);
        TestDir dir;
        const fs::path program = dir.path() / "zenity";
        const fs::path argv = dir.path() / "argv";
        // \037 is octal for 0x1f, so the script prints two paths joined by the separator. Its
        // quoted "$@" keeps an argument with spaces on one line.
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                               << argv.string() << "'\nprintf '/p q\\037/r\\n'\nexit " << status
                               << "\n";
        ::chmod(program.c_str(), 0755);
        // The outer optional tells whether the callback ran at all, the Result inside whether the
        // run failed.
        std::optional<Result<std::vector<std::string>>> answer;
        const std::vector<std::string> args = {"--file-selection", "--filename=-x $(rm) \"q\" 'y'"};
        pickWithZenity(Poster(), program.string(), args,
                       [&](Result<std::vector<std::string>> got) { answer = std::move(got); });
        ASSERT_TRUE(answer) << "without a window the answer comes at once";
        EXPECT_EQ(slurp(argv), "--file-selection\n--filename=-x $(rm) \"q\" 'y'\n");
        if (status == 0) {
            ASSERT_TRUE(*answer);
            EXPECT_EQ(**answer, (std::vector<std::string>{"/p q", "/r"}));
        } else if (status == 1) {
            ASSERT_TRUE(*answer);
            // The script printed its two paths here too; the exit status outranks the output.
            EXPECT_TRUE((*answer)->empty());
        } else {
            EXPECT_FALSE(*answer);
        }
    }
}

TEST(PickDialogs, UseZenityFromTheSearchPathOrFailAtOnce) {
    TestDir dir;
    const fs::path program = dir.path() / "zenity";
    const fs::path argv = dir.path() / "argv";
    // Without an exit line the script ends with the status of its last printf, which is 0, so the
    // pick succeeds.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                           << argv.string() << "'\nprintf '/chosen\\n'\n";
    ::chmod(program.c_str(), 0755);
    std::vector<Result<std::vector<std::string>>> answers;
    auto keep = [&](Result<std::vector<std::string>> got) { answers.push_back(std::move(got)); };
    const std::string path = dir.path().string();
    pickSave(Poster(), "0x7", "/a/b c.txt", PickOptions{}, path, keep);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(*answers[0], std::vector<std::string>{"/chosen"});
    EXPECT_EQ(slurp(argv),
              "--file-selection\n--save\n--confirm-overwrite\n--filename=/a/b c.txt\n--modal\n"
              "--attach=0x7\n");
    // The script's redirection empties the file on each run, so it holds the arguments of this
    // call alone. The empty window id leaves out both --modal and --attach.
    pickOpen(Poster(), "", PickOptions{.several = true, .folders = false, .filters = {}}, path,
             keep);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(slurp(argv), "--file-selection\n--multiple\n--separator=\x1f\n");

    // The folder "none" was never created, so no program is found. The callback must still run
    // once, with a failure.
    pickOpen(Poster(), "", PickOptions{}, (dir.path() / "none").string(), keep);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_FALSE(answers[2]);
}

}  // namespace
}  // namespace tolva::platform::shell
