/*
 * Checks Where parsing and matching, mostly through tables whose rows pair a Where text with the
 * expected result. Patterns go through parseWhere even in the matching tests, so a parsing error
 * can show up there too. Only the symbolic link test creates files, as it needs real paths to
 * resolve.
 */
#include "app/services/project/where.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace tolva::app::project {
namespace {

using Strings = std::vector<std::string>;

TEST(ParseWhere, Pieces) {
    const Strings two = {"/p/a", "/p/b"};
    struct Case {
        const char* where;
        // Refers to `two` or `none`, which are declared before the table and outlive it.
        const Strings& folders;
        Strings paths;
        Strings include;
        Strings exclude;
    };
    const Strings none;
    const Case cases[] = {
        {"*.txt, -vendor", two, two, {"*.txt"}, {"vendor"}},
        {"", two, two, {}, {}},
        {"", none, {"<open files>"}, {}, {}},
        {"<open folders>", none, {}, {}, {}},
        {" /x/../y//z/ , /f.txt,", two, {"/y/z", "/f.txt"}, {}, {}},
        {"<open files>, *.md", two, {"<open files>"}, {"*.md"}, {}},
        {"-build/, src/**, a\\*b", two, two, {"src/**", "a\\*b"}, {"build"}},
        {"<open folders>, <open files>", two, {"/p/a", "/p/b", "<open files>"}, {}, {}},
    };
    for (const auto& c : cases) {
        const Scope s = parseWhere(c.where, c.folders);
        // The Where text is printed on failure, since the loop hides which row went wrong.
        EXPECT_EQ(s.paths, c.paths) << c.where;
        EXPECT_EQ(s.include, c.include) << c.where;
        EXPECT_EQ(s.exclude, c.exclude) << c.where;
        EXPECT_EQ(s.folders, c.folders) << c.where;
    }
}

TEST(ScopeWants, PatternsOfNamesAndPaths) {
    struct Case {
        const char* where;
        const char* rel;
        bool want;
    };
    const Case cases[] = {
        {"*.txt, -vendor", "a/b.txt", true},
        {"*.txt, -vendor", "a/b.go", false},
        {"*.txt, -vendor", "vendor", false},
        {"src/**", "src/a/b.go", true},
        {"src/**", "x/src/a.go", false},
        {"src/*", "src/a.go", true},
        {"src/*", "src/d/a.go", false},
        {"src", "src", true},
        {"src", "src/a.go", false},
        {"-out/", "out", false},
        {"a/**/b", "a/b", true},
        {"a/**/b", "a/x/y/b", true},
        {"**/t.c", "t.c", true},
        {"[a-c]/*.c", "b/x.c", true},
        {"[/]x", "a/x", false},
        {"a\\/**", "a/q/r", true},
        {"\\*", "*", true},
    };
    for (const auto& c : cases) {
        const Scope s = parseWhere(c.where, {"/p"});
        const std::string_view rel = c.rel;
        // Without a "/", rfind gives npos and adding 1 wraps to 0, so the whole path is the name.
        const std::string_view name = rel.substr(rel.rfind('/') + 1);
        EXPECT_EQ(s.wants(name, rel), c.want) << c.where << " : " << c.rel;
    }
    // A root file has no relative path: patterns with "/" never match it.
    EXPECT_FALSE(parseWhere("src/*", {}).wants("a.go", ""));
}

TEST(ScopeWants, OpenDocuments) {
    // The only root is the open files entry, so relative paths come from the project folders. They
    // are nested, so "/p/sub/vendor/x.md" is taken below "/p/sub" as "vendor/x.md".
    const Scope md = parseWhere("<open files>, *.md, -vendor", {"/p", "/p/sub"});
    EXPECT_TRUE(md.wantsOpen("/p/a/x.md", "/p/a/x.md"));
    EXPECT_FALSE(md.wantsOpen("/p/a/x.txt", "/p/a/x.txt"));
    EXPECT_FALSE(md.wantsOpen("/p/vendor/x.md", "/p/vendor/x.md"));
    EXPECT_FALSE(md.wantsOpen("/p/sub/vendor/x.md", "/p/sub/vendor/x.md"));
    EXPECT_TRUE(md.wantsOpen("untitled.md", ""));
    EXPECT_FALSE(md.wantsOpen("untitled", ""));
    // No project folder holds this file, so its "vendor" folder is never tested and "*.md"
    // decides.
    EXPECT_TRUE(md.wantsOpen("/elsewhere/vendor/y.md", "/elsewhere/vendor/y.md"));

    const Scope deep = parseWhere("<open files>, src/**", {"/p"});
    EXPECT_TRUE(deep.wantsOpen("/p/src/a.go", "/p/src/a.go"));
    // A pattern with "/" starts at the root: "lib/src/a.go" fails at its first segment.
    EXPECT_FALSE(deep.wantsOpen("/p/lib/src/a.go", "/p/lib/src/a.go"));
}

TEST(ScopeWants, OpenDocumentThroughASymbolicLink) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolva-where-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string root = tmpl;
    std::filesystem::create_directories(root + "/real/src");
    // "proj" points at "real/src", so a.go can be reached by two paths.
    std::filesystem::create_directory_symlink(root + "/real/src", root + "/proj");
    std::ofstream(root + "/real/src/a.go").put('x');
    // The document was opened through the link; the project folder is the real one.
    const Scope s = parseWhere("<open files>, src/*", {root + "/real"});
    EXPECT_TRUE(s.wantsOpen(root + "/proj/a.go", root + "/proj/a.go"));
    EXPECT_FALSE(parseWhere("<open files>, lib/*", {root + "/real"})
                     .wantsOpen(root + "/proj/a.go", root + "/proj/a.go"));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace
}  // namespace tolva::app::project
