/*
 * Checks the text index and its helpers on small strings whose offsets can be counted by hand.
 * Multi-byte characters, a CRLF, blank lines and out-of-range offsets are mixed in, since those
 * are where byte and character counts part. Tables of cases print their input on failure.
 */
#include "platform/shell/access_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tolva::platform::shell::atspi {
namespace {

TEST(AccessText, LinesAndOffsetsCountCharactersNotBytes) {
    // The lines start at characters 0, 7, 12 and 13; the text has 16 characters in 21 bytes, as
    // "é" takes two and the Chinese characters three each.
    const std::string s = "héllo\r\n中文 x\n\nend";
    TextIndex t(s);
    EXPECT_EQ(t.chars(), 16);
    EXPECT_EQ(t.lines(), 4);
    EXPECT_EQ(t.lineOf(0), 0);
    EXPECT_EQ(t.lineOf(6), 0);  // the LF of the CRLF
    EXPECT_EQ(t.lineOf(7), 1);
    EXPECT_EQ(t.lineStart(1), 7);
    EXPECT_EQ(t.lineEnd(0), 5);  // before the CR
    EXPECT_EQ(t.lineEnd(1), 11);
    EXPECT_EQ(t.lineStart(2), 12);
    // A blank line starts and ends at the same offset.
    EXPECT_EQ(t.lineEnd(2), 12);
    EXPECT_EQ(t.lineEnd(3), 16);
    EXPECT_EQ(t.slice({7, 9}), "中文");
    EXPECT_EQ(t.at(1), U'é');
    EXPECT_EQ(t.at(16), 0u);
    // Both ends are clamped, so the whole text comes back.
    EXPECT_EQ(t.slice({-5, 99}), s);
}

TEST(AccessText, BoundariesAsReadersAskForThem) {
    // The lines start at 0, 13 and 25, and the text ends at 26. Offset 15 is the "r" of "return".
    const std::string s = "int main() {\n  return 0;\n}";
    TextIndex t(s);
    struct Case {
        std::int64_t at;
        Boundary b;
        CharRange want;
    };
    const Case cases[] = {
        {1, Boundary::character, {1, 2}},      {1, Boundary::wordStart, {0, 4}},  // "int "
        {5, Boundary::wordStart, {4, 15}},                                        // "main() {\n  "
        {5, Boundary::wordEnd, {3, 8}},                                           // " main"
        {15, Boundary::lineStart, {13, 25}},                                      // "  return 0;\n"
        {15, Boundary::lineEnd, {12, 24}},                                        // "\n  return 0;"
        {26, Boundary::lineStart, {25, 26}},  // the last line, no break
        {0, Boundary::sentenceStart, {0, 13}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.atOffset(c.at, c.b), c.want) << c.at << " " << int(c.b);
    // The neighbours of line {13, 25}; past the last line or before the first, the range is empty
    // and sits at that end of the text.
    EXPECT_EQ(t.beforeOffset(15, Boundary::lineStart), (CharRange{0, 13}));
    EXPECT_EQ(t.afterOffset(15, Boundary::lineStart), (CharRange{25, 26}));
    EXPECT_EQ(t.afterOffset(26, Boundary::lineStart), (CharRange{26, 26}));
    EXPECT_EQ(t.beforeOffset(0, Boundary::lineStart), (CharRange{0, 0}));
    EXPECT_EQ(t.stringAt(16, Granularity::word), (CharRange{15, 21}));
    // Ends at 24, before the break, where lineStart's range ends at 25.
    EXPECT_EQ(t.stringAt(16, Granularity::line), (CharRange{13, 24}));
}

TEST(AccessText, EmptyText) {
    // Even empty text has one line, so line lookups have an entry to find, and offset 3 is clamped
    // to 0.
    TextIndex t("");
    EXPECT_EQ(t.chars(), 0);
    EXPECT_EQ(t.lines(), 1);
    EXPECT_EQ(t.atOffset(0, Boundary::lineStart), (CharRange{0, 0}));
    EXPECT_EQ(t.atOffset(3, Boundary::wordStart), (CharRange{0, 0}));
    EXPECT_EQ(t.slice({0, 4}), "");
}

TEST(AccessText, ChangesFoundInCharacters) {
    struct Case {
        std::string before, after;
        std::int64_t at, removed, inserted;
        std::string removedText, insertedText;
    };
    // Equal texts report the change at their end with nothing removed or inserted; in a run of
    // equal letters the prefix wins, which puts the insertion last.
    const Case cases[] = {
        {"abc", "abXc", 2, 0, 1, "", "X"},
        {"abc", "ac", 1, 1, 0, "b", ""},
        {"中文", "中x文", 1, 0, 1, "", "x"},
        // Two characters sharing a first byte are told whole.
        {"a中", "a之", 1, 1, 1, "中", "之"},
        {"aaa", "aaaa", 3, 0, 1, "", "a"},
        {"same", "same", 4, 0, 0, "", ""},
        {"", "new", 0, 0, 3, "", "new"},
    };
    for (const Case& c : cases) {
        const TextChange t = textChange(c.before, c.after);
        EXPECT_EQ(t.at, c.at) << c.before << " -> " << c.after;
        EXPECT_EQ(t.removed, c.removed) << c.before << " -> " << c.after;
        EXPECT_EQ(t.inserted, c.inserted) << c.before << " -> " << c.after;
        EXPECT_EQ(t.removedText, c.removedText) << c.before << " -> " << c.after;
        EXPECT_EQ(t.insertedText, c.insertedText) << c.before << " -> " << c.after;
    }
}

TEST(AccessText, SendableTextKeepsItsCharacterCount) {
    // The NUL is added as a char because a string literal would end at it. The last two bytes are
    // a cut-off three-byte character, and each becomes its own U+FFFD: six bytes in, six
    // characters out.
    std::string bad = std::string("a\xff") + '\0' + "b\xe4\xb8";
    makeSendable(bad);
    EXPECT_EQ(bad, "a\uFFFD\uFFFDb\uFFFD\uFFFD");
    // Valid text comes back unchanged.
    std::string good = "中文 ok";
    makeSendable(good);
    EXPECT_EQ(good, "中文 ok");
}

}  // namespace
}  // namespace tolva::platform::shell::atspi
