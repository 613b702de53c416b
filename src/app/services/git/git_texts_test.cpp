/*
 * Runs gitTexts against real repositories built in the fixture's folder. One file gets different
 * contents in HEAD, the index and the worktree, so the text that comes back tells which was read;
 * a later call passes known blob names to see what is skipped. The second test spreads files over
 * more folders than may be read at once.
 */
#include "app/services/git/git_texts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/services/git/git_testing.h"

namespace tolva::app::git {
namespace {

class GitTextsTest : public testing::GitFixture {};

TEST_F(GitTextsTest, ReadsTheIndexOrHeadPerFolderAndLink) {
    const std::string repo = initRepo("r");
    write("r/a", "a1\n");
    write("r/sub/b", "b1\n");
    write("r/a\nb", "newline\n");  // its own blob, not a's and b's
    commitAll(repo, "one");
    write("r/a", "a2\n");
    git(repo, {"add", "--", "a"});
    write("r/a", "a3\n");  // worktree only
    const std::string other = initRepo("other");
    write("other/c", "c1\n");
    commitAll(other, "c");
    // The link is made after the commit and never added to r, so its text can only come from the
    // repository its target is in.
    std::filesystem::create_symlink(other + "/c", repo + "/link");
    write("r/untracked", "u\n");

    const std::vector<std::string> paths = {
        repo + "/a",         repo + "/sub/b",   repo + "/a\nb",       repo + "/link",
        repo + "/untracked", repo + "/missing", root() + "/nowhere/x"};
    const GitTexts index = gitTexts(paths, "", {});
    ASSERT_EQ(index.objects.size(), paths.size());
    const std::vector<std::string> want = {"a2\n", "b1\n", "newline\n", "c1\n", "", "", ""};
    for (size_t i = 0; i < paths.size(); i++) {
        EXPECT_EQ(index.objects[i].text, want[i]) << paths[i];
        EXPECT_EQ(index.objects[i].id.empty(), want[i].empty()) << paths[i];
        EXPECT_FALSE(index.unchanged[i]);
    }
    const GitTexts head = gitTexts(paths, "HEAD", {});
    EXPECT_EQ(head.objects[0].text, "a1\n");

    // A blob whose name is known is not read again; another one is.
    std::vector<std::string> known(paths.size());
    known[0] = index.objects[0].id;
    known[1] = "0000000000000000000000000000000000000000";
    const GitTexts again = gitTexts(paths, "", known);
    EXPECT_TRUE(again.unchanged[0]);
    EXPECT_EQ(again.objects[0], (GitObject{index.objects[0].id, ""}));
    EXPECT_FALSE(again.unchanged[1]);
    EXPECT_EQ(again.objects[1].text, "b1\n");
    // Its known name is empty, but it shares a folder with the first path, so names are compared
    // first and it is read after that.
    EXPECT_EQ(again.objects[2].text, "newline\n");
}

TEST_F(GitTextsTest, ManyFoldersReadAtOnce) {
    const std::string repo = initRepo("r");
    std::vector<std::string> paths;
    // Twenty folders exceed the limit of eight, so workers must come back for more; each file
    // holds its own name, so a result in the wrong slot shows.
    for (int i = 0; i < 20; i++) {
        const std::string name = "d" + std::to_string(i) + "/f";
        write("r/" + name, name);
        paths.push_back(repo + "/" + name);
    }
    commitAll(repo, "many");
    const GitTexts got = gitTexts(paths, "HEAD", {});
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(got.objects[size_t(i)].text, "d" + std::to_string(i) + "/f");
}

}  // namespace
}  // namespace tolva::app::git
