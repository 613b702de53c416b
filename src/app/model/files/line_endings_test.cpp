/*
 * Checks how text is split into editor text plus one line ending, and how endings are named and
 * switched. Some tests feed the split's text to an editor buffer, set the split's ending on it,
 * and look at what the buffer reports.
 */
#include "app/model/files/line_endings.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/document/buffer.h"

namespace tolva::app {
namespace {

TEST(SplitLines, ChoosesOneEnding) {
    std::string hundredLf;
    for (int i = 0; i < 100; ++i)
        hundredLf += "line\n";
    struct Case {
        const char* name;
        std::string text;
        std::string loaded;
        std::string ending;
    };
    // One CRLF outweighs a hundred LFs, so the choice goes by kind and not by count: CRLF if there
    // is one, else LF, and CR only when it is the sole kind. CR-only text is also the one case
    // whose loaded text differs: its CRs become LFs, and CR survives only in `ending`.
    const Case cases[] = {
        {"one CRLF among LFs", hundredLf + "x\r\n", hundredLf + "x\r\n", "\r\n"},
        {"CR and LF, no CRLF", "a\rb\nc", "a\rb\nc", "\n"},
        {"LF then CR apart", "a\n\rb", "a\n\rb", "\n"},
        {"CR only", "a\rb\r", "a\nb\n", "\r"},
        {"no break", "abc", "abc", "\n"},
        {"empty", "", "", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = splitLines(c.text);
        EXPECT_EQ(got.text, c.loaded);
        EXPECT_EQ(got.ending, c.ending);
    }
}

// Loaded into the editor's buffer and given the chosen ending everywhere, a
// mixed text writes back with that one ending.
TEST(SplitLines, MixedTextWritesBackWithOneEnding) {
    // The three kinds of break give the lines a, b, c and d, and the single CRLF decides the
    // ending.
    auto split = splitLines("a\nb\rc\r\nd");
    editor::Buffer b(split.text);
    b.SetLineEnding(split.ending);
    EXPECT_EQ(b.LineCount(), 4);
    EXPECT_EQ(b.LineEnding(), "\r\n");
    EXPECT_FALSE(b.MixedLineEndings());
}

// What the set_line_ending commands rely on: an ending change alone makes a
// clean buffer modified, and changing back makes it clean again.
TEST(LineEndingTable, SwitchingEndingsAndBack) {
    auto split = splitLines("a\nb\n");
    editor::Buffer b(split.text);
    b.SetLineEnding(split.ending);
    // Marked as saved after the loaded ending is set, so LF is the clean state the two switches
    // below are measured against.
    b.MarkSaved();
    const LineEnding& windows = lineEndingTable()[0];
    const LineEnding& unix = lineEndingTable()[1];
    b.SetLineEnding(windows.text);
    EXPECT_TRUE(b.Modified());
    // windows.text is CRLF, so the flag is false and the buffer's own ending comes back.
    EXPECT_EQ(documentEnding(windows.text == "\r", b.LineEnding()), "\r\n");
    b.SetLineEnding(unix.text);
    EXPECT_FALSE(b.Modified());
}

TEST(LineEndingTable, RowsAndButtonNames) {
    auto table = lineEndingTable();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].commandID(), "set_line_ending windows");
    EXPECT_EQ(table[1].commandID(), "set_line_ending unix");
    EXPECT_EQ(table[2].commandID(), "set_line_ending cr");
    Messages en;
    // `label` points to a member function of Messages, so it needs an object to be called on.
    EXPECT_EQ((en.*table[2].label)(), "Mac OS 9");
    EXPECT_EQ(endingName("\r"), "CR");
    EXPECT_EQ(endingName("\r\n"), "CRLF");
    EXPECT_EQ(endingName("\n"), "LF");
    EXPECT_EQ(endingName(""), "LF");
    // With the flag set the answer is CR although the ending passed in is LF, which fits CR-only
    // text being loaded with LFs.
    EXPECT_EQ(documentEnding(true, "\n"), "\r");
    EXPECT_EQ(documentEnding(false, "\r\n"), "\r\n");
}

}  // namespace
}  // namespace tolva::app
