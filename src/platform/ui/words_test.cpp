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

}  // namespace
}  // namespace tolva::platform::ui
