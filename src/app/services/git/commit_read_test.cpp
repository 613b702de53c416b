/*
 * Checks readCommit and its helpers against real git repositories that each test builds with the
 * fixture: write files, commit or stage them, then read a view and compare its files, hunks and
 * texts. One test replaces the diff runner, because a diff that breaks off is hard to get from git
 * itself. The tests of splitText and parseCommitChanges need no repository and run on tables of
 * inputs.
 */
#include "app/services/git/commit_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "app/services/git/commit_changes.h"
#include "app/services/git/git_testing.h"

namespace tolva::app::git {
namespace {

class CommitReadTest : public testing::GitFixture {
protected:
    // The pointer leads into `r`, so `r` must outlive it. A path that is not there fails the test
    // and gives null, which is why most callers assert the pointer before they use it.
    const CommitFile* fileAt(const CommitRead& r, std::string_view path) {
        for (const CommitFile& f : r.files)
            if (f.path == path) return &f;
        ADD_FAILURE() << "no file " << path;
        return nullptr;
    }
    CommitRead read(const std::string& repo, std::string_view hash) {
        return readCommit(repo, hash, "Western (Windows 1252)");
    }
};

using Lines = std::vector<std::string>;

// A root commit has no parent, so the old texts must come back empty while both files are still
// listed as added. The message has blanks at both ends, which the body loses, and a blank line
// inside, which it keeps.
TEST_F(CommitReadTest, ARootCommitAddsEveryLine) {
    const std::string repo = initRepo("r");
    write("r/a.txt", "one\ntwo\n");
    write("r/dir/b.go", "package b\n");
    const std::string hash = commitAll(repo, "  first\n\nthe body  \n");

    const CommitRead r = read(repo, hash);
    EXPECT_EQ(r.body, "first\n\nthe body");
    ASSERT_EQ(r.files.size(), 2u);
    const CommitFile* a = fileAt(r, "a.txt");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 'A');
    EXPECT_TRUE(a->oldText.lines.empty());
    EXPECT_EQ(a->newText.lines, (Lines{"one", "two"}));
    // A .txt path has no tokenizer and leaves the tokens unset, which differs from an empty list;
    // the .go file below has one entry for its single line.
    EXPECT_FALSE(a->newText.tokens);
    EXPECT_EQ(a->added, 2);
    EXPECT_EQ(a->deleted, 0);
    ASSERT_EQ(a->hunks.size(), 1u);
    EXPECT_EQ(a->hunks[0].OldLines, 0);
    const CommitFile* b = fileAt(r, "dir/b.go");
    ASSERT_TRUE(b && b->newText.tokens);
    EXPECT_EQ(b->newText.tokens->size(), 1u);
}

// main.txt is already in the first parent and side.txt comes from the second, so only side.txt may
// be listed. A comparison with the other parent would show main.txt instead.
TEST_F(CommitReadTest, AMergeIsReadAgainstItsFirstParent) {
    const std::string repo = initRepo("r");
    write("r/base.txt", "base\n");
    commitAll(repo, "base");
    git(repo, {"switch", "-q", "-c", "side"});
    write("r/side.txt", "side\n");
    commitAll(repo, "side");
    git(repo, {"switch", "-q", "main"});
    write("r/main.txt", "main\n");
    commitAll(repo, "main");
    git(repo, {"merge", "-q", "--no-ff", "-m", "merge", "side"});
    const std::string merge = std::string(trimmed(git(repo, {"rev-parse", "HEAD"})));

    const CommitRead r = read(repo, merge);
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].path, "side.txt");
    EXPECT_EQ(r.files[0].newText.lines, (Lines{"side"}));
    EXPECT_EQ(r.body, "merge");
}

