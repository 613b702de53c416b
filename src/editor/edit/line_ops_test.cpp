/*
 * Runs the line and case operations on small drawn texts, where | is a caret and « » a selection,
 * and checks the text and selections they leave. Table tests hand pairs of before and after
 * drawings to one helper, which passes them on together with the operation. Tests about line
 * endings compare the buffer through written, which gives the breaks with their \r\n or \n. Those
 * on folds, undo and read-only editors build an editor themselves and call the operations step by
 * step, so each call there starts from the state the last one left.
 */
#include "editor/edit/line_ops.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor/edit/editing_testing.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {
namespace {

using testing::drawnEditor;
using testing::showMarks;
using testing::written;

// A row may carry a third value, false where the operation has to refuse; its two drawings are
// then the same.
void runLineOpsTable(const std::vector<testing::DrawnCase>& cases,
                     const std::function<bool(Editor&)>& op, const Language* language = nullptr) {
    testing::expectDrawn(cases, op, language);
}

// The caret column counts runes, not bytes: in "hé|llo" it is 2, though three bytes precede it, so
// it lands behind "xy" in the next line. Deleting the last line also takes the break before it,
// and carets that end at one place become one, as in "a|\nb|\nc".
TEST(LineOps, DeleteLines) {
    runLineOpsTable(
        {
            {"abcde|fgh\nab\nc", "ab|\nc"},
            {"ab\ncd|e", "ab|"},
            {"a|\nb|\nc", "c|"},
            {"a«b\nc»d\ne", "e|"},
            {"hé|llo\nxyz", "xy|z"},
            {"ab|c\néèx", "éè|x"},
            {"a|b", "|"},
            {"x\n|\ny", "x\n|y"},
            // a range that ends at a line start leaves that line
            {"«a\n»b\nc", "|b\nc"},
        },
        deleteLines);
}

TEST(LineOps, DeleteLinesKeepsOtherEndings) {
    auto e = drawnEditor("one\r\ntw|o\r\nthree\nfour");
    EXPECT_TRUE(deleteLines(*e));
    EXPECT_EQ(written(*e->view.buf), "one\r\nthree\nfour");
}

// One selection that cannot move stops them all: in the refused row the caret on "c" could go up,
// but the one on "a" is already on the first line, so nothing changes.
TEST(LineOps, MoveLines) {
    runLineOpsTable(
        {
            {"a\nb|\nc", "b|\na\nc"},
            {"a\nb\n«c\nd»\ne", "a\n«c\nd»\nb\ne"},
            {"a|\nb\nc|", "a|\nb\nc|", false},
            {"a\nb|\nc\nd|", "b|\na\nd|\nc"},
            // a selection that ends at the start of the next line moves along
            {"x\n«a\n»b", "«a\n»x\nb"},
        },
        [](Editor& e) { return moveLines(e, -1); });
    // Downwards the last line is the limit, and again it holds back the other carets. With a line
    // "d" below, the same two carets move, each past its own neighbour.
    runLineOpsTable(
        {
            {"a|\nb\nc", "b\na|\nc"},
            {"a\nb|", "a\nb|", false},
            {"a|\nb\nc|", "a|\nb\nc|", false},
            {"a|\nb\nc|\nd", "b\na|\nd\nc|"},
        },
        [](Editor& e) { return moveLines(e, +1); });
}

// The text before is drawn with marks, while the text after is plain and holds the exact line
// endings expected in the buffer.
struct EndingCase {
    std::string before;
    int direction;
    std::string after;
};

// A lone \r is text inside a line and not a break, so "a\rb" moves as one line. Going up past
// "x\r\n" it keeps its \n and x keeps its \r\n, which gives "a\rb\nx\r\n".
TEST(LineOps, MovedLinesKeepTheirEndings) {
    const std::vector<EndingCase> cases = {
        {"on|e\r\ntwo\nthree", +1, "two\none\r\nthree"},
        {"one\r\ntwo\nthr|ee", -1, "one\r\nthree\ntwo"},
        // the last line has no break: the one break between the two keeps its code
        {"a\r\nb|\nc", +1, "a\r\nc\nb"},
        {"a\nb\r\nc|", -1, "a\nc\r\nb"},
        {"x\r\n«a\rb»\nc\r\n", -1, "a\rb\nx\r\nc\r\n"},
        {"x\r\n«a\rb»\nc\r\n", +1, "x\r\nc\r\na\rb\n"},
        {"x\r\n«a\rb»\nc\r\n\n", +1, "x\r\nc\r\na\rb\n\n"},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.before);
        auto e = drawnEditor(c.before);
        // The marks in the drawn text are not part of the buffer, so undo is compared with what
        // the buffer held before the move.
        const std::string original = written(*e->view.buf);
        ASSERT_TRUE(moveLines(*e, c.direction));
        EXPECT_EQ(written(*e->view.buf), c.after);
        ASSERT_TRUE(e->undo(false));
        EXPECT_EQ(written(*e->view.buf), original);
        // With true, undo goes forward again. The redone text must match to the byte, so the
        // endings have to come back in both directions.
        ASSERT_TRUE(e->undo(true));
        EXPECT_EQ(written(*e->view.buf), c.after);
    }
}

