/*
 * Tests the name patterns and the name order behind folder listings, the cached listings
 * themselves, display paths and the project reset. Patterns, order and paths are checked with
 * tables of strings. The listing tests share a fixture that gives each test a temporary folder of
 * its own, because they depend on real entries, links and changes on disk.
 */
#include "app/services/project/project.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/services/project/exclude.h"

namespace tolva::app::project {
namespace {

struct ExcludeCase {
    const char* pattern;
    const char* name;
    bool match;
};

TEST(ExcludePattern, Cases) {
    // "*" also matches nothing, so "*.db" takes ".db". A malformed pattern matches no name, not
    // even one spelled the same. The literal with "\xC3\xA9" is split because a hex escape would
    // take the following "c" as another digit.
    const ExcludeCase cases[] = {
        {"*.rivoruv-workspace", "a.rivoruv-workspace", true},
        {"*.rivoruv-workspace", ".rivoruv-workspace", true},
        {"*.rivoruv-workspace", "A.RIVORUV-WORKSPACE", false},
        {"*.db", ".db", true},
        {"Thumbs.db", "Thumbs.db", true},
        {"Thumbs.db", "xThumbs.db", false},
        {".Trash-*", ".Trash-1000", true},
        {".Trash-*", ".Trash", false},
        {"a?c", "abc", true},
        {"a?c",
         "a\xC3\xA9"
         "c",
         true},  // "?" is one rune
        {"[a-c]x", "bx", true},
        {"[^a-c]x", "bx", false},
        {"[", "[", false},      // malformed
        {"a[]", "a]", false},   // malformed
        {"a\\", "a\\", false},  // malformed
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"*.", "x.", true},
        {"*", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matchExcludePattern(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
        // The same cases run through the pattern list, so that both ways of matching must agree.
        const std::vector<std::string> one = {c.pattern};
        EXPECT_EQ(NamePatterns(one).matches(c.name), c.match) << c.pattern << " ~ " << c.name;
    }
}

TEST(ExcludePattern, DefaultsAndSettingReplacesThem) {
    // The counts pin the default lists: adding or removing a pattern means changing them here.
    EXPECT_EQ(defaultFolderExcludes().size(), 10u);
    EXPECT_EQ(defaultFileExcludes().size(), 7u);
    EXPECT_EQ(defaultSearchExcludes().size(), 25u);
    EXPECT_EQ(binaryExcludes().size(), 13u);
    const std::vector<std::string> empty;
    // A setting that is present but empty excludes nothing; only an absent one, passed as null,
    // falls back to the defaults.
    EXPECT_TRUE(patternsOr(&empty, defaultFolderExcludes()).empty());
    EXPECT_EQ(patternsOr(nullptr, defaultFolderExcludes()).size(), 10u);
    // A folder in the middle of the path is enough to exclude it, and the doubled slash does no
    // harm.
    EXPECT_TRUE(dirExcluded("a//b/.svn/c", defaultFolderExcludes()));
    EXPECT_FALSE(dirExcluded("a/svn", defaultFolderExcludes()));
    EXPECT_FALSE(dirExcluded("", defaultFolderExcludes()));
}

TEST(CompareFoldASCII, Order) {
    struct Case {
        const char* a;
        const char* b;
        int want;
    };
    // "_" is 0x5F, between the upper and lower case letters, so its place before "a" holds only
    // when letters fold to lower case. The last two cases show that letters beyond ASCII fold as
    // well.
    const Case cases[] = {
        {"a", "B", -1},
        {"B", "a", 1},
        {"A", "a", 0},
        {"ab", "a", 1},
        {"a", "ab", -1},
        {"", "", 0},
        {"_", "a", -1},
        {"\xC3\x84"
         "b",
         "\xC3\xA4"
         "a",
         1},
        {"\xC3\xA4"
         "b",
         "\xC3\x84"
         "b",
         0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareFoldASCII(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

class ProjectListing : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tolva-proj-XXXXXX").string();
        // `mkdtemp` writes the chosen name over the X's, so it needs a writable buffer, and `tmpl`
        // holds the real path afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw when the removal fails.
        std::filesystem::remove_all(root_, ec);
    }
    void file(const std::string& rel) {
        std::filesystem::create_directories(std::filesystem::path(root_ + "/" + rel).parent_path());
        std::ofstream(root_ + "/" + rel).put('x');
    }
    void dir(const std::string& rel) { std::filesystem::create_directories(root_ + "/" + rel); }
    std::string root_;
};

std::vector<std::string> names(const std::vector<DirEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

TEST_F(ProjectListing, ListsFoldersFirstThenFoldedNames) {
    for (const char* f : {"b", "A", "a",
                          "\xC3\xA4"
                          "a",
                          "\xC3\x84"
                          "b",
                          "Thumbs.db", "x.rivoruv-workspace", "logo.png"})
        file(f);
    for (const char* d : {"Z", ".git", ".Trash-1000"})
        dir(d);
    std::filesystem::create_symlink(root_ + "/Z", root_ + "/link");

    Project p;
    const auto folderPatterns = patternsOr(nullptr, defaultFolderExcludes());
    const auto filePatterns = patternsOr(nullptr, defaultFileExcludes());
    // Four of the twelve entries are hidden by the defaults. "A" and "a" fold to the same text and
    // keep the byte order they were read in. The last two names differ first in the case of their
    // accented letter; plain byte order would swap them.
    EXPECT_EQ(names(p.list(root_, folderPatterns, filePatterns)),
              (std::vector<std::string>{"Z", "A", "a", "b", "link", "logo.png",
                                        "\xC3\xA4"
                                        "a",
                                        "\xC3\x84"
                                        "b"}));
    // A symbolic link to a folder is a file.
    const auto& items = p.listItems(root_, folderPatterns, filePatterns);
    EXPECT_EQ(items[0], (DirItem{"Z", root_ + "/Z", true}));
    // Index 4 follows from the listing above: Z, A, a, b, link.
    EXPECT_EQ(items[4], (DirItem{"link", root_ + "/link", false}));

    // An empty setting shows what the defaults hid.
    Project q;
    const std::vector<std::string> none;
    EXPECT_EQ(names(q.list(root_, none, none)).size(), 12u);
}

TEST_F(ProjectListing, CachesUntilDroppedAndUnreadableListsEmpty) {
    file("a");
    Project p;
    EXPECT_EQ(p.list(root_, {}, {}).size(), 1u);
    file("b");
    // "b" is on disk by now, but the cached listing still has one entry.
    EXPECT_EQ(p.listItems(root_, {}, {}).size(), 1u);  // cached
    // Marking some other folder as shown leaves `root_` unmarked, so `forgetHidden` drops it and
    // the next listing reads the disk again.
    p.shown.insert("/elsewhere");
    p.forgetHidden();
    EXPECT_FALSE(p.dirs.contains(root_));
    EXPECT_EQ(p.listItems(root_, {}, {}).size(), 2u);
    p.shown.insert(root_);
    p.forgetHidden();
    EXPECT_TRUE(p.dirs.contains(root_));
    EXPECT_TRUE(p.shown.empty());
    p.deleteDir(root_);
    EXPECT_FALSE(p.dirItems.contains(root_));

    EXPECT_TRUE(p.list(root_ + "/missing", {}, {}).empty());
    // The empty result is cached like any other, so a folder created later stays unseen until its
    // listing is dropped.
    EXPECT_TRUE(p.dirs.contains(root_ + "/missing"));
}

TEST(ProjectPaths, RelHoldsAndTilde) {
    Project p;
    p.folders = {"/w/proj"};
    struct Case {
        const char* path;
        const char* want;
    };
    // "/w/projx/c" shares its first letters with the folder but is only a neighbour, so it is
    // shown relative to "/w".
    const Case cases[] = {
        {"/w/proj/src/a.go", "proj/src/a.go"},    {"/w/proj", "proj"},
        {"/w/other/b.txt", "other/b.txt"},        {"/w/projx/c", "projx/c"},
        {"/elsewhere/x.txt", "/elsewhere/x.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.rel(c.path), c.want) << c.path;

    // Every folder's inside is tried before any folder's neighbourhood.
    Project two;
    // "/w" is the parent of the first folder, so trying neighbours too early would turn "/w/b/c/x"
    // into "b/c/x".
    two.folders = {"/w/a", "/w/b/c"};
    EXPECT_EQ(two.rel("/w/b/c/x"), "c/x");
    EXPECT_EQ(two.rel("/w/a/y"), "a/y");

    Project root;
    root.folders = {"/"};
    // The root folder has no name of its own to put in front.
    EXPECT_EQ(root.rel("/etc/x"), "etc/x");

    EXPECT_TRUE(p.holds("/w/proj"));
    EXPECT_TRUE(p.holds("/w/proj/a"));
    EXPECT_FALSE(p.holds("/w/projx"));
    EXPECT_FALSE(p.holds("/w"));

    EXPECT_EQ(tildePathIn("/home/u/code/x.txt", "/home/u"), "~/code/x.txt");
    EXPECT_EQ(tildePathIn("/home/u", "/home/u"), "/home/u");
    EXPECT_EQ(tildePathIn("/home/user/x", "/home/u"), "/home/user/x");
    EXPECT_EQ(tildePathIn("/home/u/x", ""), "/home/u/x");
    // A slash at the end of the home directory makes no difference.
    EXPECT_EQ(tildePathIn("/home/u/x", "/home/u/"), "~/x");
}

TEST(ProjectReset, KeepsTheGenerationGoing) {
    Project p;
    int cancelled = 0;
    p.folders = {"/a"};
    p.gen = 7;
    p.watches["/a"] = [&] { cancelled++; };
    p.reset();
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(p.folders.empty());
    EXPECT_TRUE(p.watches.empty());
    // One past the old 7 and not back to 0, so a late result that carries 7 no longer matches.
    EXPECT_EQ(p.gen, 8u);
}

}  // namespace
}  // namespace tolva::app::project
