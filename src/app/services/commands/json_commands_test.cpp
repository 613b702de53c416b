/*
 * Runs the format and minify commands on a real editor state and checks the text, the selections,
 * the notices and, in places, that one undo restores everything. JsonRun holds the state and
 * collects the notices in order. Expected offsets count from the start of the document, not of the
 * span.
 */
#include "app/services/commands/json_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/messages.h"

namespace tolva::app {
namespace {

using editor::Selection;

// The JSON commands on a state: the text, its selections and the notices.
struct JsonRun {
    editor::State st;
    std::vector<std::string> notices;

    // Without selections the state keeps its initial caret, which the tests expect at 0.
    JsonRun(std::string text, std::vector<Selection> sels) {
        st.Document = editor::NewBuffer(std::move(text));
        if (!sels.empty()) st.SetSelections(sels);
    }
    void format(bool minify, size_t maxBytes = kMaxJsonOutput) {
        formatJSON(
            st, minify, [this](std::string_view t) { notices.emplace_back(t); }, maxBytes);
    }
    std::string text() { return st.Document->String(); }
};

TEST(FormatJson, IndentedAtItsLine) {
    JsonRun r("    {\"a\":{},\"b\":[1]}", {});
    // The line's four spaces lie outside the JSON, so they stay and also prefix the later lines:
    // elements start at column 8, the closing brace at 4.
    r.format(false);
    EXPECT_EQ(r.text(),
              "    {\n        \"a\": {},\n        \"b\": [\n            1\n        ]\n    }");
    EXPECT_TRUE(r.notices.empty());
    EXPECT_EQ(r.st.Selections(), (std::vector<Selection>{{0, 0}}));
    ASSERT_TRUE(r.st.Document->Undo());
    EXPECT_EQ(r.text(), "    {\"a\":{},\"b\":[1]}");
}

TEST(FormatJson, TabsIndentAHardTabState) {
    JsonRun r("\t[1]", {});
    r.st.Indent = editor::IndentStyle::tabs;
    r.format(false);
    EXPECT_EQ(r.text(), "\t[\n\t\t1\n\t]");
}

TEST(FormatJson, MinifiesOnlyTheJsonInsideASelection) {
    const std::string text = "x\n\n  [ 1, 2 ]\n\ny";
    JsonRun r(text, {{2, int64_t(text.size()) - 1}});
    // The selection 2..15 trims to the JSON at 5..13, whose five minified bytes end at 10.
    r.format(true);
    EXPECT_EQ(r.text(), "x\n\n  [1,2]\n\ny");
    EXPECT_EQ(r.st.Selections(), (std::vector<Selection>{{5, 10}}));
}

TEST(FormatJson, SpansShiftAndOneFailureChangesNothing) {
    JsonRun ok("[ 1 ] [ 2 ]", {{0, 5}, {6, 11}});
    ok.format(true);
    EXPECT_EQ(ok.text(), "[1] [2]");
    EXPECT_EQ(ok.st.Selections(), (std::vector<Selection>{{0, 3}, {4, 7}}));
    ASSERT_TRUE(ok.st.Document->Undo());
    EXPECT_EQ(ok.text(), "[ 1 ] [ 2 ]");

    JsonRun bad("[ 1 ] [ x ]", {{0, 5}, {6, 11}});
    // The x lies 2 bytes into the span at 6, so the caret goes to 8; the valid first span must
    // stay unminified too.
    bad.format(true);
    EXPECT_EQ(bad.text(), "[ 1 ] [ x ]");
    EXPECT_EQ(bad.st.Selections(), (std::vector<Selection>{{8, 8}}));
    EXPECT_EQ(bad.notices, (std::vector<std::string>{StatusInvalidJSON("x")}));
}

TEST(FormatJson, ErrorsPlaceTheCaret) {
    struct Case {
        const char* text;
        std::vector<Selection> sels;
        int64_t caret;
        std::string notice;
    };
    // A premature end puts the caret after the trimmed JSON: "  [1, 2\n" has 5 bytes of it from 2
    // on, hence 7. The blank selection 2..5 trims to its end, hence 5.
    const Case cases[] = {
        {"  [1, 2\n", {}, 7, StatusIncompleteJSON()},     {"[1, x]", {}, 4, StatusInvalidJSON("x")},
        {"[\"a\nb\"]", {}, 3, StatusInvalidJSON("\\n")},  {"", {}, 0, StatusIncompleteJSON()},
        {"ab   cd", {{2, 5}}, 5, StatusIncompleteJSON()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonRun r(c.text, c.sels);
        r.format(false);
        EXPECT_EQ(r.text(), c.text);
        EXPECT_EQ(r.st.Selections(), (std::vector<Selection>{{c.caret, c.caret}}));
        EXPECT_EQ(r.notices, (std::vector<std::string>{c.notice}));
    }
}

TEST(FormatJson, TooLargeLeavesTheText) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    JsonRun r(deep, {});
    // At four spaces a level, 64 KiB run out after about 180 of the 100000 levels.
    r.format(false, size_t(1) << 16);
    EXPECT_EQ(r.text(), deep);
    EXPECT_EQ(r.notices, (std::vector<std::string>{StatusJSONTooLarge()}));
}

}  // namespace
}  // namespace tolva::app