TEST(LineOps, FoldsMoveWithTheirLines) {
    auto e = drawnEditor("a\nb\n«c\nd\ne»\nf");
    e->folds = {{2, 3}, {0, 5}, {1, 2}};
    ASSERT_TRUE(moveLines(*e, -1));
    EXPECT_EQ(e->view.text.String(), "a\nc\nd\ne\nb\nf");
    // inside the block: moved; around the passed line: kept
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{1, 2}, {0, 5}, {1, 2}}));

    EXPECT_TRUE(moveLines(*e, +1));
    EXPECT_EQ(e->view.text.String(), "a\nb\nc\nd\ne\nf");
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{2, 3}, {0, 5}, {2, 3}}));

    // any direction moves by one line
    EXPECT_TRUE(moveLines(*e, -7));
    EXPECT_EQ(e->view.text.String(), "a\nc\nd\ne\nb\nf");
    EXPECT_EQ(e->folds, (std::vector<FoldedRegion>{{1, 2}, {0, 5}, {1, 2}}));
}

TEST(LineOps, DuplicateLines) {
    runLineOpsTable(
        {
            {"a«b»c\nd", "abc\na«b»c\nd"},
            {"a|\nb\nc|", "a\na|\nb\nc\nc|"},
            {"«a\nb»\nc", "a\nb\n«a\nb»\nc"},
            {"|", "\n|"},
        },
        [](Editor& e) { return duplicateLines(e, false); });
    // The text comes out the same as when duplicating downwards; what differs is that the
    // selections stay on the upper copy.
    runLineOpsTable(
        {
            {"a«b»c\nd", "a«b»c\nabc\nd"},
            {"a|\nb\nc|", "a|\na\nb\nc|\nc"},
        },
        [](Editor& e) { return duplicateLines(e, true); });
}

// The copy brings a new break into the text, and it has to be \r\n like the others, not a bare \n.
TEST(LineOps, DuplicatedLinesOfACRLFDocument) {
    auto e = drawnEditor("a|b\r\ncd\r\n");
    EXPECT_TRUE(duplicateLines(*e, false));
    EXPECT_EQ(written(*e->view.buf), "ab\r\nab\r\ncd\r\n");
}

