// Patches read from and written for a real git repository made by the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "diff/patch.h"
#include "diff/quote.h"
#include "diff/testing.h"

namespace tolva::diff {
namespace {

using testing::git;
using testing::TempDir;

// Gives each test a new repository in its own temporary directory. Tests write files through
// `dir`, commit a base state, and then compare what git prints or accepts with what the patch code
// reads and writes.
class PatchRepo : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(git(dir.path(), {"init", "-q"}).status, 0);
        // With conversion on, git could change the line breaks that the crlf.txt checks compare.
        ASSERT_EQ(git(dir.path(), {"config", "core.autocrlf", "false"}).status, 0);
    }

    void commitAll() {
        ASSERT_EQ(git(dir.path(), {"add", "-A"}).status, 0);
        ASSERT_EQ(git(dir.path(), {"commit", "-q", "-m", "c"}).status, 0);
    }

    // A non-zero exit status fails the test, which is all that the `apply --check` calls below
    // rely on. It uses EXPECT because ASSERT works only in functions that return void.
    std::string run(std::vector<std::string> args, const std::string& input = "") {
        const testing::RunResult r = git(dir.path(), std::move(args), input);
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    }

    TempDir dir;
};

// git's text of each file of a diff, keyed by the patch's new (or old) name.
std::map<std::string, std::string> splitByFile(const std::string& text,
                                               const std::vector<FilePatch>& files) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < text.size()) {
        // The leading "\n" ties the match to the start of a line and skips the header at `at`
        // itself. Body lines start with " ", "+", "-" or "\", so file content cannot match. The +
        // 1 leaves that break with the earlier part.
        size_t next = text.find("\ndiff --git ", at);
        next = next == std::string::npos ? text.size() : next + 1;
        parts.push_back(text.substr(at, next - at));
        at = next;
    }
    std::map<std::string, std::string> out;
    // Parts and files are paired by position, so both must be in the order of the diff.
    for (size_t i = 0; i < files.size() && i < parts.size(); ++i) {
        out[files[i].NewName.empty() ? files[i].OldName : files[i].NewName] = parts[i];
    }
    return out;
}

std::string withoutLines(const std::string& text, std::vector<std::string> prefixes) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        // Each line keeps its break, so dropping a line leaves no gap; a last line without one is
        // taken up to the end.
        const std::string line = text.substr(at, end == std::string::npos ? end : end + 1 - at);
        bool drop = false;
        for (const std::string& p : prefixes)
            drop |= line.starts_with(p);
        if (!drop) out += line;
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

