/*
 * Checks word and character comparison against tables of string pairs with the ranges expected on
 * each side. Both tables go through one helper that takes the comparison as a function pointer.
 * Expected ranges are half-open byte offsets, so characters outside ASCII count by their UTF-8
 * length.
 */
#include "diff/tokens.h"

#include <gtest/gtest.h>

#include "diff/testing.h"

namespace tolva::diff {
namespace {

using Ranges = std::vector<Range>;

// An empty range list means that nothing changed on that side, as for the old side of a pure
// insertion.
struct Case {
    const char* what;
    std::string a, b;
    Ranges wantA, wantB;
};

void check(Changed (*compare)(std::string_view, std::string_view), const Case& c) {
    // Both sides are checked even if the first differs, and the case's text names it in the
    // failure.
    const Changed got = compare(c.a, c.b);
    EXPECT_EQ(got.a, c.wantA) << c.what;
    EXPECT_EQ(got.b, c.wantB) << c.what;
}

TEST(Words, Tokens) {
    // Offsets follow from byte lengths: the two Chinese characters take three bytes each and the
    // space one, so the last word is {7, 11}. The literals with invalid bytes are split because
    // "b" is a hexadecimal digit and would otherwise be read into the \x escape before it.
    const Case cases[] = {
        {"equal", "foo bar", "foo bar", {}, {}},
        {"second word differs", "foo bar", "foo baz", {{4, 7}}, {{4, 7}}},
        {"a change inside a word covers the word", "hello", "hellp", {{0, 5}}, {{0, 5}}},
        {"first and third of three differ: the gap holds a non-space",
         "a-b-c",
         "x-b-y",
         {{0, 1}, {4, 5}},
         {{0, 1}, {4, 5}}},
        {"changes separated by blanks only join", "a b c", "x y c", {{0, 3}}, {{0, 3}}},
        {"a line break is a token of its own and never joins",
         "a\nb",
         "x\ny",
         {{0, 1}, {2, 3}},
         {{0, 1}, {2, 3}}},
        {"white space runs are tokens", "a  b", "a b", {{1, 3}}, {{1, 2}}},
        {"punctuation is one token per rune", "f(x)", "f[x]", {{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}},
        {"letters of any script make words", "中文 text", "中文 test", {{7, 11}}, {{7, 11}}},
        {"digits and underscores are word characters", "a_1 b", "a_2 b", {{0, 3}}, {{0, 3}}},
        {"an invalid byte is one token",
         "a\xff"
         "b",
         "a\xfe"
         "b",
         {{1, 2}},
         {{1, 2}}},
        {"invalid bytes between words", "ab \xff cd", "ab \xfe cd", {{3, 4}}, {{3, 4}}},
        {"insertion only", "ab", "ab cd", {}, {{2, 5}}},
        {"emoji are single tokens", "go 👍 now", "go 👎 now", {{3, 7}}, {{3, 7}}},
    };
    for (const Case& c : cases)
        check(Words, c);
}

TEST(Chars, Tokens) {
    // A mark widens its letter's range: "e" at byte 3 with a two-byte accent gives {3, 6} against
    // {3, 4} without it. In the joiner case the first emoji takes four bytes and the joiner three,
    // so only {7, 11} differs. Where one of two invalid bytes is dropped, the old side has {1, 2}
    // and the new side nothing.
    const Case cases[] = {
        {"one letter", "cat", "cut", {{1, 2}}, {{1, 2}}},
        {"a letter keeps its combining accent", "cafe\u0301", "cafe", {{3, 6}}, {{3, 4}}},
        {"several accents stay with their letter", "a\u0301\u0323b", "ab", {{0, 5}}, {{0, 1}}},
        {"the joiner stays with the rune before it; the next starts a token",
         "\U0001F468\u200D\U0001F469",
         "\U0001F468\u200D\U0001F467",
         {{7, 11}},
         {{7, 11}}},
        {"a variation selector stays with its rune",
         "\u2764\uFE0F!",
         "\u2764!",
         {{0, 6}},
         {{0, 3}}},
        {"a spacing mark starts its own token", "\u0915\u093F", "\u0915\u093E", {{3, 6}}, {{3, 6}}},
        {"an enclosing mark stays with its rune", "1\u20E3", "1", {{0, 4}}, {{0, 1}}},
        {"invalid bytes are one token each",
         "a\xff\xfe"
         "b",
         "a\xfe"
         "b",
         {{1, 2}},
         {}},
        {"mixed scripts", "abc中", "abd中", {{2, 3}}, {{2, 3}}},
    };
    for (const Case& c : cases)
        check(Chars, c);
}

}  // namespace
}  // namespace tolva::diff
