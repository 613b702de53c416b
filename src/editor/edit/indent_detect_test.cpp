#include "editor/edit/indent_detect.h"

#include <gtest/gtest.h>

#include <string>

namespace tolva::editor {
namespace {

struct DetectCase {
    const char* name;
    std::string text;
    bool hardTabs;
    Indentation want;
};

TEST(DetectIndent, Table) {
    const DetectCase cases[] = {
        {"empty", "", false, {IndentStyle::none, 0}},
        {"no indented line", "a\nb\n\n   \n\t\nc", false, {IndentStyle::none, 0}},
        {"nested 2 then 4", "a\n  b\n    c\n  d\ne\n  f\n", false, {IndentStyle::spaces, 2}},
        {"four", "a\n    b\n        c\n    d\n", false, {IndentStyle::spaces, 4}},
        // Twelve spaces directly inside four is a step of eight.
        {"step of eight",
         "a\n    b\n            c\n            d\n",
         false,
         {IndentStyle::spaces, 8}},
        // Steps of 1, 5, 6 or 7 vote for nothing: the width falls back to 4.
        {"no voting step", "a\n b\n      c\n", false, {IndentStyle::spaces, 4}},
        // 2 and 4 each get one vote: the earlier step wins the tie.
        {"tie", "a\n  b\nc\n    d\n", false, {IndentStyle::spaces, 2}},
        {"three", "a\n   b\n      c\n", false, {IndentStyle::spaces, 3}},
        {"tabs", "a\n\tb\n\t\tc\n", false, {IndentStyle::tabs, 0}},
        // A run holding a tab anywhere is a tab line.
        {"space then tab", "a\n \tb\n  \tc\n", false, {IndentStyle::tabs, 0}},
        {"equal counts", "a\n\tb\nc\n    d\n", false, {IndentStyle::spaces, 4}},
        {"equal counts, hard tabs", "a\n\tb\nc\n    d\n", true, {IndentStyle::tabs, 0}},
        // With hard tabs, tabs win while twice their count reaches the spaces.
        {"one tab, two space lines", "a\n\tb\nc\n  d\n    e\n", false, {IndentStyle::spaces, 2}},
        {"hard tabs, twice reaches", "a\n\tb\nc\n  d\n", true, {IndentStyle::tabs, 0}},
        {"hard tabs, twice short",
         "a\n\tb\nc\n  d\n    e\n      f\n",
         true,
         {IndentStyle::spaces, 2}},
        {"hard tabs, no tab line", "a\n  b\n", true, {IndentStyle::spaces, 2}},
        {"crlf", "a\r\n  b\r\n    c\r\n\r\n", false, {IndentStyle::spaces, 2}},
        {"blank lines keep the stack",
         "a\n  b\n\n      \n    c\n",
         false,
         {IndentStyle::spaces, 2}},
        // Tab lines leave the stack alone; the space lines still nest.
        {"mixed", "a\n  b\n\tc\n    d\n", false, {IndentStyle::spaces, 2}},
        {"no final newline", "a\n  b", false, {IndentStyle::spaces, 2}},
    };
    for (const DetectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Indentation got = detectIndent(c.text, c.hardTabs);
        EXPECT_EQ(static_cast<int>(got.Style), static_cast<int>(c.want.Style));
        EXPECT_EQ(got.Width, c.want.Width);
    }
}

TEST(DetectIndent, MixedFileVotesByNesting) {
    // A file indented by four with a block of two-space continuation lines and
    // a few tab-indented lines pasted in: spaces win, and four has most votes.
    std::string text;
    for (int i = 0; i < 5; i++) {
        text += "func() {\n    body\n        inner\n          cont\n    end\n}\n";
    }
    text += "x\n\tpasted\n\tpasted\n";
    const Indentation got = detectIndent(text, false);
    EXPECT_EQ(got.Style, IndentStyle::spaces);
    EXPECT_EQ(got.Width, 4);
    // Hard tabs need twice the tab lines to reach the 20 space lines.
    EXPECT_EQ(detectIndent(text, true).Style, IndentStyle::spaces);
}

}  // namespace
}  // namespace tolva::editor
