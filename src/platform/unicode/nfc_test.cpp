/*
 * Runs toNfc over a table of byte strings that covers composition, mark order and invalid bytes
 * between runs.
 */
#include "platform/unicode/nfc.h"

#include <gtest/gtest.h>

namespace tolva::platform::unicode {
namespace {

TEST(NfcTest, Composes) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\xFF"
    // followed directly by "e" would read as one escape. In the mark order case, U+0323 has the
    // lower combining class, so it moves ahead of U+0307 and composes with "a".
    const Case cases[] = {
        {"ASCII", "plain/path.txt", "plain/path.txt"},
        {"e + combining acute", "e\xCC\x81", "\xC3\xA9"},
        {"already composed", "\xC3\xA9", "\xC3\xA9"},
        {"Hangul jamo to a syllable", "\xE1\x84\x80\xE1\x85\xA1", "\xEA\xB0\x80"},
        {"marks put in order", "a\xCC\x87\xCC\xA3", "\xE1\xBA\xA1\xCC\x87"},
        {"singleton Ohm sign to Omega", "\xE2\x84\xA6", "\xCE\xA9"},
        {"composition exclusion stays apart", "\xE0\xA4\x95\xE0\xA4\xBC",
         "\xE0\xA4\x95\xE0\xA4\xBC"},
        {"invalid bytes kept between runs",
         "e\xCC\x81\xFF"
         "e\xCC\x81",
         "\xC3\xA9\xFF\xC3\xA9"},
        {"a stray continuation byte",
         "\x80"
         "A\xCC\x8A",
         "\x80\xC3\x85"},
        {"truncated sequence at the end", "o\xCC\x88\xE2\x82", "\xC3\xB6\xE2\x82"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toNfc(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace tolva::platform::unicode
