/*
 * Runs the index on real repositories and plain folders created under the fixture's root, and
 * compares the resulting paths. The cases cover git's listing, nested repositories, the walk used
 * without git, ignore files above the walked folder, and the cap.
 */
#include "app/services/project/index.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "app/services/git/git_testing.h"
#include "app/services/project/exclude.h"

namespace tolva::app::project {
namespace {

// A null `filePatterns` selects the default excludes, while a pointer to an empty vector means no
// file patterns. `rel` cuts the root and its slash and sorts, so expectations do not depend on
// listing order.
class IndexTest : public git::testing::GitFixture {
protected:
    std::vector<std::string> index(std::vector<std::string> folders, size_t cap = kIndexCap,
                                   const std::vector<std::string>* filePatterns = nullptr) {
        const auto folderPatterns = patternsOr(nullptr, defaultFolderExcludes());
        const auto files = patternsOr(filePatterns, defaultSearchExcludes());
        return walkFoldersWith(folders, folderPatterns, files, cap);
    }
    std::vector<std::string> rel(const std::vector<std::string>& paths) {
        std::vector<std::string> out;
        for (const auto& p : paths)
            out.push_back(p.substr(root().size() + 1));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(IndexTest, GitListsUntrackedAndTrackedIgnoredButNotIgnored) {
    const std::string repo = initRepo("r");
    write("r/tracked.txt", "x");
    write("r/kept.log", "x");
    write("r/d/.svn/deep.txt", "x");
    write("r/logo.png", "x");
    write("r/a.o", "x");
    // The commit comes before .gitignore is written: kept.log is then tracked and stays listed,
    // while other.log, created later, is ignored. The tracked file under d/.svn is still dropped,
    // by the folder excludes.
    commitAll(repo, "one");
    write("r/.gitignore", "*.log\nbuild/\n");
    write("r/new.txt", "x");
    write("r/other.log", "x");
    write("r/build/out.txt", "x");
    std::filesystem::create_symlink("tracked.txt", path("r/link"));
    std::filesystem::create_symlink("d", path("r/dirlink"));
    EXPECT_EQ(rel(index({repo})), (std::vector<std::string>{"r/.gitignore", "r/kept.log", "r/link",
                                                            "r/new.txt", "r/tracked.txt"}));
    // Binary files stay out with the file patterns emptied; "a.o" comes back.
    const std::vector<std::string> none;
    EXPECT_EQ(rel(index({repo}, kIndexCap, &none)),
              (std::vector<std::string>{"r/.gitignore", "r/a.o", "r/kept.log", "r/link",
                                        "r/new.txt", "r/tracked.txt"}));
}

TEST_F(IndexTest, NestedRepositoriesAreFurtherFolders) {
    const std::string repo = initRepo("r");
    write("r/top.txt", "x");
    const std::string sub = initRepo("r/sub");
    write("r/sub/inner.txt", "x");
    // git refuses to add a nested repository that has no commit, so `sub` needs one before the
    // `add` below. `loose` stays untracked, which covers the other way git reports a nested
    // repository.
    commitAll(sub, "inner");
    const std::string loose = initRepo("r/loose");
    write("r/loose/l.txt", "x");
    const std::string hidden = initRepo("r/.hg");
    write("r/.hg/h.txt", "x");
    git(repo, {"add", "top.txt", "sub"});
    EXPECT_EQ(rel(index({repo})),
              (std::vector<std::string>{"r/loose/l.txt", "r/sub/inner.txt", "r/top.txt"}));
}

TEST_F(IndexTest, WalkWithoutGitObeysIgnoreFiles) {
    write("plain/.gitignore", "build/\n!build/keep.txt\n/out\ndocs/**/*.md\nlogs/**\n");
    // The `.git` written here is a file holding "x", which git rejects as a repository pointer.
    // "foo  " checks that trailing spaces in a name are kept.
    for (const char* f : {"build/keep.txt", "out/a", "x/out/b", "docs/a.md", "docs/x/y/b.md",
                          "docs/c.txt", "logs/z", "foo  ", "p.png", ".git"})
        write(std::string("plain/") + f, "x");
    std::filesystem::create_directories(path("plain/logs"));
    EXPECT_EQ(rel(index({path("plain")})),
              (std::vector<std::string>{"plain/.gitignore", "plain/docs/c.txt", "plain/foo  ",
                                        "plain/x/out/b"}));
}

TEST_F(IndexTest, WalkReadsInfoExcludeAboveTheFolder) {
    const std::string repo = initRepo("r");
    write("r/.git/info/exclude", "*.tmp\n");
    write("r/.gitignore", "skip\n");
    write("r/w/a.tmp", "x");
    write("r/w/skip", "x");
    write("r/w/ok", "x");
    std::vector<std::string> out;
    // Called directly because git would answer for this folder. Both rules that must apply lie
    // above it: "*.tmp" in info/exclude and "skip" in the root's .gitignore.
    walkFolder(repo + "/w", {}, {}, kIndexCap, out);
    EXPECT_EQ(rel(out), (std::vector<std::string>{"r/w/ok"}));
}

TEST_F(IndexTest, CapEndsTheListing) {
    const std::string repo = initRepo("r");
    for (int i = 0; i < 5; i++)
        write("r/f" + std::to_string(i), "x");
    write("plain/a", "x");
    write("plain/b", "x");
    // Three ends inside the first folder's five files, and five ends exactly between the folders.
    // Six takes both files of `plain` and four of the repository's five.
    EXPECT_EQ(index({repo, path("plain")}, 3).size(), 3u);
    EXPECT_EQ(index({repo, path("plain")}, 5).size(), 5u);
    EXPECT_EQ(index({path("plain"), repo}, 6).size(), 6u);
    EXPECT_EQ(index({repo, path("plain")}).size(), 7u);
}

TEST_F(IndexTest, NoGitOnThePathFallsBackToTheWalk) {
    const std::string repo = initRepo("r");
    write("r/.gitignore", "*.log\n");
    write("r/a.txt", "x");
    write("r/b.log", "x");
    const char* old = getenv("PATH");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("PATH", path("nothing-here").c_str(), 1);
    const auto files = index({repo});
    // Restored before the comparison, so a failed expectation cannot leave the process without
    // git.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(rel(files), (std::vector<std::string>{"r/.gitignore", "r/a.txt"}));
}

}  // namespace
}  // namespace tolva::app::project
