/*
 * Checks the marks in two ways: parseTreeStatus on hand-written status records, and GitMarks on
 * real repositories built by the fixture. The second kind runs the whole path from readGitBases
 * through setBases to mark. Files and commits must be in place before that read, since later
 * changes show only after another setBases.
 */
#include "app/services/git/marks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/services/git/git_testing.h"

namespace tolva::app::git {
namespace {

using M = GitMark;

class MarksTest : public testing::GitFixture {
protected:
    // Marks of absolute paths after one read of `folders`.
    GitMarks read(const std::vector<std::string>& folders) {
        GitMarks marks;
        marks.setBases(readGitBases(folders));
        return marks;
    }

    // A repository "r" with a modified and an untracked file in "mixed", a
    // conflict in "clash", a file added then modified in "staged" and an
    // ignored folder "build".
    std::string mixedRepo() {
        const std::string repo = initRepo("r");
        write("r/mixed/old.txt", "1\n");
        write("r/clash/f", "base\n");
        write("r/.gitignore", "build/\n");
        write("r/clean/c.txt", "c\n");
        commitAll(repo, "base");
        // Both branches change the one line of clash/f away from "base", which is what makes the
        // merge below stop in a conflict.
        git(repo, {"checkout", "-q", "-b", "other"});
        write("r/clash/f", "other\n");
        commitAll(repo, "other");
        git(repo, {"checkout", "-q", "main"});
        write("r/clash/f", "main\n");
        commitAll(repo, "main");
        EXPECT_FALSE(gitWith(repo, "", {"merge", "-q", "other"}));  // conflicts
        write("r/mixed/old.txt", "2\n");
        write("r/mixed/new.txt", "n\n");
        write("r/staged/am.txt", "a\n");
        // Staged only after the merge, as git refuses to merge while the index differs from HEAD.
        git(repo, {"add", "--", "staged/am.txt"});
        // The second write makes the status letters "AM": added in the index, modified on disk,
        // and modified is the heavier.
        write("r/staged/am.txt", "b\n");
        write("r/build/deep/x.o", "o\n");
        return repo;
    }
};

TEST_F(MarksTest, ARepositoryReadAsOneProjectFolder) {
    const std::string repo = mixedRepo();
    GitMarks marks = read({repo});
    // git reports just "build/", so the two paths under it become ignored through the walk up in
    // GitBase::mark. "mixed" holds an added and a modified file and takes modified. Names without
    // a record, on disk or not, give none.
    const std::vector<std::pair<std::string, M>> cases = {
        {"mixed/old.txt", M::modified}, {"mixed/new.txt", M::added}, {"mixed", M::modified},
        {"clash/f", M::conflict},       {"clash", M::conflict},      {"staged/am.txt", M::modified},
        {"staged", M::modified},        {"build", M::ignored},       {"build/deep/x.o", M::ignored},
        {"build/deep", M::ignored},     {"clean/c.txt", M::none},    {"clean", M::none},
        {"missing", M::none},
    };
    for (const auto& [rel, want] : cases)
        EXPECT_EQ(marks.mark(repo + "/" + rel), want) << rel;
    // The top folder carries the heaviest mark of the repository.
    EXPECT_EQ(marks.mark(repo), M::conflict);
    // Marks rise no further than the repository's top folder, and a path with no base at or above
    // it has none.
    EXPECT_EQ(marks.mark(root()), M::none);
}

TEST_F(MarksTest, AnIgnoredFolderRaisesNoParent) {
    // The length is given because the text holds NULs: 12 bytes for the first record with its NUL,
    // 10 for the second. Without it the string would end at the first NUL.
    const TreeStatus s = parseTreeStatus(std::string("! out/deep/\0! top.log\0", 22));
    EXPECT_EQ(s.marks.at("out/deep"), M::ignored);
    EXPECT_EQ(s.marks.at("top.log"), M::ignored);
    EXPECT_FALSE(s.marks.contains("out"));
    EXPECT_FALSE(s.marks.contains(""));
}

TEST_F(MarksTest, RecordsAndTheirLetters) {
    using namespace std::string_literals;
    // The s suffix keeps the NULs in each piece. "! gone" follows the deletion of the same path
    // and must not replace its mark. Of the malformed records at the end, "x" fails the first
    // length check and "1 M" the second.
    const std::string out =
        "1 .D N... 100644 100644 000000 a a gone\0"s
        "1 M. N... 100644 100644 100644 a a dir/kept\0"s
        "1 .T N... 100644 100644 120000 a a link\0"s
        "2 R. N... 100644 100644 100644 a a R100 to\0from\0"s
        "2 C. N... 100644 100644 100644 a a C75 copy\0orig\0"s
        "1 .M S.M. 160000 160000 160000 a a sub\0"s
        "1 .M SC.. 160000 160000 160000 a a sub2\0"s
        "u UU N... 100644 100644 100644 100644 a a a both\0"s
        "? new dir/file\0"s
        "? inner/\0"s
        "! gone\0"s
        "1 M\0"s
        "x\0"s;
    const TreeStatus s = parseTreeStatus(out);
    const std::vector<std::pair<std::string, M>> cases = {
        {"gone", M::deleted},  {"dir/kept", M::modified},  {"dir", M::modified},
        {"link", M::modified}, {"to", M::added},           {"from", M::none},
        {"copy", M::added},    {"orig", M::none},          {"sub", M::modified},
        {"both", M::conflict}, {"new dir/file", M::added}, {"new dir", M::added},
        {"inner", M::added},   {"", M::conflict},
    };
    for (const auto& [key, want] : cases) {
        // A missing key counts as none, so the table can list "from" and "orig", the source paths
        // that must stay unmarked.
        auto it = s.marks.find(key);
        EXPECT_EQ(it == s.marks.end() ? M::none : it->second, want) << key;
    }
    // "sub2" is absent because its "SC.." reports another commit but no changed files inside.
    EXPECT_EQ(s.repos, (std::vector<std::string>{"sub", "inner"}));
}

TEST_F(MarksTest, AProjectFolderInsideARepositoryLooksUpUnderItsPrefix) {
    const std::string repo = mixedRepo();
    GitMarks marks = read({repo + "/mixed", repo + "/clean"});
    EXPECT_EQ(marks.mark(repo + "/mixed/old.txt"), M::modified);
    EXPECT_EQ(marks.mark(repo + "/mixed/new.txt"), M::added);
    // A scanned folder shows the heaviest mark of its own subtree.
    EXPECT_EQ(marks.mark(repo + "/mixed"), M::modified);
    EXPECT_EQ(marks.mark(repo + "/clean"), M::none);
    // Nothing outside the folders read.
    EXPECT_EQ(marks.mark(repo + "/clash/f"), M::none);
    EXPECT_EQ(marks.bases().size(), 2u);
    // This compares pointers, not contents: both folders must share the map of a single status
    // read.
    EXPECT_EQ(marks.bases().at(repo + "/mixed").marks, marks.bases().at(repo + "/clean").marks);
}

TEST_F(MarksTest, NestedRepositoriesCarryTheirOwnMarks) {
    const std::string repo = initRepo("r");
    write("r/top.txt", "t\n");
    commitAll(repo, "top");
    // A submodule with a change of its own.
    const std::string lib = initRepo("lib");
    write("lib/l.txt", "1\n");
    commitAll(lib, "lib");
    // git by default refuses the file transport when it clones a submodule, so it is allowed for
    // this one command.
    git(repo, {"-c", "protocol.file.allow=always", "submodule", "add", "-q", lib, "sub"});
    commitAll(repo, "sub");
    write("r/sub/l.txt", "2\n");
    write("r/sub/extra", "e\n");
    // An untracked repository inside.
    const std::string inner = initRepo("r/inner");
    write("r/inner/f", "1\n");
    write("r/inner/g", "1\n");
    commitAll(inner, "inner");
    write("r/inner/f", "2\n");

    GitMarks marks = read({repo});
    EXPECT_EQ(marks.mark(inner + "/f"), M::modified);
    // The file is unchanged in the inner repository, and the added mark on its folder in the outer
    // one does not pass down to it.
    EXPECT_EQ(marks.mark(inner + "/g"), M::none);
    // Its folder keeps the outer repository's mark.
    EXPECT_EQ(marks.mark(inner), M::added);
    EXPECT_EQ(marks.mark(repo + "/sub/l.txt"), M::modified);
    EXPECT_EQ(marks.mark(repo + "/sub/extra"), M::added);
    EXPECT_EQ(marks.mark(repo + "/sub"), M::modified);
    EXPECT_EQ(marks.mark(repo + "/top.txt"), M::none);
}

TEST_F(MarksTest, ADecomposedNameMatchesGitsComposedPath) {
    const std::string repo = initRepo("r");
    write("r/keep", "k\n");
    commitAll(repo, "one");
    const std::string decomposed = "cafe\xCC\x81.txt";  // e + combining acute
    write("r/" + decomposed, "1\n");
    GitMarks marks = read({repo});
    EXPECT_EQ(marks.mark(repo + "/" + decomposed), M::added);
    // No file was written under this spelling; the lookup composes e plus accent to the same key,
    // so both spellings find one mark.
    EXPECT_EQ(marks.mark(repo + "/caf\xC3\xA9.txt"), M::added);
}

TEST_F(MarksTest, NoRepositoryNoMarksAndAnswersStayUntilTheNextRead) {
    write("plain/f", "1\n");
    GitMarks marks = read({path("plain")});
    EXPECT_TRUE(marks.bases().empty());
    EXPECT_EQ(marks.mark(path("plain/f")), M::none);

    const std::string repo = initRepo("r");
    write("r/f", "1\n");
    marks.setBases(readGitBases({repo}));
    EXPECT_EQ(marks.mark(repo + "/f"), M::added);
    // The commit leaves nothing for git to report, yet the answer changes only once setBases
    // clears the cache.
    commitAll(repo, "one");
    EXPECT_EQ(marks.mark(repo + "/f"), M::added);  // cached
    marks.setBases(readGitBases({repo}));
    EXPECT_EQ(marks.mark(repo + "/f"), M::none);
}

}  // namespace
}  // namespace tolva::app::git