TEST(LineOps, JoinLines) {
    const Language* go = LanguageNamed("Go");
    // The table helper also accepts a null language, so a failed lookup has to end the test here
    // instead of running the rows without Go.
    ASSERT_NE(go, nullptr);
    // a caret at a join lands after the joining space
    runLineOpsTable(
        {
            {"foo(|\n    bar)", "foo(|bar)"},
            {"a|\nb", "a |b"},
            {"  // x|\n  //   y", "  // x |y"},
            {"  // x|\n  y", "  // x |y"},
            {"|\nabc", " |abc"},
            {"abc|\n", "abc|"},
            {"a| \t\n\t b", "a |b"},
            {"x|\n  )", "x|)"},
            {"x[|\n1", "x[|1"},
            {"«a\nb\nc»\nd", "«a b c»\nd"},
            {"«a\n\nc»", "«a c»"},
            {"a\n|b", "a\n|b", false},
        },
        joinLines, go);
}

// At the end of a line the two graphemes before the caret are swapped, elsewhere those on either
// side of it. The swap does not cross a line break, and a letter with its combining accent moves
// as one unit.
TEST(LineOps, Transpose) {
    runLineOpsTable(
        {
            {"ab|", "ba|"},
            {"|ab", "|ab", false},
            {"a|bc", "ba|c"},
            {"x\na|", "x\na|", false},
            {"ab|\ncd|", "ba|\ndc|"},
            {"e\u0301x|", "xe\u0301|"},
            {"«ab»", "«ab»", false},
            // the second caret's grapheme before was already swapped
            {"a|b|c", "ba|c"},
        },
        transpose);
}

// A caret keeps its line number and offset, not its text: after sorting "c\nb|\na" it is still on
// the second line. A selection inside one line grows to the whole sorted text. One that ends at a
// line start leaves that line out, so "c" stays last in "«b\na\n»c".
TEST(LineOps, ManipulateLines) {
    auto sortLines = [](Editor& e) { return manipulateLines(e, LineOrder::sort); };
    runLineOpsTable(
        {
            {"c\nb|\na", "a\nb|\nc"},
            {"c\nb«x»\na", "«a\nbx\nc»"},
            {"b|\nx\na|", "b|\nx\na|"},
            {"«b\na\n»c", "«a\nb\n»c"},
            {"«b\na»\n0", "«a\nb»\n0"},
            // the kept offset falls inside "é" and moves to its start
            {"é\nb|c", "bc\n|é"},
            {"B\nb\na\n|A", "A\nB\na\n|b"},
        },
        sortLines);
    // Lines that differ only in case keep their order from the input: "A" came before "a" and "b"
    // before "B", and so they stay. The plain sort above puts capitals first instead.
    runLineOpsTable({{"«b\nA\na\nB»", "«A\na\nb\nB»"}},
                    [](Editor& e) { return manipulateLines(e, LineOrder::sortCaseInsensitive); });
    runLineOpsTable({{"|a\nb\nc", "|c\nb\na"}},
                    [](Editor& e) { return manipulateLines(e, LineOrder::reverse); });
    // Repeats need not be adjacent, and the first one stays. When the caret's line number no
    // longer exists, the caret goes to the last line left.
    runLineOpsTable({{"a\nb\na\nc|", "a\nb\nc|"}, {"a\na\na|", "a|"}},
                    [](Editor& e) { return manipulateLines(e, LineOrder::unique); });
}

TEST(LineOps, SortedLinesKeepTheBreaksEndings) {
    // the codes stay with the break positions, as in any replaced range
    auto e = drawnEditor("b\r\na|\r\nc");
    EXPECT_TRUE(manipulateLines(*e, LineOrder::sort));
    EXPECT_EQ(written(*e->view.buf), "a\r\nb\r\nc");
}

struct CaseRow {
    std::string text;
    CaseStyle style;
    std::string want;
};

