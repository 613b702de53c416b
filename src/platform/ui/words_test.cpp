#include "platform/ui/words.h"

#include <gtest/gtest.h>

#include <string>

namespace tolva::platform::ui {
namespace {

TEST(Words, RunOfOneClassAroundAByte) {
    struct Case {
        std::string text;
        std::size_t at;
        ByteRange want;
    };
    const Case cases[] = {
        {"", 0, {0, 0}},
        {"alpha beta", 2, {0, 5}},
        {"alpha beta", 5, {5, 6}},      // the space
        {"alpha beta", 10, {6, 10}},    // at the end: the word before
        {"alpha beta", 99, {6, 10}},    // past the end: clamped
        {"snake_case2", 0, {0, 11}},    // underscore and digits join
        {"a.b", 1, {1, 2}},             // punctuation alone
        {"x == y", 3, {2, 4}},          // a run of punctuation
        {"caf\xC3\xA9 ok", 1, {0, 5}},  // non-ASCII letters are word characters
        {"\xE4\xB8\xAD\xE6\x96\x87 a", 3, {0, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordAround(c.text, c.at), c.want) << c.text << " at " << c.at;
}

TEST(Words, ClusterAroundAByteKeepsMarksJoinersAndModifiers) {
    // "e" + U+0301, a family joined by U+200D, a thumb with a skin tone, a
    // heart with its emoji selector.
    const std::string accent = "xe\xCC\x81y";
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    const std::string heart = "\xE2\x9D\xA4\xEF\xB8\x8F!";
    struct Case {
        const std::string* text;
        std::size_t at;
        ByteRange want;
    };
    const Case cases[] = {
        {&accent, 1, {1, 1}},                            // before the letter: a boundary
        {&accent, 2, {1, 4}},                            // between the letter and its mark
        {&accent, 4, {4, 4}},    {&family, 4, {0, 11}},  // before the joiner
        {&family, 7, {0, 11}},                           // after it
        {&family, 11, {11, 11}}, {&thumb, 4, {0, 8}},   {&heart, 3, {0, 6}},
        {&heart, 6, {6, 6}},     {&heart, 99, {7, 7}},  // past the end: clamped
    };
    for (const Case& c : cases)
        EXPECT_EQ(clusterAround(*c.text, c.at), c.want) << *c.text << " at " << c.at;
}

}  // namespace
}  // namespace tolva::platform::ui
