/*
 * Checks decoding from both ends, encoding and counting against fixed byte strings. The decode
 * tables pair the input with the expected rune and size, and lean on the limits of each length and
 * on malformed input, where one byte is given up at a time. The encoding test feeds its output
 * back through `decode`, so the two directions check each other.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace tolva::utf8 {
namespace {

struct DecodeCase {
    std::string_view bytes;
    char32_t rune;
    int size;
};

TEST(Utf8, DecodeFollowsGoRules) {
    const DecodeCase cases[] = {
        {"", 0, 0},
        {"a", 'a', 1},
        {"\x7f", 0x7F, 1},
        {"\xc3\xa9", 0xE9, 2},
        {"\xe4\xb8\x96", 0x4E16, 3},
        {"\xf0\x9f\x98\x80", 0x1F600, 4},
        {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
        // invalid: each gives one U+FFFD of one byte
        {"\x80", kRuneError, 1},
        {"\xbf", kRuneError, 1},
        {"\xc0\x80", kRuneError, 1},          // overlong
        {"\xc1\xbf", kRuneError, 1},          // overlong
        {"\xe0\x80\x80", kRuneError, 1},      // overlong
        {"\xed\xa0\x80", kRuneError, 1},      // surrogate
        {"\xf0\x80\x80\x80", kRuneError, 1},  // overlong
        {"\xf4\x90\x80\x80", kRuneError, 1},  // past U+10FFFF
        {"\xf5\x80\x80\x80", kRuneError, 1},
        {"\xff", kRuneError, 1},
        {"\xe4\xb8", kRuneError, 1},  // truncated
        {"\xe4\xb8x", kRuneError, 1},
        {"\xf0\x9f\x98", kRuneError, 1},
        {"\xef\xbf\xbd", kRuneError, 3},  // a real U+FFFD is three bytes
    };
    for (const auto& c : cases) {
        Decoded d = decode(c.bytes);
        // The bytes are printed with escapes, so a failure shows which row it came from even when
        // the input is not valid text.
        EXPECT_EQ(d.rune, c.rune) << ::testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(d.size, c.size) << ::testing::PrintToString(std::string(c.bytes));
    }
}

TEST(Utf8, DecodeLast) {
    // Here `rune` and `size` describe the end of `bytes`: "ab" expects the b, and a cut-off or
    // stray tail expects one error byte.
    const DecodeCase cases[] = {
        {"", 0, 0},
        {"ab", 'b', 1},
        {"a\xc3\xa9", 0xE9, 2},
        {"\xf0\x9f\x98\x80", 0x1F600, 4},
        {"\xe4\xb8", kRuneError, 1},
        {"\xc3\xa9\xa9", kRuneError, 1},  // stray continuation after a whole rune
        {"\x80\x80\x80\x80\x80", kRuneError, 1},
    };
    for (const auto& c : cases) {
        Decoded d = decodeLast(c.bytes);
        EXPECT_EQ(d.rune, c.rune) << ::testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(d.size, c.size) << ::testing::PrintToString(std::string(c.bytes));
    }
}

TEST(Utf8, EncodeRoundTripsAndReplacesInvalid) {
    // Both ends of the range, and the values on either side of a length change: 0x7FF takes two
    // bytes and 0x800 three, 0xFFFF three and 0x10000 four.
    for (char32_t r : {char32_t{0}, char32_t{'z'}, char32_t{0x7FF}, char32_t{0x800},
                       char32_t{0xFFFF}, char32_t{0x10000}, kMaxRune}) {
        std::string s = encode(r);
        EXPECT_EQ(static_cast<int>(s.size()), encodedLength(r));
        EXPECT_EQ(decode(s).rune, r);
    }
    // A surrogate and the first value past the maximum are both written as the three bytes of
    // U+FFFD.
    EXPECT_EQ(encode(0xD800), "\xef\xbf\xbd");
    EXPECT_EQ(encode(0x110000), "\xef\xbf\xbd");
}

TEST(Utf8, CountsRunesAndUnits) {
    EXPECT_EQ(count("").runes, 0);
    Counts ascii = count("hello, world, long enough for words");
    // 35 bytes are four whole words and a tail of three, so both loops of `isAscii` run.
    EXPECT_EQ(ascii.runes, 35);
    EXPECT_EQ(ascii.units, 35);
    // a, é, an emoji above U+FFFF, b, then one invalid byte
    Counts mixed = count(
        "a\xc3\xa9\xf0\x9f\x98\x80"
        "b\xff");
    // Nine bytes hold five runes; the emoji takes two units and the others one, which makes six.
    EXPECT_EQ(mixed.runes, 5);
    EXPECT_EQ(mixed.units, 6);
    // The seventeenth byte falls to the tail loop; in the next string the high byte is the last
    // one of the second word.
    EXPECT_TRUE(isAscii("0123456789abcdef!"));
    EXPECT_FALSE(isAscii("0123456789abcde\x80"));
}

}  // namespace
}  // namespace tolva::utf8