TEST(LineOps, ConvertCaseTable) {
    // A run of capitals ends before the one that starts a lowercase word, so "XMLParser" splits
    // into XML and Parser, while a digit followed by a capital does not split. The strings with
    // \xff are written in two pieces because B and b are hex digits and would otherwise be read as
    // part of the escape.
    const std::vector<CaseRow> rows = {
        {"XMLParserError", CaseStyle::snake, "xml_parser_error"},
        {"fooBar baz", CaseStyle::snake, "foo_bar_baz"},
        {"foo_bar", CaseStyle::kebab, "foo-bar"},
        {"foo_bar", CaseStyle::camel, "fooBar"},
        {"foo bar", CaseStyle::pascal, "FooBar"},
        {"hello world_x", CaseStyle::title, "Hello World_x"},
        {"_- \t", CaseStyle::snake, ""},
        {"HTTPServer", CaseStyle::camel, "httpServer"},
        {"http-server", CaseStyle::pascal, "HttpServer"},
        {"some_HTTPServer-name", CaseStyle::kebab, "some-http-server-name"},
        {"parseHTTP2Request", CaseStyle::snake, "parse_http2request"},
        {"ÉtéChaud", CaseStyle::snake, "été_chaud"},
        {"привет мир", CaseStyle::upper, "ПРИВЕТ МИР"},
        {"ПРИВЕТ Мир", CaseStyle::lower, "привет мир"},
        {"привет мир", CaseStyle::pascal, "ПриветМир"},
        {"ǆemal ǆ", CaseStyle::title, "ǅemal ǅ"},
        {"ǆemal_ǆ", CaseStyle::pascal, "ǅemalǅ"},
        {"naïve\u00a0café", CaseStyle::kebab, "naïve-café"},
        {"a1b2", CaseStyle::title, "A1b2"},
        {"x-y", CaseStyle::title, "X-Y"},
        {"a\xff"
         "B",
         CaseStyle::snake,
         "a\xff"
         "b"},
        {"a\xff"
         "b",
         CaseStyle::upper,
         "A\xff"
         "B"},
        {"MiXeD", CaseStyle::upper, "MIXED"},
    };
    for (const CaseRow& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(convertCase(r.text, r.style), r.want);
    }
}

TEST(LineOps, ConvertCaseWidensCaretsToWords) {
    runLineOpsTable({{"foo|Bar baz", "«foo_bar» baz"}, {"a«b c»d |ee", "a«b_c»d «ee»"}},
                    [](Editor& e) { return convertCase(e, CaseStyle::snake); });
    runLineOpsTable({{"x «a»", "x «A»"}},
                    [](Editor& e) { return convertCase(e, CaseStyle::upper); });

    // The refusal concerns the text alone: the caret has already been widened to its word, and
    // that selection remains.
    auto e = drawnEditor("foo|Bar");
    e->options.readOnly = true;
    EXPECT_FALSE(convertCase(*e, CaseStyle::snake));
    EXPECT_EQ(showMarks(*e), "«fooBar»");
}

// The two moves cancel out, so a merged step would show at the first undo, which has to stop at
// the text between them.
TEST(LineOps, EachOperationIsOneUndoStep) {
    auto e = drawnEditor("b\na|\nc");
    ASSERT_TRUE(moveLines(*e, -1));
    ASSERT_TRUE(moveLines(*e, +1));
    ASSERT_TRUE(e->undo(false));
    EXPECT_EQ(e->view.text.String(), "a\nb\nc");
    ASSERT_TRUE(e->undo(false));
    EXPECT_EQ(e->view.text.String(), "b\na\nc");
}

// Each of these operations would succeed on this text in a writable editor, so the refusals come
// from the option alone.
TEST(LineOps, ReadOnlyEditorRefuses) {
    auto e = drawnEditor("a|\nb");
    e->options.readOnly = true;
    EXPECT_FALSE(deleteLines(*e));
    EXPECT_FALSE(moveLines(*e, +1));
    EXPECT_FALSE(duplicateLines(*e, false));
    EXPECT_FALSE(joinLines(*e));
    EXPECT_FALSE(manipulateLines(*e, LineOrder::reverse));
    EXPECT_EQ(e->view.text.String(), "a\nb");
}

}  // namespace
}  // namespace tolva::editor
