/*
 * Checks the file operations against real files, links and a FIFO in temporary folders, and the
 * path rules mostly through tables of cases. The disk tests look at both the returned result and
 * what is left behind, so a refusal that still changed a file would be noticed. Within a test the
 * steps build on each other: later checks reuse the files, links and folders made by earlier ones,
 * so their order matters.
 */
#include "app/services/project/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/services/project/project_testing.h"

namespace tolva::app::project {
namespace {

using fake::exists;
using fake::readAll;

mode_t modeOf(const std::string& path) {
    // lstat reports on a link itself, and the wide mask keeps the special bits, so an exact
    // comparison also notices one that should have been dropped.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(FileOps, CheckNewNameRefusesMoves) {
    // The explicit length 3 keeps the NUL inside the string; built from the literal alone it would
    // be just "a", a valid name.
    for (const std::string& bad :
         std::vector<std::string>{"../x", "a/b", ".", "..", "/", std::string("a\0b", 3)})
        EXPECT_FALSE(checkNewName(bad)) << bad;
    // Only the exact names "." and ".." are refused, so "..x" passes, and a backslash is an
    // ordinary byte.
    for (const char* good : {"x", "..x", ".env", "a\\b", "名前", " x "})
        EXPECT_TRUE(checkNewName(good)) << good;
}

TEST(FileOps, RenameNewNeverReplaces) {
    fake::TempDir dir;
    const std::string a = dir.write("a.txt", "A");
    const std::string b = dir.write("b.txt", "B");
    auto taken = renameNew(a, b);
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().message, "rename " + b + ": file already exists");
    EXPECT_EQ(readAll(a), "A");
    EXPECT_EQ(readAll(b), "B");

    // A dangling link counts as taken: it is not followed.
    ASSERT_EQ(::symlink("nowhere", dir.at("link").c_str()), 0);
    EXPECT_FALSE(renameNew(a, dir.at("link")));

    const std::string upper = dir.at("README.md");
    // The old spelling must be gone afterwards, which holds only where names are case-sensitive; a
    // case-blind volume would still find the file under it.
    ASSERT_TRUE(renameNew(dir.write("readme.md", "r"), upper));
    EXPECT_EQ(readAll(upper), "r");
    EXPECT_FALSE(exists(dir.at("readme.md")));

    // Another name of the same file passes (a case-blind volume's spelling).
    ASSERT_EQ(::link(a.c_str(), dir.at("hard").c_str()), 0);
    // Both names have one identity, so renameNew skips the no-replace call and uses the plain
    // rename.
    EXPECT_TRUE(renameNew(a, dir.at("hard")));