TEST_F(CommitReadTest, ARenameReadsItsOldSideUnderTheOldPath) {
    const std::string repo = initRepo("r");
    write("r/old.txt", "1\n2\n3\n4\n5\n6\n7\n8\n");
    commitAll(repo, "one");
    git(repo, {"mv", "old.txt", "new.txt"});
    // Seven of the eight lines stay the same, enough for git to pair the two paths as a rename.
    // Otherwise the commit would show a deletion and an addition.
    write("r/new.txt", "1\n2\n3\n4\nfive\n6\n7\n8\n");
    const std::string hash = commitAll(repo, "rename");

    const CommitRead r = read(repo, hash);
    ASSERT_EQ(r.files.size(), 1u);
    const CommitFile& f = r.files[0];
    EXPECT_EQ(f.status, 'R');
    EXPECT_EQ(f.oldPath, "old.txt");
    // The old text can only have been found as old.txt in the parent, since new.txt does not exist
    // there.
    ASSERT_EQ(f.oldText.lines.size(), 8u);
    EXPECT_EQ(f.oldText.lines[4], "5");
    EXPECT_EQ(f.newText.lines[4], "five");
    EXPECT_EQ(f.added, 1);
    EXPECT_EQ(f.deleted, 1);
    // The same in the staged view.
    git(repo, {"mv", "new.txt", "newer.txt"});
    write("r/newer.txt", "1\n2\n3\n4\nfive\n6\n7\neight\n");
    git(repo, {"add", "-A"});
    // Here the old side is HEAD:new.txt and the new side is the index entry :newer.txt, so the
    // eighth line differs between them.
    const CommitRead staged = read(repo, kStaged);
    ASSERT_EQ(staged.files.size(), 1u);
    EXPECT_EQ(staged.files[0].oldPath, "new.txt");
    EXPECT_EQ(staged.files[0].oldText.lines[7], "8");
    EXPECT_EQ(staged.files[0].newText.lines[7], "eight");
}

// Covers both ways to be binary: git says so for the committed file, while the untracked one is
// never in a diff and is judged by the NUL in its bytes.
TEST_F(CommitReadTest, BinaryFilesStartFolded) {
    const std::string repo = initRepo("r");
    // The length is given because a plain literal would end at its NUL and leave only "a".
    write("r/bin.dat", std::string("a\0b", 3));
    write("r/text.txt", "t\n");
    const std::string hash = commitAll(repo, "bin");
    write("r/new.dat", std::string("x\0y", 3));

    const CommitRead r = read(repo, hash);
    const CommitFile* bin = fileAt(r, "bin.dat");
    ASSERT_TRUE(bin);
    EXPECT_TRUE(bin->binary);
    EXPECT_TRUE(bin->folded);
    EXPECT_FALSE(fileAt(r, "text.txt")->folded);
    const CommitRead unstaged = read(repo, kUnstaged);
    const CommitFile* untracked = fileAt(unstaged, "new.dat");
    ASSERT_TRUE(untracked);
    EXPECT_TRUE(untracked->binary && untracked->folded);
}

TEST_F(CommitReadTest, UntrackedFilesAreOneHunkOfAddedLines) {
    const std::string repo = initRepo("r");
    write("r/keep.txt", "k\n");
    commitAll(repo, "keep");
    // A UTF-16 mark followed by "hi" and a line break, 8 bytes with three NULs among them. The
    // mark has to win over the NUL check, or this file would read as binary.
    write("r/utf16.txt", std::string("\xFF\xFEh\0i\0\n\0", 8));
    write("r/empty.txt", "");
    // Has a CR to drop and no line break at its end; it must still give two lines.
    write("r/two.txt", "a\r\nb");

    const CommitRead r = read(repo, kUnstaged);
    // keep.txt is committed and unchanged, so only the three untracked files are listed.
    ASSERT_EQ(r.files.size(), 3u);
    const CommitFile* utf16 = fileAt(r, "utf16.txt");
    ASSERT_TRUE(utf16);
    EXPECT_FALSE(utf16->binary);
    EXPECT_EQ(utf16->newText.lines, (Lines{"hi"}));
    ASSERT_EQ(utf16->hunks.size(), 1u);
    EXPECT_EQ(utf16->hunks[0].Lines, (Lines{"+hi"}));
    const CommitFile* empty = fileAt(r, "empty.txt");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->hunks.empty());
    EXPECT_FALSE(empty->folded);
    const CommitFile* two = fileAt(r, "two.txt");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->hunks.size(), 1u);
    const diff::PatchHunk& h = two->hunks[0];
    EXPECT_EQ((std::array{h.OldStart, h.OldLines, h.NewStart, h.NewLines}),
              (std::array<int64_t, 4>{0, 0, 1, 2}));
    EXPECT_EQ(h.Lines, (Lines{"+a", "+b"}));
    EXPECT_EQ(two->added, 2);
}

