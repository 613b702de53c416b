/*
 * Checks the cluster stepping of graphemeRight and graphemeLeft on short UTF-8 strings with known
 * byte offsets. Two helpers walk a whole text, one from the start and one from the end, and a
 * table compares the stops they collect. Further tests cover regional-indicator runs entered part
 * way, offsets outside the text, and the rune classes that extends accepts.
 */
#include "editor/edit/grapheme.h"

#include <gtest/gtest.h>

#include <vector>

#include "rope/tree.h"

namespace tolva::editor {
namespace {

rope::Text text(std::string_view s) {
    return rope::Text(rope::Build(s));
}

// Cluster boundaries found stepping right from 0, and stepping left from the end.
std::vector<int64_t> rightStops(const rope::Text& t) {
    // The loop ends because each step is expected to move on; a graphemeRight that returned its
    // own offset inside the text would hang the test.
    std::vector<int64_t> out;
    for (int64_t at = 0; at < t.Len();) {
        at = graphemeRight(t, at);
        out.push_back(at);
    }
    return out;
}

std::vector<int64_t> leftStops(const rope::Text& t) {
    std::vector<int64_t> out;
    for (int64_t at = t.Len(); at > 0;) {
        at = graphemeLeft(t, at);
        out.push_back(at);
    }
    return out;
}

#define FLAG_A "\U0001F1E9\U0001F1EA"  // two regional indicators
#define FLAG_B "\U0001F1EB\U0001F1F7"

// Stops are byte offsets, and the left list runs backwards to 0. For the combining acute, e takes
// one byte and the mark two, so the stops are 3 and 4 going right, 3 and 0 going left. The
// trailing joiner row differs by direction: one step of 4 going right, but a stop at 1 going left.
TEST(Grapheme, Steps) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<int64_t> right, left;
    };
    const Case cases[] = {
        {"ascii", "ab", {1, 2}, {1, 0}},
        {"combining acute", "e\u0301x", {3, 4}, {3, 0}},
        {"two marks", "a\u0301\u0323", {5}, {0}},
        {"enclosing mark", "1\u20DD", {4}, {0}},
        {"spacing mark", "\u0915\u093E", {6}, {0}},
        {"variation selector", "\u2764\uFE0F!", {6, 7}, {6, 0}},
        {"skin tone", "\U0001F44D\U0001F3FD", {8}, {0}},
        {"joiner emoji", "\U0001F469\u200D\U0001F4BB", {11}, {0}},
        {"joiner family with tones", "\U0001F468\U0001F3FB\u200D\U0001F469", {15}, {0}},
        {"tag sequence", "\U0001F3F4\U000E0067\U000E0062\U000E007F", {16}, {0}},
        {"two flags", FLAG_A FLAG_B, {8, 16}, {8, 0}},
        {"flag and a half", FLAG_A "\U0001F1EB", {8, 12}, {8, 0}},
        {"crlf", "a\r\nb", {1, 3, 4}, {3, 1, 0}},
        {"lf", "a\nb", {1, 2, 3}, {2, 1, 0}},
        {"lone cr", "\rb", {1, 2}, {1, 0}},
        {"leading mark", "\u0301a", {2, 3}, {2, 0}},
        {"trailing joiner", "a\u200D", {4}, {1, 0}},
        {"cjk", "中文", {3, 6}, {3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rope::Text t = text(c.text);
        EXPECT_EQ(rightStops(t), c.right);
        EXPECT_EQ(leftStops(t), c.left);
    }
}

TEST(Grapheme, FlagsPairFromTheStartOfTheRun) {
    rope::Text t = text("x" FLAG_A FLAG_B);
    // The text is one byte of x and four indicators of four bytes each, starting at 1, 5, 9 and
    // 13.
    EXPECT_EQ(regionalBefore(t, 17), 4);
    EXPECT_EQ(regionalBefore(t, 13), 3);
    EXPECT_EQ(regionalBefore(t, 1), 0);
    // From inside a pair the odd indicator stands alone.
    EXPECT_EQ(graphemeRight(t, 5), 9);
    EXPECT_EQ(graphemeRight(t, 9), 17);
    // Three indicators lie before 13, so the last of them is unpaired and the step covers four
    // bytes instead of eight.
    EXPECT_EQ(graphemeLeft(t, 13), 9);
}

TEST(Grapheme, OutOfRangeOffsets) {
    rope::Text t = text("ab");
    EXPECT_EQ(graphemeRight(t, 2), 2);
    EXPECT_EQ(graphemeRight(t, 10), 2);
    EXPECT_EQ(graphemeRight(t, -4), 1);
    EXPECT_EQ(graphemeLeft(t, 0), 0);
    EXPECT_EQ(graphemeLeft(t, -1), 0);
    EXPECT_EQ(graphemeLeft(t, 10), 1);
    EXPECT_EQ(graphemeRight(rope::Text(), 0), 0);
    EXPECT_EQ(graphemeLeft(rope::Text(), 3), 0);
}

TEST(Grapheme, Extends) {
    EXPECT_TRUE(extends(0x0301));
    EXPECT_TRUE(extends(0x20DD));
    EXPECT_TRUE(extends(0x093E));
    EXPECT_TRUE(extends(0xFE0F));
    EXPECT_TRUE(extends(0x1F3FB));
    EXPECT_TRUE(extends(0xE0020));
    // The joiner and the regional indicators are not extending runes, although both take part in
    // longer clusters.
    EXPECT_FALSE(extends(0x200D));
    EXPECT_FALSE(extends(U'a'));
    EXPECT_FALSE(extends(0x1F1E6));
}

}  // namespace
}  // namespace tolva::editor