    // Nothing is at the new name, so this failure comes from the rename call and not from the
    // check before it.
    EXPECT_FALSE(renameNew(dir.at("missing"), dir.at("new")));
}

TEST(FileOps, CanDropTable) {
    struct Case {
        const char* dragged;
        const char* target;
        bool ok;
    };
    const Case cases[] = {
        {"/p/a.txt", "/p", false},       // already there
        {"/p/src", "/p/src", false},     // onto itself
        {"/p/src", "/p/src/in", false},  // into itself
        {"/p/src", "/p/srcx", true},     // a sibling sharing the prefix
        {"/p/src/a.txt", "/p", true},   {"/p/a.txt", "/p/src", true},
    };
    // "/p/srcx" is the case that a bare text-prefix comparison would get wrong.
    for (const auto& c : cases)
        EXPECT_EQ(canDrop(c.dragged, c.target), c.ok) << c.dragged << " -> " << c.target;
}

TEST(FileOps, KeepBothTable) {
    fake::TempDir dir;
    // Only the numbered candidates are looked up, so "notes.txt" need not exist: "notes 2.txt" is
    // taken, and the answer is "notes 3.txt".
    dir.write("report.txt");
    dir.write("notes 2.txt");
    struct Case {
        const char* name;
        const char* free;
    };
    // In ".env.local" the last dot is at 4, so ".env" is the stem. In "a." the dot is at 1, so the
    // extension is the dot alone.
    const Case cases[] = {
        {"report.txt", "report 2.txt"},
        {"notes.txt", "notes 3.txt"},
        {"archive.tar.gz", "archive.tar 2.gz"},
        {"src", "src 2"},
        {".env", ".env 2"},
        {".env.local", ".env 2.local"},
        {"a.", "a 2."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepBoth(dir.at(c.name)), dir.at(c.free)) << c.name;
}

TEST(FileOps, ResolveCreateTable) {
    struct Case {
        const char* name;
        const char* target;  // empty with an error
        const char* error;
    };
    // The blank name is a success with an empty path, not an error, so its row has both strings
    // empty.
    const Case cases[] = {
        {"  ", "", ""},
        {" new.txt ", "/p/new.txt", ""},
        {"sub/new.txt", "/p/sub/new.txt", ""},
        {"a/../b", "/p/b", ""},
        {"a\\b", "/p/a\\b", ""},
        {"/etc/x", "", "create /etc/x: invalid argument"},
        {"../x.txt", "", "create ../x.txt: permission denied"},
        {"..", "", "create ..: permission denied"},
        {".", "", "create .: permission denied"},
        {"a/../..", "", "create a/../..: permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is passed with a trailing slash to show that it is cleaned before the name is
        // joined.
        auto r = projResolveCreate("/p/", c.name);
        // An empty error string marks a row that must succeed.
        if (*c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message, c.error);
        } else {
            ASSERT_TRUE(r);
            EXPECT_EQ(*r, c.target);
        }
    }
}

TEST(FileOps, CreateNewMakesParentsAndStaysInside) {
    fake::TempDir dir;
    const std::string root = dir.mkdir("root");
    // Neither "sub" nor "deeper" exists yet, so both are made on the way.
    ASSERT_TRUE(createNew(root, root + "/sub/deeper/new.txt", false));
    EXPECT_EQ(readAll(root + "/sub/deeper/new.txt"), "");
    // Only the owner's bits are compared, because the umask may remove those of group and others.
    EXPECT_EQ(modeOf(root + "/sub/deeper/new.txt") & 0600, 0600u);
    EXPECT_TRUE(createNew(root, root + "/sub/folder", true));
    EXPECT_FALSE(createNew(root, root + "/sub/folder", true));  // exists
    EXPECT_FALSE(createNew(root, root + "/sub/deeper/new.txt", false));

    // A link inside the root pointing out of it is never followed.
    const std::string outside = dir.mkdir("outside");
    ASSERT_EQ(::symlink(outside.c_str(), (root + "/out").c_str()), 0);
    // mkdirat finds the link and reports that it exists, which is accepted; opening it beneath the
    // root is what fails. The next case stops at the same element, before "x" is made.
    EXPECT_FALSE(createNew(root, root + "/out/escaped.txt", false));
    EXPECT_FALSE(createNew(root, root + "/out/x/escaped.txt", false));
    // Here the link is the last element, so mkdirat itself refuses the existing name.
    EXPECT_FALSE(createNew(root, root + "/out", true));
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    // A final link is not written through either.
    ASSERT_EQ(::symlink((outside + "/f").c_str(), (root + "/f").c_str()), 0);
    // The link's target does not exist, so without the exclusive flags this open could have
    // created it outside the root.
    EXPECT_FALSE(createNew(root, root + "/f", false));
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

TEST(FileOps, CopyNewNeverOverwritesKeepsModesAndStopsAtALink) {
    fake::TempDir dir;
    const std::string file = dir.write("src/run.sh", "#!/bin/sh\n");
    ::chmod(file.c_str(), 0750);
    dir.write("src/sub/a.txt", "a");
    ::chmod(dir.at("src/sub").c_str(), 0700);

    ASSERT_TRUE(copyNew(dir.at("src"), dir.at("copy")));
    EXPECT_EQ(readAll(dir.at("copy/run.sh")), "#!/bin/sh\n");
    // Exact modes can be expected under any umask because the copy sets the bits again after
    // creating the item.
    EXPECT_EQ(modeOf(dir.at("copy/run.sh")), 0750u);
    EXPECT_EQ(modeOf(dir.at("copy/sub")), 0700u);
    EXPECT_EQ(readAll(dir.at("copy/sub/a.txt")), "a");

    const std::string other = dir.write("other.txt", "mine");
    auto refused = copyNew(file, other);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "copy " + other + ": file already exists");
    EXPECT_EQ(readAll(other), "mine");

    // A single file goes through copyFile, not the tree walk, so its mode is checked separately.
    ASSERT_TRUE(copyNew(file, dir.at("single.sh")));
    EXPECT_EQ(modeOf(dir.at("single.sh")), 0750u);

    ASSERT_EQ(::symlink("/etc/passwd", dir.at("src/sub/zz-link").c_str()), 0);
    auto stopped = copyNew(dir.at("src"), dir.at("copy2"));
    ASSERT_FALSE(stopped);
    // The error must name the link, which lies one level down in the tree.
    EXPECT_NE(stopped.error().message.find("zz-link"), std::string::npos);
    EXPECT_TRUE(exists(dir.at("copy2")));  // what was copied before stays
    EXPECT_FALSE(exists(dir.at("copy2/sub/zz-link")));

    EXPECT_FALSE(copyNew(dir.at("missing"), dir.at("x")));
    // The FIFO has no writer, so a blocking open would hang the test here.
    ASSERT_EQ(::mkfifo(dir.at("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(copyNew(dir.at("fifo"), dir.at("fifo2")));  // refused, never blocks
}

// isUnder is tested beside movedPath because movedPath relies on its answer and does not check the
// prefix. "/a/bc" shares the text of "/a/b" but is not inside it, and "/" is the one folder whose
// own path ends in a slash.
TEST(FileOps, UnderAndMoved) {
    EXPECT_TRUE(isUnder("/a/b", "/a/b"));
    EXPECT_TRUE(isUnder("/a/b/c", "/a/b"));
    EXPECT_FALSE(isUnder("/a/bc", "/a/b"));
    EXPECT_TRUE(isUnder("/a", "/"));
    EXPECT_EQ(movedPath("/a/b/c", "/a/b", "/x"), "/x/c");
    // Moving the folder itself leaves nothing after the prefix, so the result is `to` unchanged.
    EXPECT_EQ(movedPath("/a/b", "/a/b", "/x"), "/x");
}

}  // namespace
}  // namespace tolva::app::project
