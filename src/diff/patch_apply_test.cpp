/*
 * Checks applying, run extraction and writing of patches on tables of small literal cases, without
 * a repository. Hunks are built as aggregates in field order: old start, old count, new start, new
 * count, section, body. The text that Format writes is compared byte for byte and also fed to
 * ParsePatch, while hunkPatch, which writes its header lines differently, has a test of its own.
 */
#include <gtest/gtest.h>

#include "diff/patch.h"
#include "diff/testing.h"

namespace tolva::diff {
namespace {

// Apply reads only Binary and Hunks, so the name here has no effect on its result.
FilePatch withHunks(std::vector<PatchHunk> hunks) {
    FilePatch f;
    f.OldName = f.NewName = "x";
    f.Hunks = std::move(hunks);
    return f;
}

TEST(Apply, Results) {
    struct Case {
        const char* what;
        std::string old;
        std::vector<PatchHunk> hunks;
        std::string want;
    };
    const Case cases[] = {
        {"a change in the middle", "a\nb\nc\n", {{2, 1, 2, 1, "", {"-b", "+x"}}}, "a\nx\nc\n"},
        {"two hunks",
         "a\nb\nc\nd\n",
         {{1, 1, 1, 1, "", {"-a", "+A"}}, {4, 1, 4, 2, "", {" d", "+e"}}},
         "A\nb\nc\nd\ne\n"},
        {"removing the last line of a text without a final break",
         "a\nb",
         {{1, 2, 1, 1, "", {" a", "-b", "\\ No newline at end of file"}}},
         "a\n"},
        {"adding to an empty text a line without a break",
         "",
         {{0, 0, 1, 1, "", {"+x", "\\ No newline at end of file"}}},
         "x"},
        {"a final break added",
         "a\nb",
         {{2, 1, 2, 1, "", {"-b", "\\ No newline at end of file", "+b"}}},
         "a\nb\n"},
        {"the old text's missing break is kept when no hunk reaches the end",
         "a\nb\nc",
         {{1, 1, 1, 1, "", {"-a", "+z"}}},
         "z\nb\nc"},
        {"a context line marked bare keeps the end bare",
         "a\nb",
         {{1, 2, 1, 2, "", {"-a", "+x", " b", "\\ No newline at end of file"}}},
         "x\nb"},
        {"insertion at the top", "a\n", {{0, 0, 1, 1, "", {"+top"}}}, "top\na\n"},
        {"carriage returns are matched and kept",
         "a\r\nb\r\n",
         {{2, 1, 2, 1, "", {"-b\r", "+c\r"}}},
         "a\r\nc\r\n"},
        {"deleting everything", "a\nb\n", {{1, 2, 0, 0, "", {"-a", "-b"}}}, ""},
    };
    for (const Case& c : cases) {
        const Result<std::string> got = withHunks(c.hunks).Apply(c.old);
        // Stops the test on an error, since *got below needs a value.
        ASSERT_TRUE(got) << c.what << ": " << got.error().message;
        EXPECT_EQ(*got, c.want) << c.what;
    }
}

TEST(Apply, Errors) {
    struct Case {
        std::string old;
        std::vector<PatchHunk> hunks;
        std::string want;
    };
    const Case cases[] = {
        {"a\n", {{5, 1, 5, 1, "", {"-a", "+b"}}}, "ui: hunk at line 5 out of place"},
        {"a\nb\n",
         {{2, 1, 2, 1, "", {"-b", "+c"}}, {1, 1, 1, 1, "", {"-a", "+d"}}},
         "ui: hunk at line 1 out of place"},
        {"a\nb\n",
         {{1, 2, 1, 2, "", {" a", "-x", "+y"}}},
         "ui: hunk at line 1 does not match line 2"},
        {"a\n", {{1, 3, 1, 1, "", {" a", "-b", "-c"}}}, "ui: hunk at line 1 does not match line 2"},
        {"a\n", {{-3, 1, 1, 1, "", {"-a", "+b"}}}, "ui: hunk at line -3 out of place"},
        {"a\n",
         {{INT64_MIN, 1, 1, 1, "", {"-a", "+b"}}},
         "ui: hunk at line -9223372036854775808 out of place"},
        {"a\n",
         {{INT64_MAX, 1, 1, 1, "", {"-a", "+b"}}},
         "ui: hunk at line 9223372036854775807 out of place"},
    };
    for (const Case& c : cases) {
        const Result<std::string> got = withHunks(c.hunks).Apply(c.old);
        ASSERT_FALSE(got) << c.want;
        EXPECT_EQ(got.error().message, c.want);
    }
    // The binary check comes before anything else, so neither hunks nor a matching text are
    // needed.
    FilePatch binary;
    binary.Binary = true;
    EXPECT_EQ(binary.Apply("x").error().message, "ui: binary patch");
}

TEST(PatchRuns, RunsOfChangedLines) {
    std::vector<Hunk> hunks;
    const std::vector<std::string> lines{
        " a", "-b", "+B", "+C", " d", "", "+e", "\\ No newline at end of file", " f", "-g"};
    // " a" moves the counts to 11 and 21, where the first run begins; " d" closes it and moves on
    // to 13 and 24. The empty line and the "\" line move neither count, so "+e" sits at 24 and "
    // f" leads to 14 and 26. The last run has no context line after it and is added once the loop
    // is over.
    patchRuns(hunks, 10, 20, lines);
    EXPECT_EQ(hunks, (std::vector<Hunk>{{11, 12, 21, 23}, {13, 13, 24, 25}, {14, 15, 26, 26}}));
}

TEST(Format, Texts) {
    struct Case {
        const char* what;
        FilePatch patch;
        std::string want;
    };
    // The fields are old name, new name, old mode, new mode, binary flag and hunks. Only a count
    // of 1 is left out of a header, so an empty side still shows as "0,0". Without hunks there are
    // no "---" and "+++" lines, and a missing side is written as /dev/null there but borrows the
    // other name on the "diff --git" line.
    const Case cases[] = {
        {"nothing to write", {"x", "x", "", "", false, {}}, ""},
        {"mode change only",
         {"m", "m", "100644", "100755", false, {}},
         "diff --git a/m b/m\nold mode 100644\nnew mode 100755\n"},
        {"counts of 1 are left out; section; empty body line",
         {"x",
          "x",
          "",
          "",
          false,
          {{3, 1, 3, 1, "int f()", {"-a", "+b"}}, {9, 2, 9, 2, "", {"", "-c", "+d"}}}},
         "diff --git a/x b/x\n--- a/x\n+++ b/x\n@@ -3 +3 @@ int f()\n-a\n+b\n"
         "@@ -9,2 +9,2 @@\n \n-c\n+d\n"},
        {"a name with a space gets a tab on the file lines only",
         {"my file", "my file", "", "", false, {{1, 1, 1, 1, "", {"-a", "+b"}}}},
         "diff --git a/my file b/my file\n--- a/my file\t\n+++ b/my file\t\n@@ -1 +1 @@\n-a\n+b\n"},
        {"bytes above ~ are quoted with the prefix inside",
         {"\xc3\xa9", "\xc3\xa9", "", "", false, {{1, 1, 1, 1, "", {"-a", "+b"}}}},
         "diff --git \"a/\\303\\251\" \"b/\\303\\251\"\n--- \"a/\\303\\251\"\n"
         "+++ \"b/\\303\\251\"\n@@ -1 +1 @@\n-a\n+b\n"},
        {"new file",
         {"", "n", "", "100644", false, {{0, 0, 1, 1, "", {"+x"}}}},
         "diff --git a/n b/n\nnew file mode 100644\n--- /dev/null\n+++ b/n\n@@ -0,0 +1 @@\n+x\n"},
        {"new file without a mode is a plain diff",
         {"", "n", "", "", false, {{0, 0, 1, 1, "", {"+x"}}}},
         "--- /dev/null\n+++ b/n\n@@ -0,0 +1 @@\n+x\n"},
        {"deleted file",
         {"d", "", "100644", "", false, {{1, 1, 0, 0, "", {"-x"}}}},
         "diff --git a/d b/d\ndeleted file mode 100644\n--- a/d\n+++ /dev/null\n@@ -1 +0,0 "
         "@@\n-x\n"},
        {"rename with quoting",
         {"o\"", "n\\", "", "", false, {}},
         "diff --git \"a/o\\\"\" \"b/n\\\\\"\nrename from \"o\\\"\"\nrename to \"n\\\\\"\n"},
        {"binary",
         {"b", "b", "", "", true, {}},
         "diff --git a/b b/b\nBinary files a/b and b/b differ\n"},
        {"control bytes",
         {"t\tn\nz\x01", "t\tn\nz\x01", "100644", "100755", false, {}},
         "diff --git \"a/t\\tn\\nz\\001\" \"b/t\\tn\\nz\\001\"\nold mode 100644\nnew mode "
         "100755\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.patch.Format(), c.want) << c.what;
}

// Each hunk's counts agree with its body here, and the names include spaces, quotes, a tab and
// bytes above ASCII.
TEST(Format, ParseReadsBackWhatFormatWrites) {
    const FilePatch patches[] = {
        {"my file", "my file", "", "", false, {{1, 1, 1, 1, "", {"-a", "+b"}}}},
        {"\xc3\xa9 \"q\"",
         "\xc3\xa9 \"q\"",
         "",
         "",
         false,
         {{1, 2, 1, 2, "f", {" a\r", "-b", "+c", "\\ No newline at end of file"}}}},
        {"", "new file", "", "100755", false, {{0, 0, 1, 2, "", {"+x", "+"}}}},
        {"gone", "", "100644", "", false, {{1, 1, 0, 0, "", {"-x"}}}},
        {"m", "m", "100644", "100755", false, {}},
        {"from dir/a", "to dir/b", "", "", false, {{4, 3, 4, 3, "", {" a", "-b", "+c", " "}}}},
        {"bin", "bin", "", "", true, {}},
        {"tab\there", "tab\there", "", "", false, {{1, 1, 1, 1, "", {"-a", "+b"}}}},
    };
    for (const FilePatch& f : patches) {
        const std::string text = f.Format();
        const ParsedPatch back = ParsePatch(text);
        ASSERT_FALSE(back.error) << text;
        // Guards files[0] below.
        ASSERT_EQ(back.files.size(), 1u) << text;
        FilePatch want = f;
        // An empty body line is written as a single space and read back as one.
        for (PatchHunk& h : want.Hunks) {
            for (std::string& line : h.Lines) {
                if (line.empty()) line = " ";
            }
        }
        // Compares every field, modes and section included, not just the hunks.
        EXPECT_EQ(back.files[0], want) << text;
    }
}

TEST(HunkPatch, QuotesThePathEverywhere) {
    const PatchHunk h{3, 1, 3, 1, "section", {"-a", "+b", "\\ No newline at end of file"}};
    // Unlike Format, hunkPatch writes a count of 1 in full ("3,1") and drops the section.
    EXPECT_EQ(hunkPatch("dir/x.c", h),
              "diff --git a/dir/x.c b/dir/x.c\n--- a/dir/x.c\n+++ b/dir/x.c\n@@ -3,1 +3,1 @@\n"
              "-a\n+b\n\\ No newline at end of file\n");
    // A line break in the name cannot start a header line of its own.
    const PatchHunk small{1, 1, 1, 1, "", {"-a", "+b"}};
    EXPECT_EQ(hunkPatch("x\n+++ b/other", small),
              "diff --git \"a/x\\n+++ b/other\" \"b/x\\n+++ b/other\"\n"
              "--- \"a/x\\n+++ b/other\"\n+++ \"b/x\\n+++ b/other\"\n@@ -1,1 +1,1 @@\n-a\n+b\n");
    // A space alone brings no quotes, only a tab after the name on the "---" and "+++" lines.
    EXPECT_EQ(
        hunkPatch("sp ace", small),
        "diff --git a/sp ace b/sp ace\n--- a/sp ace\t\n+++ b/sp ace\t\n@@ -1,1 +1,1 @@\n-a\n+b\n");
}

}  // namespace
}  // namespace tolva::diff
