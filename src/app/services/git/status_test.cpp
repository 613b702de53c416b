/*
 * Checks the status lists at two levels. The StatusTest cases build real repositories through the
 * git fixture and compare what readStatus returns, so they also cover the options passed to git.
 * The plain tests feed handwritten records to parseStatus and statusField, which reaches states
 * that are hard to produce with git, such as a copy in the work tree or output that is cut short.
 */
#include "app/services/git/status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/services/git/git_testing.h"

namespace tolva::app::git {
namespace {

using ChangeList = std::vector<GitChange>;

class StatusTest : public testing::GitFixture {};

TEST_F(StatusTest, SectionsOfARealWorkTree) {
    const std::string repo = initRepo("r");
    write("r/both", "1\n");
    write("r/moved", "a\nb\nc\nd\ne\nf\n");
    write("r/kind", "k\n");
    commitAll(repo, "one");
    write("r/both", "2\n");
    git(repo, {"add", "--", "both"});
    // Written again after the add, so the index holds "2" and the work tree "3": the path must
    // show up in both lists.
    write("r/both", "3\n");
    git(repo, {"mv", "--", "moved", "renamed"});
    std::filesystem::remove(path("r/kind"));
    // A file replaced by a symlink is a type change, git's 'T', which the staged list shows as
    // 'M'.
    std::filesystem::create_symlink("both", path("r/kind"));
    git(repo, {"add", "--", "kind"});
    // Expected below as the file itself; without --untracked-files=all git would report only the
    // folder "new/".
    write("r/new/deep/file", "u\n");

    const StatusLists lists = readStatus(repo);
    EXPECT_EQ(listOf(lists, Section::Conflicts), ChangeList{});
    EXPECT_EQ(listOf(lists, Section::Staged),
              (ChangeList{{'M', "both", ""}, {'M', "kind", ""}, {'R', "renamed", "moved"}}));
    EXPECT_EQ(listOf(lists, Section::Unstaged),
              (ChangeList{{'M', "both", ""}, {'?', "new/deep/file", ""}}));
}

TEST_F(StatusTest, ACopyShowsAsARename) {
    const std::string repo = initRepo("r");
    // Git looks for copies in status only with this setting; by default it detects renames alone.
    git(repo, {"config", "status.renames", "copies"});
    const std::string text = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\n";
    write("r/source", text);
    commitAll(repo, "one");
    // The source has to change too, as git considers only files modified in the same change as the
    // origin of a copy.
    write("r/source", text + "nine\n");
    write("r/copy", text);
    git(repo, {"add", "-A"});

    const StatusLists lists = readStatus(repo);
    EXPECT_EQ(listOf(lists, Section::Staged),
              (ChangeList{{'R', "copy", "source"}, {'M', "source", ""}}));
}

TEST_F(StatusTest, AnUnmergedFileIsOnlyAConflict) {
    const std::string repo = initRepo("r");
    write("r/f", "base\n");
    write("r/g", "g\n");
    commitAll(repo, "base");
    git(repo, {"checkout", "-q", "-b", "other"});
    write("r/f", "other\n");
    commitAll(repo, "other");
    git(repo, {"checkout", "-q", "main"});
    write("r/f", "main\n");
    commitAll(repo, "main");
    // The merge has to fail here: both branches changed the one line of "f", which leaves it
    // unmerged in the index.
    EXPECT_FALSE(gitWith(repo, "", {"merge", "-q", "other"}));  // conflicts
    // An ordinary change next to the conflict shows that the other lists still fill during a
    // merge.
    write("r/g", "changed\n");

    const StatusLists lists = readStatus(repo);
    EXPECT_EQ(listOf(lists, Section::Conflicts), (ChangeList{{'U', "f", ""}}));
    EXPECT_EQ(listOf(lists, Section::Staged), ChangeList{});
    EXPECT_EQ(listOf(lists, Section::Unstaged), (ChangeList{{'M', "g", ""}}));
}

TEST_F(StatusTest, AwkwardNamesStayByteExact) {
    const std::string repo = initRepo("r");
    const std::vector<std::string> names = {"a b",   "tab\there",   "new\nline",  "q\"uo'te",
                                            "-dash", "bad\xff\xfe", "back\\slash"};
    for (const std::string& name : names)
        write("r/" + name, "1\n");
    commitAll(repo, "one");
    for (const std::string& name : names)
        write("r/" + name, "2\n");
    // The same names in a folder with a space give untracked records, whose path is cut out
    // differently from that of changed files.
    for (const std::string& name : names)
        write("r/sub dir/" + name, "new\n");

    const StatusLists lists = readStatus(repo);
    ChangeList modified, untracked;
    for (const std::string& name : names) {
        modified.push_back({'M', name, ""});
        untracked.push_back({'?', "sub dir/" + name, ""});
    }
    // A sorted copy is compared, because `names` is not in git's order. Both sides sort by letter
    // and then path, so '?' comes before 'M'.
    ChangeList unstaged = listOf(lists, Section::Unstaged);
    std::sort(unstaged.begin(), unstaged.end(), [](const GitChange& a, const GitChange& b) {
        return std::pair(a.status, a.path) < std::pair(b.status, b.path);
    });
    ChangeList expected = untracked;
    expected.insert(expected.end(), modified.begin(), modified.end());
    std::sort(expected.begin(), expected.end(), [](const GitChange& a, const GitChange& b) {
        return std::pair(a.status, a.path) < std::pair(b.status, b.path);
    });
    EXPECT_EQ(unstaged, expected);
}

TEST_F(StatusTest, NotARepositoryGivesNothing) {
    write("plain/f", "x\n");
    EXPECT_EQ(readStatus(path("plain")), StatusLists{});
    EXPECT_EQ(readStatus(path("missing")), StatusLists{});
}

TEST(ParseStatus, RecordsOfEachKind) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string output;
        StatusLists want;
    };
    // Ends right before the path, after eight spaces. The two state letters sit at offsets 2 and
    // 3, so a case swaps them by joining substr(0, 2), its own letters and substr(4).
    const std::string head = "1 .M N... 100644 100644 100644 1111111 2222222 ";
    // The s suffix keeps the embedded NULs, where a plain literal would end at the first. "%s" is
    // no format here, just two characters that `renamed` overwrites. Cutting the last four
    // characters removes "old" and its NUL, which leaves a rename without its second entry.
    const std::string moved = "2 %s N... 100644 100644 100644 1111111 2222222 R100 new\0old\0"s;
    auto renamed = [&](const char* xy) {
        std::string s = moved;
        s.replace(2, 2, xy);
        return s;
    };
    const Case cases[] = {
        {"headers and ignored files are skipped",
         "# branch.oid abc\0# branch.head main\0! ignored\0\0x\0"s,
         {}},
        {"type change and copy letters",
         head.substr(0, 2) + "TC" + head.substr(4) + "p q\0"s,
         {{{}, {{'M', "p q", ""}}, {{'R', "p q", ""}}}}},
        {"rename staged, modified after",
         renamed("RM"),
         {{{}, {{'R', "new", "old"}}, {{'M', "new", ""}}}}},
        {"rename in the work tree keeps the old path",
         renamed(".R"),
         {{{}, {}, {{'R', "new", "old"}}}}},
        {"copy in the work tree", renamed(".C"), {{{}, {}, {{'R', "new", "old"}}}}},
        {"unmerged",
         "u UU N... 100644 100644 100644 100644 1 2 3 c d\0"s,
         {{{{'U', "c d", ""}}, {}, {}}}},
        {"untracked, last entry without NUL",
         "? x\0? y z"s,
         {{{}, {}, {{'?', "x", ""}, {'?', "y z", ""}}}}},
        {"a rename cut short has no original",
         renamed("R.").substr(0, moved.size() - 4),
         {{{}, {{'R', "new", ""}}, {}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseStatus(c.output), c.want) << c.name;
}

TEST(StatusField, AfterNSpaces) {
    struct Case {
        std::string_view record;
        size_t n;
        std::string_view want;
    };
    // An empty result has two causes: too few spaces, as in "a b c" with 3, or nothing after the
    // last one, as in "a b " with 2.
    const Case cases[] = {
        {"a b c", 0, "a b c"}, {"a b c", 1, "b c"},
        {"a b c", 2, "c"},     {"a b c", 3, ""},
        {"a b ", 2, ""},       {"a  b", 2, "b"},
        {"", 1, ""},           {"1 2 3 p a t h", 3, "p a t h"},
        {"x", 0, "x"},         {" lead", 1, "lead"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusField(c.record, c.n), c.want) << c.record << " " << c.n;
}

}  // namespace
}  // namespace tolva::app::git
