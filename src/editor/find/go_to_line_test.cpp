#include "editor/find/go_to_line.h"

#include <gtest/gtest.h>

#include <string>

#include "rope/tree.h"

namespace tolva::editor {
namespace {

// 100 lines; line 12 (index 11) reads "aé b"; the primary caret is on index 9.
class GoToLineTarget : public ::testing::Test {
protected:
    GoToLineTarget() {
        std::string s;
        for (int i = 0; i < 100; i++) {
            if (i > 0) s += '\n';
            s += i == 11 ? "aé b" : "line " + std::to_string(i);
        }
        doc = rope::Text(rope::Build(s));
        const int64_t caret = doc.LineStart(9) + 2;
        sels = {{0, 0, -1, 2}, {caret, caret, -1, 5}};
    }

    LineTarget at(std::string text) const {
        GoToLine g;
        g.text = std::move(text);
        return g.target(doc, sels);
    }

    rope::Text doc;
    std::vector<Sel> sels;
};

// In "aé b" the é takes two bytes, so "12:3" skips two characters and lands on byte 3, while
// "12:99" stops at the line's 5 bytes. The smallest int64_t is refused because its sign is taken
// off first and the remaining digits are out of range.
TEST_F(GoToLineTarget, Grammar) {
    struct Case {
        const char* text;
        LineTarget want;
    };
    const Case cases[] = {
        {"5", {4, 0, true}},
        {"+5", {14, 0, true}},
        {"-5", {4, 0, true}},
        {"-20", {0, 0, true}},
        {"+500", {99, 0, true}},
        {"500", {99, 0, true}},
        {"0", {0, 0, true}},
        {"-0", {9, 0, true}},
        {"--5", {14, 0, true}},
        {"+-5", {4, 0, true}},
        {"12:3", {11, 3, true}},
        {"12:2", {11, 1, true}},
        {"12:99", {11, 5, true}},
        {"12:0", {11, 0, true}},
        {"12:x", {11, 0, true}},
        {"12:", {11, 0, true}},
        {"12:-3", {11, 0, true}},
        {"  12 : 3  ", {11, 3, true}},
        {"+ 5", {14, 0, true}},
        {"\t7\u3000", {6, 0, true}},
        {"+2:4", {11, 4, true}},
        {"9223372036854775807", {99, 0, true}},
        {"-9223372036854775808", {}},
        {"+9223372036854775807", {99, 0, true}},
        {"-9223372036854775807", {0, 0, true}},
        {"9223372036854775808", {}},
        {"abc", {}},
        {"+", {}},
        {"", {}},
        {"   ", {}},
        {":3", {}},
        {"5x", {}},
        {"1 2", {}},
        {"+ +5", {14, 0, true}},
        {"0x10", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LineTarget got = at(c.text);
        EXPECT_EQ(got.ok, c.want.ok);
        // For refused input only `ok` is compared.
        if (c.want.ok) {
            EXPECT_EQ(got.line, c.want.line);
            EXPECT_EQ(got.col, c.want.col);
        }
    }
}

TEST(GoToLineRecord, FreshStateAndEmptyText) {
    GoToLine g;
    EXPECT_FALSE(g.open);
    EXPECT_EQ(g.preview, -1);
    g.text = "3";
    // A one-line text clamps every line to 0.
    EXPECT_EQ(g.target(rope::Text(), std::vector<Sel>{{0, 0, -1, 0}}), (LineTarget{0, 0, true}));
    g.text = "+3:4";
    EXPECT_EQ(g.target(rope::Text(rope::Build("héllo")), std::vector<Sel>{{5, 5, -1, 0}}),
              (LineTarget{0, 4, true}));
}

}  // namespace
}  // namespace tolva::editor
