#include "app/services/cli/cli_path.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/go_tables_testing.h"
#include "platform/sys/files.h"

namespace tolva::app::cli {
namespace {

TEST(CliPath, WindowsRules) {
    struct Case {
        std::string_view path;
        std::string_view wd;
        std::string_view want;
    };
    const Case cases[] = {
        // Rooted without a drive: the working folder's drive.
        {"\\tmp\\x.txt", "C:\\work", "C:\\tmp\\x.txt"},
        {"/tmp/../y.txt", "c:\\work", "c:\\y.txt"},
        {"\\tmp\\x.txt", "", "\\tmp\\x.txt"},
        // Drive-relative on the working folder's drive, either case.
        {"C:notes.txt", "c:\\work\\src", "C:\\work\\src\\notes.txt"},
        {"C:", "C:\\work", "C:\\work"},
        {"c:..\\b", "C:\\work\\src", "c:\\work\\b"},
        // On another drive only Windows knows its current folder.
        {"D:notes.txt", "C:\\work", "D:notes.txt"},
        // Absolute paths are cleaned; relative ones join the folder.
        {"D:\\a\\.\\b\\..\\c", "C:\\work", "D:\\a\\c"},
        {"src\\a.c", "D:\\proj", "D:\\proj\\src\\a.c"},
        {"src/./a.c", "D:\\proj\\", "D:\\proj\\src\\a.c"},
        {"..\\..\\..\\x", "C:\\a", "C:\\x"},
        {"\\\\server\\share\\a\\..\\b", "C:\\work", "\\\\server\\share\\b"},
        // The empty path and "." are the working folder.
        {"", "C:\\work", "C:\\work"},
        {".", "C:\\work", "C:\\work"},
        {"a.c", "", "a.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + std::string(c.wd));
        EXPECT_EQ(resolveCLIPathOS(c.path, c.wd, PathRules::windows), c.want);
    }
}

TEST(CliPath, PosixRules) {
    struct Case {
        std::string_view path;
        std::string_view wd;
        std::string_view want;
    };
    const Case cases[] = {
        {"/tmp/x.txt", "/work", "/tmp/x.txt"},
        {"/tmp//a/../x.txt", "/work", "/tmp/x.txt"},
        {"src/a.c", "/work", "/work/src/a.c"},
        {"../b", "/work/src", "/work/b"},
        {"", "/work", "/work"},
        {".", "/work/", "/work"},
        {"-n", "/work", "/work/-n"},
        // A backslash is an ordinary character here.
        {"a\\b", "/work", "/work/a\\b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + std::string(c.wd));
        EXPECT_EQ(resolveCLIPathOS(c.path, c.wd), c.want);
    }
    // Without a working folder, the process's own.
    auto here = platform::sys::absolutePath(".");
    ASSERT_TRUE(here);
    EXPECT_EQ(resolveCLIPathOS("a.c", ""), *here + "/a.c");
    EXPECT_EQ(resolveCLIPathOS("", ""), *here);
}

// Go's filepath.Clean on Windows: its table of POSIX rows (the answers with
// "\\" for "/") and its Windows rows, read where Debian's golang source
// package puts them.
TEST(CliPath, CleansLikeGoOnWindows) {
    const std::string path =
        std::string(tolva::testing::kGoSourceRoot) + "/path/filepath/path_test.go";
    auto source = tolva::testing::readGoSource(path);
    if (!source) GTEST_SKIP() << path << " is missing: install golang-1.19-src (scripts/deps)";
    auto rows = tolva::testing::goTable(*source, "var cleantests = []PathTest{");
    ASSERT_GE(rows.size(), 30u);
    for (auto& row : rows)
        std::ranges::replace(row.items.at(1).text, '/', '\\');
    const auto windowsRows = tolva::testing::goTable(*source, "var wincleantests = []PathTest{");
    ASSERT_GE(windowsRows.size(), 20u);
    rows.insert(rows.end(), windowsRows.begin(), windowsRows.end());
    for (const auto& row : rows) {
        const std::string& in = row.items.at(0).text;
        const std::string& want = row.items.at(1).text;
        EXPECT_EQ(cleanWindowsPath(in), want) << in;
        // A clean path stays as it is.
        EXPECT_EQ(cleanWindowsPath(want), want) << want;
    }
}

}  // namespace
}  // namespace tolva::app::cli