// Both branches change c.txt, so the merge leaves it conflicted, and only the ordinary change to
// m.txt may appear.
TEST_F(CommitReadTest, AConflictIsNotInTheUnstagedView) {
    const std::string repo = initRepo("r");
    write("r/c.txt", "base\n");
    write("r/m.txt", "m\n");
    commitAll(repo, "base");
    git(repo, {"switch", "-q", "-c", "side"});
    write("r/c.txt", "side\n");
    commitAll(repo, "side");
    git(repo, {"switch", "-q", "main"});
    write("r/c.txt", "main\n");
    commitAll(repo, "main");
    // The merge has to fail here; if it succeeded, c.txt would have no conflict and the test would
    // show nothing.
    EXPECT_FALSE(gitWith(repo, "", {"merge", "-q", "side"}));
    write("r/m.txt", "changed\n");

    const CommitRead r = read(repo, kUnstaged);
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].path, "m.txt");
    EXPECT_EQ(r.files[0].oldText.lines, (Lines{"m"}));
    EXPECT_EQ(r.files[0].newText.lines, (Lines{"changed"}));
}

// The limit is inclusive: exactly 16 MiB loads as one hunk, and one byte more is folded. The
// larger file is folded for its size alone, so it must not be called binary.
TEST_F(CommitReadTest, UntrackedFilesAreLoadedUpTo16MiB) {
    const std::string repo = initRepo("r");
    write("r/keep.txt", "k\n");
    commitAll(repo, "keep");
    write("r/limit.txt", std::string(size_t(kMaxWorktreeText), 'a'));
    write("r/over.txt", std::string(size_t(kMaxWorktreeText) + 1, 'a'));

    const CommitRead r = read(repo, kUnstaged);
    const CommitFile* limit = fileAt(r, "limit.txt");
    const CommitFile* over = fileAt(r, "over.txt");
    ASSERT_TRUE(limit && over);
    EXPECT_FALSE(limit->folded);
    EXPECT_EQ(limit->hunks.size(), 1u);
    EXPECT_TRUE(over->folded);
    EXPECT_FALSE(over->binary);
    EXPECT_TRUE(over->hunks.empty());
}

TEST_F(CommitReadTest, LargeWorktreeFilesStayOutOfTheDiff) {
    const std::string repo = initRepo("r");
    const std::string big(size_t(kMaxWorktreeText) + 1, 'b');
    write("r/indexed.txt", big);
    write("r/small.txt", "s\n");
    commitAll(repo, "big");
    // The file on disk is small now, but its index blob is still over the limit. A check of the
    // disk alone would let the large old text into the diff.
    write("r/indexed.txt", "now small\n");
    write("r/small.txt", "t\n");

    const CommitRead r = read(repo, kUnstaged);
    ASSERT_EQ(r.files.size(), 2u);
    const CommitFile* indexed = fileAt(r, "indexed.txt");
    ASSERT_TRUE(indexed);
    EXPECT_TRUE(indexed->folded);
    EXPECT_TRUE(indexed->hunks.empty());
    EXPECT_TRUE(indexed->oldText.lines.empty());
    // Excluding one path must not cost the others their hunks.
    EXPECT_EQ(fileAt(r, "small.txt")->added, 1);

    // A large rename whose old side has gone keeps both paths out.
    write("r/moved.txt", big);
    // moved.txt is large on disk and gone.txt does not exist there, so both are expected.
    // small.txt is expected because its old path, indexed.txt, has a large index blob; indexed.txt
    // itself still exists on disk as a small file and is not.
    const std::vector<GitChange> changes = {{'R', "moved.txt", "gone.txt"},
                                            {'R', "small.txt", "indexed.txt"}};
    EXPECT_EQ(largeWorktreeChanges(repo, changes),
              (std::set<std::string>{"gone.txt", "moved.txt", "small.txt"}));
}

