/*
 * Drives the patch reader through ParsePatch and calls the name and hunk header helpers directly.
 * Many of the tests run a table of inputs against full expected results and print the label or the
 * input when a case fails. The last test edits a valid patch at random many times over and checks
 * that an error names a line and that the files read can still be applied, written and read again.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"
#include "diff/patch.h"
#include "diff/patch_names.h"

namespace tolva::diff {
namespace {

using detail::gitNames;
using detail::parseHunkHeader;
using detail::patchName;
using detail::unquoteName;

// Returns an empty string when the text parses, so a case that wants "" expects no error at all.
std::string errorOf(std::string_view text) {
    const ParsedPatch p = ParsePatch(text);
    return p.error ? p.error->message : "";
}

TEST(ParsePatch, ErrorTexts) {
    struct Case {
        const char* what;
        std::string text, want;
    };
    const Case cases[] = {
        // The empty piece after the final line break counts as one blank line.
        {"a hunk short by two lines", "--- a/x\n+++ b/x\n@@ -1,3 +1,3 @@\n a\n",
         "line 5: hunk \"@@ -1,3 +1,3 @@\" ends early"},
        {"a hunk short by one line at the end", "@@ -1,2 +1,2 @@\n a\n", ""},
        {"a header with no body", "@@ -1 +1 @@", "line 1: hunk \"@@ -1 +1 @@\" ends early"},
        {"an extra removed line", "@@ -1 +1 @@\n-a\n-b\n+c\n",
         "line 3: hunk \"@@ -1 +1 @@\" has more lines than it counts"},
        {"an unknown body line", "@@ -1,2 +1,2 @@\n a\nxyz\n",
         "line 3: unexpected \"xyz\" in a hunk"},
        {"a body line with a carriage return shown escaped", "@@ -1,2 +1,2 @@\n a\n*\r\n",
         "line 3: unexpected \"*\\r\" in a hunk"},
        {"no closing @@", "diff --git a/x b/x\n@@ -1 +1\n", "line 2: malformed hunk header"},
        {"three ranges", "@@ -1 +1 +2 @@\n", "line 1: malformed hunk header"},
        {"signs swapped", "@@ +1 -1 @@\n", "line 1: malformed hunk header"},
        {"a start that is no number", "@@ -x,1 +1 @@\n", "line 1: invalid number \"x\""},
        {"a count that is no number", "@@ -1,1 +1,y @@\n", "line 1: invalid number \"y\""},
        // Counts from the text can be negative or extreme; none may wrap.
        {"a negative count", "@@ -1,-1 +1 @@\n+a\n",
         "line 2: hunk \"@@ -1,-1 +1 @@\" has more lines than it counts"},
        {"the smallest count", "@@ -1,-9223372036854775808 +1,2 @@\n-a\n",
         "line 2: hunk \"@@ -1,-9223372036854775808 +1,2 @@\" has more lines than it counts"},
        {"a number out of range", "@@ -99999999999999999999 +1 @@\n",
         "line 1: number \"99999999999999999999\" out of range"},
        // A mode is octal digits: a second carriage return would not survive Format.
        {"a mode line ending in two carriage returns",
         "diff --git a/x b/x\nnew file mode 100644\r\r\n", "line 2: malformed mode \"100644\\r\""},
        {"an old mode that is no number", "diff --git a/x b/x\nold mode rwx\nnew mode 100644\n",
         "line 2: malformed mode \"rwx\""},
        {"an empty new mode", "diff --git a/x b/x\nold mode 100644\nnew mode \n",
         "line 3: malformed mode \"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.text), c.want) << c.what;
}

// The second hunk fails on the empty last piece: "-a" lowers the old count to 0, and a blank line
// needs 1 from both sides. The file is kept with the names its headers gave it, but without the
// unfinished hunk.
TEST(ParsePatch, ErrorKeepsFilesReadSoFar) {
    const ParsedPatch p = ParsePatch(
        "diff --git a/x b/x\n--- a/x\n+++ b/x\n@@ -1 +1 @@\n-a\n+b\n"
        "diff --git a/y b/y\n--- a/y\n+++ b/y\n@@ -1 +1 @@\n-a\n");
    ASSERT_TRUE(p.error);
    ASSERT_EQ(p.files.size(), 2u);
    EXPECT_EQ(p.files[0].Hunks.size(), 1u);
    EXPECT_EQ(p.files[1].NewName, "y");
    EXPECT_TRUE(p.files[1].Hunks.empty());
}

TEST(ParsePatch, HunkBodies) {
    // Counts left out read as 1; the empty last piece of a text ending in a
    // line break reads as a blank context line; a marker after the counts
    // are used up belongs to the hunk; carriage returns are kept.
    const ParsedPatch p = ParsePatch(
        "--- a/x\n+++ b/x\n@@ -1 +1 @@ func main() \n-a\r\n+b\r\n\\ No newline at end of file\n"
        "@@ -5,2 +5,2 @@\n-c\n+d\n");
    ASSERT_FALSE(p.error) << p.error->message;
    ASSERT_EQ(p.files.size(), 1u);
    const FilePatch& f = p.files[0];
    EXPECT_EQ(f.OldName, "x");
    EXPECT_EQ(f.NewName, "x");
    ASSERT_EQ(f.Hunks.size(), 2u);
    EXPECT_EQ(
        f.Hunks[0],
        (PatchHunk{1, 1, 1, 1, "func main()", {"-a\r", "+b\r", "\\ No newline at end of file"}}));
    // "-c" leaves counts of 1 and 2, "+d" leaves 1 and 1, and the empty last piece takes the rest,
    // stored as a single space.
    EXPECT_EQ(f.Hunks[1], (PatchHunk{5, 2, 5, 2, "", {"-c", "+d", " "}}));
}

TEST(ParsePatch, Headers) {
    struct Case {
        const char* what;
        std::string text;
        // In order: old name, new name, old mode, new mode, binary, hunks.
        FilePatch want;
    };
    // The first two cases differ in the "deleted file mode" line, which clears the new name where
    // "/dev/null" alone does not. In the quoted rename, the git line is split at " b/" and leaves
    // the quotes in the new name until "rename to" replaces it with the unquoted one.
    const Case cases[] = {
        {"deleted file",
         "diff --git a/x b/x\ndeleted file mode 100644\n--- a/x\n+++ /dev/null\n",
         {"x", "", "100644", "", false, {}}},
        {"/dev/null does not empty a name the git line set",
         "diff --git a/x b/x\n--- a/x\n+++ /dev/null\n",
         {"x", "x", "", "", false, {}}},
        {"new file",
         "diff --git a/n b/n\nnew file mode 100755\nindex 0000000..e69de29\n",
         {"", "n", "", "100755", false, {}}},
        {"mode change",
         "diff --git a/m b/m\nold mode 100644\nnew mode 100755\n",
         {"m", "m", "100644", "100755", false, {}}},
        {"rename with quoted names",
         "diff --git a/o b/\"n\\tx\"\nsimilarity index 90%\nrename from o\n"
         "rename to \"n\\tx\"\n",
         {"o", "n\tx", "", "", false, {}}},
        {"copy", "diff --git a/o b/c\ncopy from o\ncopy to c\n", {"o", "c", "", "", false, {}}},
        {"binary",
         "diff --git a/b b/b\nBinary files a/b and b/b differ\n",
         {"b", "b", "", "", true, {}}},
        {"binary patch data",
         "diff --git a/b b/b\nGIT binary patch\nliteral 0\n",
         {"b", "b", "", "", true, {}}},
        {"names with a space",
         "diff --git a/my file b/my file\n",
         {"my file", "my file", "", "", false, {}}},
        {"plain unified diff with time stamps",
         "--- x.c\t2024-01-01 10:00:00\n+++ y.c\t2024-01-02 10:00:00\n",
         {"x.c", "y.c", "", "", false, {}}},
        {"CRLF header lines",
         "diff --git a/x b/x\r\nold mode 100644\r\nnew mode 100755\r\n",
         {"x", "x", "100644", "100755", false, {}}},
    };
    for (const Case& c : cases) {
        const ParsedPatch p = ParsePatch(c.text);
        ASSERT_FALSE(p.error) << c.what;
        ASSERT_EQ(p.files.size(), 1u) << c.what;
        EXPECT_EQ(p.files[0], c.want) << c.what;
    }
}

TEST(ParsePatch, FileBoundaries) {
    // "---" starts a new file once the current one has hunks; text between
    // files is ignored.
    const ParsedPatch p = ParsePatch(
        "intro text\n--- a/x\n+++ b/x\n@@ -1 +1 @@\n-a\n+b\n--- a/y\n+++ b/y\n@@ -0,0 +1 @@\n+c\n");
    ASSERT_FALSE(p.error);
    // The first hunk ends by its counts, so "--- a/y" is read as a header and not as a removed
    // line.
    ASSERT_EQ(p.files.size(), 2u);
    EXPECT_EQ(p.files[1].OldName, "y");
    // "+c" uses up the counts, so the empty last piece is left to the outer pass, which skips it
    // instead of storing a blank context line.
    EXPECT_EQ(p.files[1].Hunks[0].Lines, (std::vector<std::string>{"+c"}));
}

TEST(GitNames, Cases) {
    struct Case {
        std::string rest;
        std::optional<std::pair<std::string, std::string>> want;
    };
    // The halves of "a/old b/new" are equal in length but not in name, so it falls through to the
    // search for " b/". The escapes \303\251 are the two UTF-8 bytes of one letter. An opening
    // quote with no end gives no names, without trying the other forms.
    const Case cases[] = {
        {"a/x b/x", std::pair{"x", "x"}},
        {"a/my file b/my file", std::pair{"my file", "my file"}},
        {"a/old b/new", std::pair{"old", "new"}},
        {"\"a/t\\tx\" \"b/t\\tx\"", std::pair{"t\tx", "t\tx"}},
        {"\"a/\\303\\251\" \"b/\\303\\251\"", std::pair{"\xc3\xa9", "\xc3\xa9"}},
        {"a/plain \"b/q\\\"x\"", std::pair{"plain", "q\"x"}},
        {"\"a/broken", std::nullopt},
        {"nothing-to-split", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = gitNames(c.rest);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.rest;
        if (got) {
            EXPECT_EQ(got->oldName, c.want->first) << c.rest;
            EXPECT_EQ(got->newName, c.want->second) << c.rest;
        }
    }
}

TEST(PatchNames, UnquoteAndSides) {
    EXPECT_EQ(unquoteName("\"a\\tb\\n\\\\\\\"\\101\""), "a\tb\n\\\"A");
    // The expected bytes are two literals because \xa9 followed directly by A would be read as one
    // longer hex escape.
    EXPECT_EQ(unquoteName("\"\\u00e9\\x41\""),
              "\xc3\xa9"
              "A");
    // Text that cannot be decoded comes back unchanged, quotes and backslashes included.
    EXPECT_EQ(unquoteName("\"unclosed"), "\"unclosed");
    EXPECT_EQ(unquoteName("\"bad \\q\""), "\"bad \\q\"");
    EXPECT_EQ(unquoteName("plain"), "plain");

    EXPECT_EQ(patchName(" a/x.c\t2024-01-01", "a/"), "x.c");
    // Spaces before the tab git writes after such a name are part of it.
    EXPECT_EQ(patchName("a/trail \t", "a/"), "trail ");
    EXPECT_EQ(patchName("a/trail  ", "a/"), "trail");
    EXPECT_EQ(patchName("/dev/null", "a/"), "");
    EXPECT_EQ(patchName("\"b/q\\\"\"", "b/"), "q\"");
    EXPECT_EQ(patchName("`b/raw\\n`", "b/"), "raw\\n");
    EXPECT_EQ(patchName("'x'", "a/"), "x");
    EXPECT_EQ(patchName("other", "a/"), "other");
}

TEST(ParseHunkHeader, Fields) {
    const auto h = parseHunkHeader("@@ -10,0 +11,3 @@  int f() ");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->oldStart, 10);
    EXPECT_EQ(h->oldLines, 0);
    EXPECT_EQ(h->newStart, 11);
    EXPECT_EQ(h->newLines, 3);
    EXPECT_EQ(h->section, "int f()");
    // The minus marks the old side, and the plus after it is the number's own sign. The count left
    // out reads as 1, unlike the written 0 above.
    const auto bare = parseHunkHeader("@@ -+4 +5 @@");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->oldStart, 4);
    EXPECT_EQ(bare->oldLines, 1);
}

}  // namespace
}  // namespace tolva::diff

namespace tolva::diff {
namespace {

// Damaged patches: cut, with bytes changed and lines repeated, they are read,
// applied and written without a fault, and any error names a line.
TEST(ParsePatch, DamagedTextsAreHandled) {
    // Holds quoted names, modes, a count left out, an end-of-file marker and a new file, so that
    // random edits can reach many of the rules.
    const std::string sample =
        "diff --git \"a/t\\tx\" \"b/t\\tx\"\nold mode 100644\nnew mode 100755\nindex 1..2\n"
        "--- \"a/t\\tx\"\n+++ \"b/t\\tx\"\n@@ -1,3 +1,3 @@ sec\n a\n-b\n+c\n d\n"
        "@@ -10 +10,2 @@\n-x\n+y\n+z\n\\ No newline at end of file\n"
        "diff --git a/n b/n\nnew file mode 100644\n--- /dev/null\n+++ b/n\n@@ -0,0 +1 @@\n+q\n";
    // Mostly bytes that the reader acts on, so an edit is more likely to change how a line is read
    // than just its content.
    const char noise[] = {'@', '-', '+', ' ', '\\', '\n', '\r', '"', '0', '9', ',', 'a', '\t'};
    for (uint64_t seed : tolva::testing::seeds(99, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(seed);
        for (int round = 0; round < 3000; ++round) {
            std::string text = sample;
            for (int k = 0, edits = 1 + static_cast<int>(rng() % 6); k < edits; ++k) {
                // `at` may equal the size: resize, insert and substr accept that, while
                // overwriting a byte needs the check below. Adding 1 also avoids a remainder by
                // zero once the text has been cut to nothing.
                const size_t at = rng() % (text.size() + 1);
                switch (rng() % 4) {
                    case 0:
                        text.resize(at);
                        break;
                    case 1:
                        if (at < text.size()) text[at] = noise[rng() % std::size(noise)];
                        break;
                    case 2:
                        text.insert(at, 1, noise[rng() % std::size(noise)]);
                        break;
                    default:
                        // Repeats up to 39 bytes in place, which can double a line or a header;
                        // substr stops at the end of the text.
                        text.insert(at, text.substr(at, rng() % 40));
                        break;
                }
            }
            const ParsedPatch p = ParsePatch(text);
            if (p.error) {
                EXPECT_TRUE(p.error->message.starts_with("line ")) << p.error->message;
            }
            // Files read before an error are used as well. The results are dropped, because
            // damaged input has no fixed answer; what counts is that each call returns.
            for (const FilePatch& f : p.files) {
                (void)f.Apply("a\nb\nd\n");
                (void)f.Apply("");
                (void)ParsePatch(f.Format());
            }
        }
    }
}

}  // namespace
}  // namespace tolva::diff
