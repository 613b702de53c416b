#include "app/services/cli/cli_path.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tolva::app::cli