// Five bytes fit a limit of 5 and exceed a limit of 4, where no part of the text is returned. A
// missing file is empty but not too large, so callers do not take it for an oversized one.
TEST_F(CommitReadTest, AReadBoundedTextStopsAtItsLimit) {
    write("f", "12345");
    EXPECT_EQ(readBoundedText(path("f"), 5).bytes, "12345");
    EXPECT_FALSE(readBoundedText(path("f"), 5).tooLarge);
    EXPECT_TRUE(readBoundedText(path("f"), 4).tooLarge);
    EXPECT_EQ(readBoundedText(path("f"), 4).bytes, "");
    EXPECT_FALSE(readBoundedText(path("missing"), 4).tooLarge);
}

// What each kind of path reads as; none of them may block.
TEST_F(CommitReadTest, AReadBoundedTextReadsLinksAsTheirTextAndNoFifo) {
    write("f", "12345");
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would wait
    // forever.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(path("dir"));
    std::filesystem::create_symlink("f", path("to-file"));
    std::filesystem::create_symlink("fifo", path("to-fifo"));
    std::filesystem::create_symlink("nowhere", path("dangling"));
    // For a link, the limit applies to the text of the link: "fifo" has 4 characters, which fit in
    // 5 but not in 3. The dangling link shows that the target need not exist.
    const struct {
        const char* name;
        int64_t limit;
        BoundedText want;
    } cases[] = {
        {"f", 5, {"12345", false}},
        {"to-file", 5, {"f", false}},
        {"to-fifo", 5, {"fifo", false}},
        {"to-fifo", 3, {"", true}},
        {"dangling", 99, {"nowhere", false}},
        {"fifo", 5, {"", false}},
        {"dir", 5, {"", false}},
    };
    for (const auto& c : cases) {
        const BoundedText t = readBoundedText(path(c.name), c.limit);
        EXPECT_EQ(t.bytes, c.want.bytes) << c.name << " " << c.limit;
        EXPECT_EQ(t.tooLarge, c.want.tooLarge) << c.name << " " << c.limit;
    }
}

