/*
 * Feeds escape sequences, keys, mouse events and pasted text to a Screen and compares the cells,
 * line text, cursor, scroll-back and reply bytes it then exposes. Replies and encoded input gather
 * in one buffer that takeOutput empties, so a test takes them before it checks the next step.
 * Tables of cases build a new Screen per case, since colours, modes and margins last from one feed
 * to the next. Two tables call cleanTitle and pathFromFileUrl directly, without a Screen.
 */
#include "platform/terminal/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "base/random_testing.h"

namespace tolva::platform::terminal {
namespace {

// Cells are compared field by field, so the unused r, g and b must be zero to match.
CellColor indexed(int i) {
    return {CellColor::Kind::Indexed, static_cast<std::uint8_t>(i), 0, 0, 0};
}
CellColor rgb(int r, int g, int b) {
    return {CellColor::Kind::Rgb, 0, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
}

TEST(Screen, EscapesGiveTheirCells) {
    struct Case {
        const char* name;
        std::string input;
        Cell want;
    };
    // Colour codes map to palette entries: 31 is entry 1 (31 - 30), and 102 is bright background
    // entry 10 (102 - 100 + 8).
    const Case cases[] = {
        {"plain", "x", Cell{U'x', {}, {}, 0, 1}},
        {"ansi red", "\x1b[31mx", Cell{U'x', indexed(1), {}, 0, 1}},
        {"bright bg", "\x1b[102mx", Cell{U'x', {}, indexed(10), 0, 1}},
        {"256 fg", "\x1b[38;5;208mx", Cell{U'x', indexed(208), {}, 0, 1}},
        {"24-bit fg and bg", "\x1b[38;2;1;2;3;48;2;250;251;252mx",
         Cell{U'x', rgb(1, 2, 3), rgb(250, 251, 252), 0, 1}},
        {"bold italic", "\x1b[1;3mx", Cell{U'x', {}, {}, attrs::Bold | attrs::Italic, 1}},
        {"underline strike reverse", "\x1b[4;9;7mx",
         Cell{U'x', {}, {}, attrs::Underline | attrs::Strike | attrs::Reverse, 1}},
        {"reset", "\x1b[1;31m\x1b[0mx", Cell{U'x', {}, {}, 0, 1}},
        {"wide", "世", Cell{U'世', {}, {}, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen, because an attribute set by one case would still apply to the next.
        Screen s(4, 10);
        s.feed(c.input);
        EXPECT_EQ(s.cell(0, 0), c.want);
    }
}

TEST(Screen, WideCharacterTakesTwoCellsAndShowsOnce) {
    Screen s(2, 10);
    // The letter a takes column 0, the wide character columns 1 and 2, and b column 3, which
    // leaves the cursor at 4.
    s.feed("a世b");
    EXPECT_EQ(s.cell(0, 1).width, 2);
    EXPECT_EQ(s.cell(0, 2).width, 0);
    EXPECT_EQ(s.cell(0, 3).ch, U'b');
    EXPECT_EQ(s.lineText(0), "a世b");
    EXPECT_EQ(s.cursorCol(), 4);
}

TEST(Screen, LinesScrollIntoScrollbackAndBack) {
    Screen s(3, 10);
    s.feed("\x1b[32mone\x1b[0m\r\ntwo\r\nthree\r\nfour");
    ASSERT_EQ(s.scrollbackLines(), 1u);
    EXPECT_EQ(s.lineText(0), "one");
    EXPECT_EQ(s.lineText(1), "two");
    EXPECT_EQ(s.lineText(3), "four");
    std::vector<Cell> cells;
    s.line(0, cells);
    EXPECT_EQ(cells[0].fg, indexed(2));

    // Taller: the scrolled line comes back, colours kept.
    s.resize(4, 10);
    EXPECT_EQ(s.scrollbackLines(), 0u);
    EXPECT_EQ(s.lineText(0), "one");
    EXPECT_EQ(s.cell(0, 0).fg, indexed(2));
    // The returning line pushes the rows down by one, and the cursor moves with its text from row
    // 2 to row 3.
    EXPECT_EQ(s.cursorRow(), 3);
}

TEST(Screen, ScrollbackStaysUnderItsCap) {
    for (auto seed : testing::seeds(1, 8)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        ScreenLimits limits;
        limits.scrollbackBytes = static_cast<std::size_t>(4096 + rng.below(20000));
        // With at least 10 columns, the longest text fed, eight characters, does not wrap, so one
        // feed makes one line.
        int cols = 10 + static_cast<int>(rng.below(60));
        Screen s(5, cols, limits);
        std::uint64_t fed = 0;
        int lines = 100 + static_cast<int>(rng.below(400));
        // Each line ends in a line break, so the cursor waits on an empty fifth row and four fed
        // lines stay on screen. After 100 lines, 96 have scrolled off, kept or dropped.
        for (int i = 0; i < lines; ++i) {
            s.feed("line " + std::to_string(i) + "\r\n");
            ++fed;
            ASSERT_LE(s.scrollbackBytes(), limits.scrollbackBytes);
        }
        // Every line is either dropped, kept, or still on screen, in order.
        EXPECT_EQ(s.firstLine() + s.scrollbackLines(), fed - 4);
        if (s.scrollbackLines() > 0) {
            // The texts are numbered from 0 just as the lines are, so the oldest kept line carries
            // the number firstLine() gives.
            EXPECT_EQ(s.lineText(0), "line " + std::to_string(s.firstLine()));
        }
    }
}

TEST(Screen, TitleIsCleanedAndCut) {
    struct Case {
        const char* name;
        std::string raw;
        std::size_t max;
        std::string want;
    };
    // The literals are split because a hex escape swallows any hex digits after it: \x01 followed
    // by b would read as \x1b. The bytes c2 9b encode one control character, U+009B, and go
    // together. "ab世" has 2 + 3 bytes, so a limit of 4 falls inside the last character and drops
    // it whole.
    const Case cases[] = {
        {"plain", "hello", 256, "hello"},
        {"controls removed",
         "a\x01"
         "b\x7f"
         "c\xc2\x9b"
         "d",
         256, "abcd"},
        {"cut at a character boundary", "ab世", 4, "ab"},
        {"exact fit", "ab世", 5, "ab世"},
        {"invalid bytes become replacement", "a\xff", 256, "a\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanTitle(c.raw, c.max), c.want);
    }

    Screen s(2, 10);
    std::vector<std::string> seen;
    s.onTitle = [&](const std::string& t) { seen.push_back(t); };
    s.feed("\x1b]0;first\x07");
    // The first title ended in BEL, this one ends in ESC and a backslash; both terminators must
    // work. Its 1000 characters are cut to the default titleBytes of 256.
    s.feed("\x1b]2;" + std::string(1000, 'x') + "\x1b\\");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "first");
    EXPECT_EQ(seen[1], std::string(256, 'x'));
    EXPECT_EQ(s.title(), seen[1]);
}

TEST(Screen, DirectoryReportsAndClipboardRequests) {
    Screen s(2, 10);
    s.feed("\x1b]7;file://host/tmp/a%20b\x07");
    // The report is kept undecoded, %20 included; turning it into a path is left to
    // pathFromFileUrl.
    EXPECT_EQ(s.reportedDir(), "file://host/tmp/a%20b");
    // A clipboard request is taken and has no effect, nor any answer.
    s.feed("\x1b]52;c;?\x07\x1b]52;c;aGVsbG8=\x07");
    EXPECT_EQ(s.takeOutput(), "");
    EXPECT_EQ(s.lineText(0), "");
}

TEST(Screen, FileUrlsBecomeLocalPaths) {
    struct Case {
        std::string url;
        std::string want;
    };
    // The scheme matches in either case, and a host other than the local one gives no path. An
    // encoded slash is decoded like any other byte, but %00 rejects the URL, as a path cannot hold
    // a zero byte. A broken or cut escape stays as written.
    const Case cases[] = {
        {"file:///tmp/x", "/tmp/x"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"file://me/tmp/a%20b%2Fc", "/tmp/a b/c"},
        {"FILE:///tmp", "/tmp"},
        {"file://other/tmp", ""},
        {"http://me/tmp", ""},
        {"file://me", ""},
        {"file:///a%00b", ""},
        {"file:///bad%zz", "/bad%zz"},
        {"file:///trail%2", "/trail%2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(pathFromFileUrl(c.url, "me"), c.want);
    }
}

TEST(Screen, KeysAndPasteEncode) {
    Screen s(2, 10);
    s.key(TermKey::Up, 0);
    s.key(TermKey::Enter, 0);
    s.key(TermKey::Function, 0, 5);
    s.unichar(U'c', termmods::Ctrl);
    s.unichar(U'é', 0);
    // In order: cursor up, carriage return, F5, Ctrl+C as byte 3, and é as its two UTF-8 bytes.
    EXPECT_EQ(s.takeOutput(), "\x1b[A\r\x1b[15~\x03\xc3\xa9");

    s.paste("a\nb");
    // A pasted line break goes out as a carriage return, the byte Enter sends; below, \r\n gives
    // one, not two.
    EXPECT_EQ(s.takeOutput(), "a\rb");
    s.feed("\x1b[?2004h");
    s.paste("x\r\ny");
    EXPECT_EQ(s.takeOutput(), "\x1b[200~x\ry\x1b[201~");
}

TEST(Screen, MouseReportsOnlyWhenAsked) {
    Screen s(5, 10);
    s.mouseMove(1, 2, 0);
    s.mouseButton(1, true, 0);
    EXPECT_EQ(s.takeOutput(), "");
    // Mode 1000 asks for button reports and 1006 for their SGR form.
    s.feed("\x1b[?1000h\x1b[?1006h");
    EXPECT_EQ(s.mouseMode(), MouseMode::Click);
    s.mouseMove(1, 2, 0);
    s.mouseButton(1, true, 0);
    s.mouseButton(1, false, 0);
    // The move itself gives no report in click mode but sets the position the buttons report. Row
    // 1, column 2 become 3;2, column first and counted from 1; M is a press and m a release.
    EXPECT_EQ(s.takeOutput(), "\x1b[<0;3;2M\x1b[<0;3;2m");
    s.feed("\x1b[?1000l");
    s.mouseButton(1, true, 0);
    EXPECT_EQ(s.takeOutput(), "");
}

TEST(Screen, ClearKeepsTheCursorLine) {
    Screen s(4, 10);
    // Ten lines on four rows leave l7 to l9 above the cursor's row and seven lines in the
    // scroll-back.
    for (int i = 0; i < 10; ++i)
        s.feed("l" + std::to_string(i) + "\r\n");
    s.feed("$ cmd");
    ASSERT_GT(s.scrollbackLines(), 0u);
    auto first = s.firstLine();
    auto kept = s.scrollbackLines();
    s.clear();
    EXPECT_EQ(s.scrollbackLines(), 0u);
    // The three rows above the cursor count as dropped too: 0 + 7 + 3 = 10, the number the prompt
    // line had before, so line numbers stay valid across a clear.
    EXPECT_EQ(s.firstLine(), first + kept + 3);
    EXPECT_EQ(s.lineText(0), "$ cmd");
    EXPECT_EQ(s.lineText(1), "");
    EXPECT_EQ(s.cursorRow(), 0);
    EXPECT_EQ(s.cursorCol(), 5);
    // Clearing must not send the program bytes it did not ask for.
    EXPECT_EQ(s.takeOutput(), "");
}

// Output that drove libvterm out of its bounds or into an endless loop: fed
// whole and a byte at a time, then resized both ways, read and cleared, it
// leaves a screen within its bounds.
TEST(Screen, HostileOutputKeepsTheScreenWhole) {
    struct Case {
        const char* name;
        std::string output;
    };
    // The counts are chosen around integer limits: 4294967296 is 2^32, which wraps to 0 in 32
    // bits, and 2147483647 is the largest 32-bit int. The last case sets margins at rows 8 to 10,
    // which the first resize below, to 4 rows, leaves outside the screen.
    const Case cases[] = {
        {"40 parameters", "\x1b[38;2" + std::string(40, ';') + "1mx"},
        {"40 sub-parameters", "\x1b[4" + std::string(40, ':') + "3mx"},
        {"repeat before any character", "\x1b[5b"},
        {"repeat of a zero-width character", "\xe2\x80\x8b\x1b[5b"},
        {"repeat of a wide character at the right edge", "\x1b[1;10H世\x1b[9b"},
        {"string terminator split across reads", "\x1b]2;t\x1b\\\x1bP$qm\x1b\\"},
        {"UTF-8 cut short before ASCII",
         "\xe4\xb8"
         "a\xe4"
         "b"},
        {"C1 controls as UTF-8, then erases", "\xc2\x80\xc2\x9b\x1b[K\x1b[5X\x1b[2@"},
        {"huge counts", "\x1b[99999999999999999999L\x1b[4294967296@\x1b[2147483647S"},
        {"margins then a smaller screen", "\x1b[8;10r\x1b[?69h\x1b[7;9s\x1b[10;1H\n\n\n"},
    };
    for (const auto& c : cases) {
        // A byte at a time, every sequence straddles several feeds, so its state must survive
        // between calls.
        for (bool byByte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byByte ? ", a byte at a time" : ", whole"));
            Screen s(10, 10);
            if (byByte) {
                for (char b : c.output)
                    s.feed(std::string_view(&b, 1));
            } else {
                s.feed(c.output);
            }
            // The sizes shrink and grow in both directions; the single column asked for is below
            // the screen's minimum of two.
            for (auto [rows, cols] : {std::pair{4, 3}, std::pair{12, 1}, std::pair{3, 12}}) {
                s.resize(rows, cols);
                s.feed("\n\n\nab世\x1b[3b\r\n");
                ASSERT_GE(s.cursorRow(), 0);
                ASSERT_LT(s.cursorRow(), s.rows());
                ASSERT_LE(s.cursorCol(), s.cols());
            }
            // The texts are not compared; the loop reads lines that were stored at different
            // widths.
            for (std::size_t i = 0; i < s.lineCount(); ++i)
                (void)s.lineText(i);
            s.clear();
            EXPECT_EQ(s.scrollbackLines(), 0u);
            EXPECT_EQ(s.cursorRow(), 0);
        }
    }
}

TEST(Screen, WideCharacterPoppedIntoANarrowerScreen) {
    // "ab世" scrolls off 10 columns wide and comes back at 3, where the wide
    // character would sit in the last column: it comes back blank.
    Screen s(2, 10);
    s.feed("ab\xe4\xb8\x96\r\n\r\nx");
    ASSERT_EQ(s.scrollbackLines(), 1u);
    // Going to one row first keeps the line in the scroll-back while the width drops to 3; growing
    // afterwards brings it back into the narrow screen.
    s.resize(1, 3);
    s.resize(4, 3);
    EXPECT_EQ(s.lineText(0), "ab");
    // A cell of width 2 here would need a following cell in column 3, which does not exist.
    EXPECT_EQ(s.cell(0, 2).width, 1);
}

TEST(Screen, SequencesSplitAcrossReadsAct) {
    Screen s(3, 20);
    std::vector<std::string> titles;
    s.onTitle = [&](const std::string& t) { titles.push_back(t); };
    // The cuts fall inside the title, between ESC and the backslash that ends it, and inside the
    // repeat sequence. That one repeats a three more times, giving four.
    for (std::string_view piece : {"\x1b]2;long ti", "tle\x1b", "\\a\x1b[", "3b"})
        s.feed(piece);
    EXPECT_EQ(titles, std::vector<std::string>{"long title"});
    EXPECT_EQ(s.lineText(0), "aaaa");
    for (std::string_view piece : {"\x1b]7;file:///t", "mp/x\a"})
        s.feed(piece);
    EXPECT_EQ(s.reportedDir(), "file:///tmp/x");
    // A status request still gets its answer.
    (void)s.takeOutput();
    // This asks for the scrolling margins; the answer 1;3 is the whole three-row screen.
    s.feed("\x1bP$q");
    s.feed("r\x1b\\");
    EXPECT_EQ(s.takeOutput(), "\x1bP1$r1;3r\x1b\\");
}

TEST(Screen, AScrollingRegionOfOneLineIsIgnored) {
    // vttest's "funny scroll regions": twenty lines after one, all shown.
    Screen s(6, 20);
    // If the one-row region were honoured, each line break would scroll that row and the three
    // texts would replace one another in it.
    s.feed("\x1b[0;1r\x1b[1;1Hone\r\ntwo\r\nthree");
    EXPECT_EQ(s.lineText(0), "one");
    EXPECT_EQ(s.lineText(2), "three");
    EXPECT_EQ(s.scrollbackLines(), 0u);
}

TEST(Screen, ClearInsideTheProgramsMarginsStillReachesTheTop) {
    // Origin mode with a scrolling region: a plain cursor move would land on
    // the region's first row.
    Screen s(6, 10);
    // In origin mode row 2 counts from the region's top, row 3, so the prompt lands on the fourth
    // row, two columns in. That indent is why the line reads "  $" after the clear.
    s.feed("one\r\ntwo\r\n\x1b[3;5r\x1b[?6h\x1b[2;3H$ ");
    s.clear();
    EXPECT_EQ(s.cursorRow(), 0);
    EXPECT_EQ(s.lineText(0), "  $");
}

TEST(Screen, ACursorSavedOnALargerScreenComesBackInside) {
    struct Case {
        const char* name;
        std::string before, after;
    };
    // Both cases save the cursor at row 9, column 19, counted from 0. On the 4 by 5 screen the
    // restore must stop at row 3, column 4.
    const Case cases[] = {
        {"DECRC",
         "\x1b[10;20H\x1b"
         "7",
         "\x1b"
         "8"},
        {"leaving the alternate screen", "\x1b[10;20H\x1b[?1049h", "\x1b[?1049l"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(10, 20);
        s.feed(c.before);
        s.resize(4, 5);
        s.feed(c.after);
        EXPECT_EQ(s.cursorRow(), 3);
        EXPECT_EQ(s.cursorCol(), 4);
        // Inserts and scrolls at the cursor now act inside the screen.
        s.feed("\x1b[5@\x1b[2L\x1b[3P\x1b[2Mx");
        EXPECT_EQ(s.cell(3, 4).ch, U'x');
    }
}

TEST(Screen, CursorOnADoubleWidthLineIsWhereTheStateHasIt) {
    // A restore past the line's half width is reported, then clamped back to
    // where the cursor was without a report.
    Screen s(4, 20);
    // The cursor is saved at column 17, then ESC # 6 makes the line double width, leaving 10
    // usable columns. The restore to 17 is therefore held at the last one, 9, where the cursor
    // already stood.
    s.feed("\x1b[1;18H\x1b[?1048h\x1b#6\x1b[1;10H\x1b[?1048l");
    EXPECT_EQ(s.cursorCol(), 9);
}

}  // namespace
}  // namespace tolva::platform::terminal
