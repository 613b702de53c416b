/*
 * Runs copy and paste on small editors and checks the text, the fixture's clipboard and the
 * process-wide record afterwards. The record outlives the editors, so the fixture clears it around
 * each test, and editors made by `on` in one test share both it and the clipboard. Many tests
 * assign `sels` between the copy and the paste, because the place and number of the carets decide
 * how the text goes in. A seeded test on random texts checks that a paste right after a cut undoes
 * it.
 */
#include "editor/edit/clipboard.h"

#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"
#include "editor/edit/assist_testing.h"

namespace tolva::editor {
namespace {

using testing::caret;
using testing::editorWith;
using testing::heads;
using testing::range;

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { resetClipboard(); }
    void TearDown() override { resetClipboard(); }

    // An editor on `text` whose window clipboard is `system`.
    Editor on(std::string text, std::vector<Sel> sels) {
        Editor e = editorWith(std::move(text), {}, std::move(sels));
        // The editor keeps a pointer to the fixture's member, so it must not be used beyond the
        // test that made it.
        e.services.clipboard = &system;
        return e;
    }

    platform::ui::MemoryClipboard system;
};

// Offset 5 is column 1 of "two", whose line with its break takes bytes 4 up to 8; the cut removes
// those. Pasted with the caret at 2, the line goes in at 0, the start of the caret's line, and its
// 4 bytes move the head from 2 to 6.
TEST_F(Clipboard, WholeLineCutAndPasteAbove) {
    Editor e = on("one\ntwo\nthree", {caret(5)});
    copy(e, true);
    EXPECT_EQ(e.view.text.String(), "one\nthree");
    EXPECT_EQ(system.text(), "two\n");
    EXPECT_EQ(clipboard().pieces, std::vector<std::string>{"two\n"});
    EXPECT_EQ(clipboard().lines, std::vector<bool>{true});

    e.sels = {caret(2)};
    paste(e, system.text(), true);
    EXPECT_EQ(e.view.text.String(), "two\none\nthree");
    EXPECT_EQ(heads(e), std::vector<int64_t>{6});  // same column, one line down
}

// The piece is 3 bytes long, "cd" and the added line feed. It goes in at offset 3, the start of
// the line, so the head moves from 4 to 7 and ends up on the lower copy.
TEST_F(Clipboard, CopyOfALineDuplicatesItAbove) {
    Editor e = on("ab\ncd", {caret(4)});
    copy(e, false);
    EXPECT_EQ(e.view.text.String(), "ab\ncd");
    EXPECT_EQ(system.text(), "cd\n");  // the last line gets its line feed
    paste(e, system.text(), true);
    EXPECT_EQ(e.view.text.String(), "ab\ncd\ncd");
    EXPECT_EQ(heads(e), std::vector<int64_t>{7});
}

// No break follows the last line, so the cut takes the one before it; otherwise an empty line
// would stay behind. A single line has neither, and only its text goes.
TEST_F(Clipboard, CutOfTheLastLineTakesTheBreakBeforeIt) {
    Editor e = on("ab\ncd", {caret(4)});
    copy(e, true);
    EXPECT_EQ(e.view.text.String(), "ab");
    EXPECT_EQ(system.text(), "cd\n");

    Editor only = on("solo", {caret(1)});
    copy(only, true);
    EXPECT_EQ(only.view.text.String(), "");
    EXPECT_EQ(system.text(), "solo\n");
}

TEST_F(Clipboard, PiecesGoBackToTheirSelections) {
    Editor e = on("aa x\nbb y\ncc z", {range(0, 2), range(5, 7), range(10, 12)});
    copy(e, false);
    EXPECT_EQ(system.text(), "aa\nbb\ncc");
    EXPECT_EQ(clipboard().lines, (std::vector<bool>{false, false, false}));

    // One caret per piece, at the line ends. Each piece adds 2 bytes, so the heads move by 2, 4
    // and 6.
    e.sels = {caret(4), caret(9), caret(14)};
    paste(e, system.text(), true);
    EXPECT_EQ(e.view.text.String(), "aa xaa\nbb ybb\ncc zcc");
    EXPECT_EQ(heads(e), (std::vector<int64_t>{6, 13, 20}));

    // Two carets: the whole joined text at both.
    Editor two = on("1\n2", {caret(1), caret(3)});
    // Neither the three pieces nor the three lines agree with two carets, so nothing is dealt out
    // even with `distribute`.
    paste(two, system.text(), true);
    EXPECT_EQ(two.view.text.String(), "1aa\nbb\ncc\n2aa\nbb\ncc");
}

TEST_F(Clipboard, MixedPiecesAndWholeLines) {
    Editor e = on("ab\ncd\nef", {range(0, 1), caret(4)});
    copy(e, false);
    // The whole-line piece already ends with a break; the word gets one.
    EXPECT_EQ(system.text(), "a\ncd\n");
    e.sels = {caret(1), caret(7)};
    paste(e, system.text(), true);
    // The word goes in at its caret; the line goes above the second caret's line.
    EXPECT_EQ(e.view.text.String(), "aab\ncd\ncd\nef");
    // The first head is 1 + 1 for the word; the second is 7 + 1 + 3, for the word before it and
    // the 3-byte line put above it.
    EXPECT_EQ(heads(e), (std::vector<int64_t>{2, 11}));
}

TEST_F(Clipboard, TextFromElsewhereIsDistributedByLines) {
    struct Case {
        const char* name;
        const char* text;
        int carets;
        const char* want;
    };
    const Case cases[] = {
        {"one line each", "x\ny\nz", 3, "1x\n2y\n3z\n4"},
        {"a final break does not count", "x\ny\nz\n", 3, "1x\n2y\n3z\n4"},
        {"CR LF and lone CR", "x\r\ny\rz", 3, "1x\n2y\n3z\n4"},
        {"counts differ: whole text everywhere", "x\ny\nz", 4,
         "1x\ny\nz\n2x\ny\nz\n3x\ny\nz\n4x\ny\nz"},
    };
    for (const Case& c : cases) {
        // Caret i stands at 1 + 2 * i, just after its digit, since each digit and its break take
        // two bytes.
        std::vector<Sel> sels;
        for (int i = 0; i < c.carets; i++)
            sels.push_back(caret(1 + 2 * i));
        Editor e = on("1\n2\n3\n4", sels);
        paste(e, c.text, true);
        EXPECT_EQ(e.view.text.String(), c.want) << c.name;
    }
    // The host's insertion never distributes.
    Editor host = on("1\n2", {caret(1), caret(3)});
    // Two lines for two carets would agree, so it is the false flag alone that keeps the text
    // whole.
    paste(host, "x\ny", false);
    EXPECT_EQ(host.view.text.String(), "1x\ny\n2x\ny");
}

TEST_F(Clipboard, OnlyTheExactCopiedTextUsesThePieces) {
    Editor e = on("ab\ncd", {caret(1)});
    copy(e, false);  // "ab\n", whole line
    // Column 1 of "cd" tells the two ways of pasting apart: the record's line would go above,
    // while plain text splits the line between "c" and "d".
    e.sels = {caret(4)};
    paste(e, "ab\n\n", true);  // an added final line feed: plain text
    EXPECT_EQ(e.view.text.String(), "ab\ncab\n\nd");

    // A clipboard that rewrote the breaks as CR LF still matches.
    Editor crlf = on("ab\ncd", {caret(1)});
    copy(crlf, false);
    // Taken as plain text, this would split the first line at the caret instead of adding a line
    // above it.
    paste(crlf, "ab\r\n", true);
    EXPECT_EQ(crlf.view.text.String(), "ab\nab\ncd");
}

// There is one piece for two carets. Being a whole line, it goes above the line of each; as plain
// text it would split "cd" at the second caret.
TEST_F(Clipboard, WholeLinesSpreadOverMoreCarets) {
    Editor e = on("ab\ncd", {caret(1)});
    copy(e, false);
    e.sels = {caret(0), caret(4)};
    paste(e, system.text(), true);
    EXPECT_EQ(e.view.text.String(), "ab\nab\nab\ncd");
}

// Two pieces but a single mark: used as pieces they would give "1a2b". The text goes in whole at
// both carets instead.
TEST_F(Clipboard, ARecordWithoutAMarkPerPieceIsIgnored) {
    clipboard() = {"a\nb", {"a", "b"}, {false}};
    Editor e = on("12", {caret(1), caret(2)});
    paste(e, "a\nb", false);
    EXPECT_EQ(e.view.text.String(), "1a\nb2a\nb");
}

TEST_F(Clipboard, CutThenPasteRestoresTheText) {
    for (uint64_t seed : tolva::testing::seeds(112, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        auto pick = [&rng](int64_t lo, int64_t hi) {
            return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
        };
        int checked = 0;
        for (int round = 0; round < 50; round++) {
            std::string text;
            const int64_t lines = pick(1, 6);
            for (int64_t l = 0; l < lines; l++) {
                // Each line repeats a letter of its own, so that a piece put back on the wrong
                // line changes the text. A length of 0 gives empty lines.
                text += std::string(static_cast<size_t>(pick(0, 6)), static_cast<char>('a' + l));
                if (l + 1 < lines || pick(0, 1)) text += "\n";
            }
            // Disjoint selections with room between them, so that no two carets
            // meet after the cut; carets only on lines that are not the last.
            std::vector<Sel> sels;
            const auto len = static_cast<int64_t>(text.size());
            for (int64_t at = pick(0, 3); at < len; at += pick(2, 6)) {
                const int64_t end = std::min(len, at + pick(0, 3));
                const bool lastLine = text.find('\n', static_cast<size_t>(at)) == std::string::npos;
                // A caret on the last line does not round-trip: cutting "cd" from "ab\ncd" leaves
                // "ab", and the paste then puts "cd\n" above it. Later positions are on the last
                // line too, so the loop ends here.
                if (end == at && lastLine) break;
                sels.push_back(range(at, end));
                // Stepping on from the end leaves at least 2 bytes before the next start.
                at = end;
            }
            if (sels.empty()) continue;
            Editor e = on(text, sels);
            const std::vector<Sel> before = e.sels;
            copy(e, true);
            if (e.sels.size() != before.size()) continue;  // whole lines cut at neighbouring carets
            paste(e, system.text(), true);
            EXPECT_EQ(e.view.text.String(), text) << "round " << round;
            checked++;
        }
        // Skipped rounds check nothing, so more than half of the 50 have to reach the paste for
        // the seed to count.
        EXPECT_GT(checked, 25);
    }
}

TEST_F(Clipboard, ReadOnlyCopiesButNeitherCutsNorPastes) {
    Editor e = on("ab\ncd", {caret(1)});
    e.options.readOnly = true;
    copy(e, true);
    EXPECT_EQ(e.view.text.String(), "ab\ncd");
    EXPECT_EQ(system.text(), "ab\n");
    EXPECT_EQ(clipboard().pieces.size(), 1u);
    paste(e, "x", true);
    EXPECT_EQ(e.view.text.String(), "ab\ncd");
}

TEST_F(Clipboard, EmptyPastesNothingAndResetForgets) {
    Editor e = on("ab", {caret(1)});
    paste(e, "", true);
    EXPECT_EQ(e.view.text.String(), "ab");
    copy(e, false);
    EXPECT_FALSE(clipboard().text.empty());
    resetClipboard();
    EXPECT_TRUE(clipboard().text.empty());
    EXPECT_TRUE(clipboard().pieces.empty());
    EXPECT_TRUE(clipboard().lines.empty());
    // Without a window nothing is written or read.
    Editor lone = editorWith("ab", {}, {caret(1)});
    // The record is filled all the same: that part of a copy does not depend on a window.
    copy(lone, false);
    EXPECT_EQ(lone.services.readClipboard(), "");
    EXPECT_EQ(clipboard().text, "ab\n");
}

}  // namespace
}  // namespace tolva::editor
