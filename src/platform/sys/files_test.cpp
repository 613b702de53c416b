/*
 * Checks the path functions against tables of texts, and examine and resolveLinks against real
 * files in a temporary folder. One table is written out here; the others are read from an
 * installed Go source tree, and that test is skipped when a file is missing.
 */
#include "platform/sys/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/go_tables_testing.h"

namespace tolva::platform::sys {
namespace {
namespace fs = std::filesystem;

TEST(PathText, CleanFolderAndBase) {
    struct Case {
        std::string in, clean, folder, base;
    };
    const Case cases[] = {
        {"", ".", ".", "."},
        {"/", "/", "/", ""},
        {"a/b", "a/b", "a", "b"},
        {"/a//b/./c/", "/a/b/c", "/a/b", "c"},
        {"/a/b/../../..", "/", "/", ""},
        {"/../x", "/x", "/", "x"},
        {"../../a/../b", "../../b", "../..", "b"},
        {"a/..", ".", ".", "."},
        {"./.hidden", ".hidden", ".", ".hidden"},
    };
    for (const auto& c : cases) {
        std::string clean = cleanPath(c.in);
        EXPECT_EQ(clean, c.clean) << c.in;
        // Folder and base are taken from the cleaned text, not from the input: "/a//b/./c/"
        // becomes "/a/b/c" and then splits into "/a/b" and "c".
        EXPECT_EQ(folderOf(clean), c.folder) << c.in;
        EXPECT_EQ(baseName(clean), c.base) << c.in;
    }
    auto cwd = fs::current_path().string();
    EXPECT_EQ(absolutePath("x/../y").value(), cleanPath(cwd + "/y"));
    EXPECT_EQ(absolutePath("/p/./q").value(), "/p/q");
}

// Go's path.Clean and (on POSIX) filepath.Clean tables, read where Debian's
// golang source package puts them.
TEST(PathText, CleansLikeGo) {
    for (const char* file : {"/path/path_test.go", "/path/filepath/path_test.go"}) {
        const std::string path = std::string(tolva::testing::kGoSourceRoot) + file;
        auto source = tolva::testing::readGoSource(path);
        if (!source) GTEST_SKIP() << path << " is missing: install golang-1.19-src (scripts/deps)";
        const auto rows = tolva::testing::goTable(*source, "var cleantests = []PathTest{");
        // Without a least number of rows, a table read as empty would pass with nothing compared.
        ASSERT_GE(rows.size(), 30u) << path;
        for (const auto& row : rows) {
            const std::string& in = row.items.at(0).text;
            const std::string& want = row.items.at(1).text;
            EXPECT_EQ(cleanPath(in), want) << path << ": " << in;
            // Cleaning a path that is already clean must change nothing.
            EXPECT_EQ(cleanPath(want), want) << path << ": " << want;
        }
    }
}

TEST(Examine, LinksIdentityAndMissingNames) {
    std::string tmpl = (fs::temp_directory_path() / "tolva-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    // The temporary folder may itself be reached through a link; resolveLinks would resolve that
    // as well, and the exact comparison with `dir` below would fail.
    std::string dir = fs::canonical(tmpl).string();
    // The stream is a temporary, closed at the end of the statement, so the five bytes are in the
    // file before it is examined.
    std::ofstream(dir + "/f") << "12345";
    fs::create_symlink(dir + "/f", dir + "/link");
    fs::create_hard_link(dir + "/f", dir + "/hard");

    auto f = examine(dir + "/f");
    EXPECT_EQ(f.presence, Presence::present);
    EXPECT_EQ(f.size, 5);
    EXPECT_GT(f.modNanos, 0);
    EXPECT_FALSE(f.directory);
    EXPECT_EQ(examine(dir + "/link").identity, f.identity);
    EXPECT_EQ(examine(dir + "/hard").identity, f.identity);
    auto link = examine(dir + "/link", Links::noFollow);
    EXPECT_TRUE(link.link);
    // A symbolic link has an inode of its own, unlike the hard link, which shares that of the
    // file.
    EXPECT_NE(link.identity, f.identity);
    EXPECT_TRUE(examine(dir).directory);

    EXPECT_EQ(examine(dir + "/nope").presence, Presence::missing);
    EXPECT_EQ(examine(dir + "/nope/deeper").presence, Presence::missing);
    // The parent exists but is no folder, so the error is ENOTDIR and not ENOENT.
    EXPECT_EQ(examine(dir + "/f/under-a-file").presence, Presence::failed);
    EXPECT_FALSE(examine(dir + "/nope").error.empty());

    EXPECT_EQ(resolveLinks(dir + "/link").value(), dir + "/f");
    EXPECT_FALSE(resolveLinks(dir + "/nope").has_value());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tolva::platform::sys