TEST_F(PatchRepo, ReadsGitsDiffOfEveryKindOfChange) {
    std::string body;
    for (int i = 0; i < 12; ++i)
        body += "line " + std::to_string(i) + "\n";
    dir.write("plain.txt", "a\nb\nc\n");
    dir.write("old name.txt", body);
    // The extra line makes copy.txt, written later, identical to this file and not to "old
    // name.txt", so git names this one as the source and shows no hunks.
    dir.write("src.txt", body + "source only\n");
    dir.write("script.sh", "echo hi\n");
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once. That byte also makes git treat the file as binary.
    dir.write("bin.dat", std::string("\0\1\2binary", 9));
    dir.write("tab\tname", "t\n");
    dir.write("\xc3\xb1.txt", "n\n");
    dir.write("noeol.txt", "x\ny");
    dir.write("crlf.txt", "a\r\nb\r\n");
    dir.write("gone.txt", "bye\n");
    commitAll();

    dir.write("plain.txt", "a\nB\nc\n");
    run({"mv", "old name.txt", "new name.txt"});
    dir.write("new name.txt", body + "added\n");
    dir.write("copy.txt", body + "source only\n");
    // Git records only whether a file is executable, so this shows up as 100644 becoming 100755.
    std::filesystem::permissions(dir.path() / "script.sh", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    dir.write("bin.dat", std::string("\0\1\3binary", 9));
    dir.write("tab\tname", "T\n");
    dir.write("\xc3\xb1.txt", "N\n");
    dir.write("noeol.txt", "x\nz");
    dir.write("crlf.txt", "a\r\nc\r\n");
    std::filesystem::remove(dir.path() / "gone.txt");
    dir.write("fresh.txt", "new\n");
    run({"add", "-A"});

    // src.txt itself is unchanged, and without --find-copies-harder git looks for copy sources
    // among changed files only.
    const std::string text = run({"diff", "--cached", "-M", "-C", "--find-copies-harder"});
    const ParsedPatch parsed = ParsePatch(text);
    ASSERT_FALSE(parsed.error) << parsed.error->message << "\n" << text;
    std::map<std::string, FilePatch> byName;
    for (const FilePatch& f : parsed.files)
        byName[f.NewName.empty() ? f.OldName : f.NewName] = f;
    // The eleven changed paths; src.txt is not one of them. Checked before the lookups below,
    // because operator[] would add an empty entry for a missing name.
    ASSERT_EQ(byName.size(), 11u) << text;

    EXPECT_EQ(byName["plain.txt"].Hunks,
              (std::vector<PatchHunk>{{1, 3, 1, 3, "", {" a", "-b", "+B", " c"}}}));
    EXPECT_EQ(byName["new name.txt"].OldName, "old name.txt");
    EXPECT_EQ(byName["new name.txt"].Hunks.size(), 1u);
    EXPECT_EQ(byName["copy.txt"].OldName, "src.txt");
    EXPECT_TRUE(byName["copy.txt"].Hunks.empty());
    EXPECT_EQ(byName["script.sh"].OldMode, "100644");
    EXPECT_EQ(byName["script.sh"].NewMode, "100755");
    EXPECT_TRUE(byName["bin.dat"].Binary);
    EXPECT_EQ(byName["tab\tname"].OldName, "tab\tname");
    EXPECT_EQ(byName["tab\tname"].Hunks[0].Lines, (std::vector<std::string>{"-t", "+T"}));
    EXPECT_EQ(byName["\xc3\xb1.txt"].OldName, "\xc3\xb1.txt");
    // Both versions lack a final break, so the marker follows the old last line and the new one.
    EXPECT_EQ(byName["noeol.txt"].Hunks[0].Lines,
              (std::vector<std::string>{" x", "-y", "\\ No newline at end of file", "+z",
                                        "\\ No newline at end of file"}));
    EXPECT_EQ(byName["crlf.txt"].Hunks[0].Lines,
              (std::vector<std::string>{" a\r", "-b\r", "+c\r"}));
    EXPECT_EQ(byName["gone.txt"].NewName, "");
    EXPECT_EQ(byName["gone.txt"].OldMode, "100644");
    EXPECT_EQ(byName["fresh.txt"].OldName, "");
    EXPECT_EQ(byName["fresh.txt"].NewMode, "100644");
    EXPECT_EQ(byName["fresh.txt"].Hunks[0], (PatchHunk{0, 0, 1, 1, "", {"+new"}}));

    // Each text file's patch turns its old text into its new one.
    const std::map<std::string, std::pair<std::string, std::string>> texts{
        {"plain.txt", {"a\nb\nc\n", "a\nB\nc\n"}},
        {"noeol.txt", {"x\ny", "x\nz"}},
        {"crlf.txt", {"a\r\nb\r\n", "a\r\nc\r\n"}},
        {"fresh.txt", {"", "new\n"}},
        {"gone.txt", {"bye\n", ""}},
        {"new name.txt", {body, body + "added\n"}},
    };
    for (const auto& [name, change] : texts) {
        const Result<std::string> applied = byName[name].Apply(change.first);
        ASSERT_TRUE(applied) << name << ": " << applied.error().message;
        EXPECT_EQ(*applied, change.second) << name;
    }

    // Written back, every file but the copy reads as git wrote it, less the
    // index and similarity lines that the writer leaves out.
    const std::map<std::string, std::string> gitText = splitByFile(text, parsed.files);
    for (const FilePatch& f : parsed.files) {
        const std::string name = f.NewName.empty() ? f.OldName : f.NewName;
        // FilePatch has no field that tells a copy from a rename, so git's "copy from" lines
        // cannot be written back.
        if (name == "copy.txt") continue;
        EXPECT_EQ(f.Format(), withoutLines(gitText.at(name), {"index ", "similarity index "}))
            << name;
    }
}

TEST_F(PatchRepo, DiffTreeOutputOfTwoCommits) {
    dir.write("a.txt", "1\n2\n3\n");
    commitAll();
    dir.write("a.txt", "1\n2\n3\n4\n");
    dir.write("sp ace.txt", "s\n");
    commitAll();
    // HEAD~1 needs the two commits above. Git lists files by path, so a.txt comes before "sp
    // ace.txt".
    const std::string text = run({"diff-tree", "-p", "-M", "HEAD~1", "HEAD"});
    const ParsedPatch parsed = ParsePatch(text);
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    ASSERT_EQ(parsed.files.size(), 2u);
    EXPECT_EQ(parsed.files[0].Hunks[0], (PatchHunk{1, 3, 1, 4, "", {" 1", " 2", " 3", "+4"}}));
    EXPECT_EQ(parsed.files[1].NewName, "sp ace.txt");
    EXPECT_EQ(parsed.files[1].OldName, "");
}

// Names that must not break a patch header: quoted where git quotes them.
const std::vector<std::string>& awkwardNames() {
    static const std::vector<std::string> names{"plain.txt",    "sp ace.txt",      " lead.txt",
                                                "trail.txt ",   "tab\tname.txt",   "new\nline.txt",
                                                "q\"uote.txt",  "back\\slash.txt", "\xc3\xb1o.txt",
                                                "dir/sub file", "a b/c d.txt"};
    return names;
}

// Lines `from` up to but not including `to`, each followed by `end`.
std::string numbered(int from, int to, const std::string& end = "\n") {
    std::string out;
    for (int i = from; i < to; ++i)
        out += "line " + std::to_string(i) + end;
    return out;
}

// Takes each path through one cycle: stage its second hunk, unstage it, then discard its first
// hunk from the worktree. Every step feeds git a patch built by hunkPatch from a hunk that
// ParsePatch read.
TEST_F(PatchRepo, OneHunkPatchesApplyToIndexAndWorktree) {
    const std::string base = numbered(0, 30);
    for (const std::string& name : awkwardNames())
        dir.write(name, base);
    dir.write("noeol.txt", numbered(0, 29) + "last");
    dir.write("crlf.txt", numbered(0, 30, "\r\n"));
    commitAll();

    // Two hunks per file: one near the top, one at the end.
    auto edited = [](const std::string& text, const std::string& end) {
        std::string out = text;
        const std::string target = "line 2" + end;
        out.replace(out.find(target), target.size(), "LINE 2" + end);
        return out;
    };
    for (const std::string& name : awkwardNames())
        dir.write(name, edited(base, "\n") + "tail\n");
    // The old last line gains a break and the new one has none, so this hunk carries the marker on
    // both sides.
    dir.write("noeol.txt", edited(numbered(0, 29) + "last", "\n") + "\nmore");
    dir.write("crlf.txt", edited(numbered(0, 30, "\r\n"), "\r\n") + "tail\r\n");

    std::vector<std::string> paths = awkwardNames();
    paths.push_back("noeol.txt");
    paths.push_back("crlf.txt");
    for (const std::string& path : paths) {
        SCOPED_TRACE(detail::quoted(path));
        const std::string text = run({"diff", "--", path});
        const ParsedPatch parsed = ParsePatch(text);
        ASSERT_FALSE(parsed.error) << parsed.error->message;
        ASSERT_EQ(parsed.files.size(), 1u) << text;
        ASSERT_EQ(parsed.files[0].NewName, path);
        ASSERT_EQ(parsed.files[0].Hunks.size(), 2u) << text;

        // Stage the second hunk only (the end of the file, with the
        // no-newline marker for noeol.txt).
        const std::string second = hunkPatch(path, parsed.files[0].Hunks[1]);
        // --check changes nothing, so it can test the header counts as written; the next call has
        // git recount them from the body.
        run({"apply", "--cached", "--check", "-"}, second);
        run({"apply", "--cached", "--recount", "-"}, second);
        const std::string staged = run({"diff", "--cached", "--", path});
        const ParsedPatch stagedPatch = ParsePatch(staged);
        ASSERT_EQ(stagedPatch.files.size(), 1u) << staged;
        // The starts match too, though the first hunk is not staged: it replaces one line by one
        // and so shifts nothing after it.
        EXPECT_EQ(stagedPatch.files[0].Hunks, (std::vector<PatchHunk>{parsed.files[0].Hunks[1]}));

        // Unstage it again from the staged view's hunk.
        const std::string back = hunkPatch(path, stagedPatch.files[0].Hunks[0]);
        run({"apply", "--cached", "--recount", "--reverse", "--check", "-"}, back);
        run({"apply", "--cached", "--recount", "--reverse", "-"}, back);
        // An empty diff means that the index equals the commit again for this path, so the last
        // diff below starts from the base text.
        EXPECT_EQ(run({"diff", "--cached", "--", path}), "");

        // Discard the first hunk from the worktree.
        const std::string first = hunkPatch(path, parsed.files[0].Hunks[0]);
        // Without --cached this works on the worktree, which still holds both edits, so the hunk's
        // new side is there to be reversed.
        run({"apply", "--recount", "--reverse", "--check", "-"}, first);
        run({"apply", "--recount", "--reverse", "-"}, first);
        const ParsedPatch left = ParsePatch(run({"diff", "--", path}));
        ASSERT_EQ(left.files.size(), 1u);
        // Only the edit at the end of the file is left.
        EXPECT_EQ(left.files[0].Hunks.size(), 1u);
    }
}

}  // namespace
}  // namespace tolva::diff