// The unstaged view shows a link as git diffs it, its text, and an untracked
// link to a FIFO does not hang its read.
TEST_F(CommitReadTest, TheUnstagedViewShowsLinksAsTheirText) {
    const std::string repo = initRepo("r");
    write("r/target.txt", "the target\n");
    std::filesystem::create_symlink("target.txt", path("r/link"));
    commitAll(repo, "a link");
    // create_symlink fails on a path that exists, so the old link has to go before it can point
    // elsewhere.
    std::filesystem::remove(path("r/link"));
    write("r/other.txt", "other\n");
    std::filesystem::create_symlink("other.txt", path("r/link"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(path("fifo"), path("r/to-fifo"));

    // The read runs on its own thread so that a hang can be noticed. The future waits for that
    // thread when it is destroyed, so a stuck read must be released before the test can return.
    auto reading = std::async(std::launch::async, [&] { return read(repo, kUnstaged); });
    if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Let the stuck open go, so the test ends.
        const int fd = ::open(path("fifo").c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        FAIL() << "the read hangs on a FIFO";
    }
    const CommitRead r = reading.get();
    const CommitFile* link = fileAt(r, "link");
    ASSERT_TRUE(link);
    // The old text comes from the index blob and the new one from the link on disk. Had the link
    // been followed, the new side would be "other", the content of other.txt.
    EXPECT_EQ(link->oldText.lines, Lines{"target.txt"});
    EXPECT_EQ(link->newText.lines, Lines{"other.txt"});
    const CommitFile* fifo = fileAt(r, "to-fifo");
    ASSERT_TRUE(fifo);
    EXPECT_EQ(fifo->newText.lines, Lines{path("fifo")});
}

TEST(SplitText, LineBreaksAndCarriageReturns) {
    // A last "\n" closes a line and does not open another. Only one CR is dropped per line, so
    // "a\r\r\n" keeps one, and a CR inside a line stays. A CR at the very end goes even without a
    // "\n" after it.
    const struct {
        std::string_view text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"\n", {""}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\nb\rc\n", {"a\r", "b\rc"}},
        {"a\nb\r", {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitText(c.text, "x.txt").lines, c.lines) << c.text;
}

// The comment opened on the first line closes on the second. The second line's first token is a
// comment only if the state was carried over; from state 0 its words would be ordinary code.
TEST(SplitText, TokensRunFromStateZeroAcrossLines) {
    const FileText t = splitText("/* open\nstill comment */ x := 1\n", "a.go");
    ASSERT_TRUE(t.tokens);
    ASSERT_EQ(t.tokens->size(), 2u);
    ASSERT_FALSE((*t.tokens)[1].empty());
    EXPECT_EQ((*t.tokens)[1][0].Kind, editor::TokenKind::Comment);
}

// A diff cut short: files it reached keep their hunks, the rest read as
// unreadable and start folded; a failed diff makes every file so.
TEST_F(CommitReadTest, ADiffThatBreaksOffFoldsTheFilesItMissed) {
    const std::string repo = initRepo("r");
    write("r/a.txt", "a\n");
    write("r/b.txt", "b\n");
    commitAll(repo, "two");
    write("r/a.txt", "A\n");
    write("r/b.txt", "B\n");
    const std::string whole = git(repo, {"diff"});
    // Cut inside the second file's hunk header.
    const std::string cut = whole.substr(0, whole.rfind("@@ -1 +1 @@") + 8);
    // The first round gives the cut text and the second a failed command. a.txt keeps its hunks
    // only in the first, and b.txt is unreadable in both.
    for (bool fails : {false, true}) {
        // Only the diff is replaced: the change list and the blobs still come from the real
        // repository.
        const CommitRead r =
            readCommit(repo, kUnstaged, "", [&](std::string_view, std::vector<std::string>) {
                return fails ? Result<std::string>(fail("output over 268435456 bytes"))
                             : Result<std::string>(cut);
            });
        ASSERT_EQ(r.files.size(), 2u);
        EXPECT_EQ(r.files[0].unreadable, fails);
        EXPECT_EQ(r.files[0].hunks.empty(), fails);
        EXPECT_TRUE(r.files[1].unreadable);
        EXPECT_TRUE(r.files[1].folded);
    }
}

TEST(ParseCommitChanges, StatusesAndPaths) {
    using namespace std::string_literals;
    using Changes = std::vector<GitChange>;
    // The s suffix keeps the NULs inside the literals. A rename without its new path ends the list
    // but keeps the deletion before it, an empty status hides the complete "A" entry after it, and
    // a status without a path gives nothing.
    const struct {
        std::string out;
        Changes changes;
    } cases[] = {
        {"", {}},
        {"M\0a\0A\0b c\0"s, {{'M', "a", {}}, {'A', "b c", {}}}},
        {"R087\0old\0new\0C100\0x\0y\0"s, {{'R', "new", "old"}, {'R', "y", "x"}}},
        {"D\0gone\0R100\0only\0"s, {{'D', "gone", {}}}},
        {"M\0a\0\0A\0b\0"s, {{'M', "a", {}}}},
        {"M\0"s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCommitChanges(c.out), c.changes) << c.out;
}

TEST_F(CommitReadTest, CommitChangesOfARealCommit) {
    const std::string repo = initRepo("r");
    write("r/a", "1\n2\n3\n4\n");
    // A name with a leading dash must come through as a path.
    write("r/-b", "b\n");
    commitAll(repo, "one");
    git(repo, {"mv", "a", "c"});
    std::filesystem::remove(path("r/-b"));
    const std::string hash = commitAll(repo, "two");
    EXPECT_EQ(commitChanges(repo, hash),
              (std::vector<GitChange>{{'D', "-b", {}}, {'R', "c", "a"}}));
    // A revision that looks like an option must be taken as a revision, which git does not find.
    // Read as an option, it would make git write its output to a file x, so the absence of that
    // file is checked too.
    EXPECT_TRUE(commitChanges(repo, "--output=x").empty());
    EXPECT_FALSE(std::filesystem::exists(path("r/x")));
}

}  // namespace
}  // namespace tolva::app::git
