/*
 * Drives an Editor built from a text, an optional language name and a set of selections, and
 * checks the text and carets that typing, Enter, Backspace and motion deletes leave behind. Typing
 * goes through Editor::insert, so the pairing and outdenting assists run as they do for a
 * keystroke, while newline, backspace and deleteMove are called directly. Offsets count UTF-8
 * bytes, so one Han rune moves a caret by 3. Several tests depend on the order of their calls,
 * because the autoclosed list filled by one insert decides what the next insert or backspace does.
 */
#include "editor/edit/typing.h"

#include <gtest/gtest.h>

#include "editor/edit/assist_testing.h"

namespace tolva::editor {
namespace {

using testing::caret;
using testing::editorWith;
using testing::heads;
using testing::range;

// One keystroke at a single caret. Both `at` and `caretAfter` are byte offsets, the first into
// `text` and the second into `want`.
struct TypedCase {
    const char* name;
    const char* text;
    int64_t at;
    const char* typed;
    const char* want;
    int64_t caretAfter;
};

// Types the case's text at its caret in C and checks the text and the caret
// after it; returns the editor for further checks.
Editor typedIn(const TypedCase& c) {
    Editor e = editorWith(c.text, "C", {caret(c.at)});
    e.insert(c.typed);
    EXPECT_EQ(e.view.text.String(), c.want) << c.name;
    EXPECT_EQ(heads(e), std::vector<int64_t>{c.caretAfter}) << c.name;
    return e;
}

TEST(AutoPair, PairsOnlyWhereAPairFits) {
    const TypedCase cases[] = {
        {"end of text", "", 0, "(", "()", 1},
        {"end of line", "a\nb", 1, "[", "a[]\nb", 2},
        {"before a letter", "x", 0, "(", "(x", 1},
        {"before a closer", ")", 0, "(", "())", 1},
        {"before a comma", ",", 0, "{", "{},", 1},
        {"before a space", " x", 0, "(", "() x", 1},
        {"before a full-width comma", "\uFF0C", 0, "(", "()\uFF0C", 1},
        {"before a right corner bracket", "\u300D", 0, "(", "()\u300D", 1},
        {"quote after a letter", "a", 1, "\"", "a\"", 2},
        {"quote after a digit", "1", 1, "'", "1'", 2},
        {"quote after Han", "\u6F22", 3, "\"", "\u6F22\"\"", 4},
        {"quote after Hiragana", "\u3072", 3, "'", "\u3072''", 4},
        {"quote after a space", "a ", 2, "\"", "a \"\"", 3},
        {"quote inside a string", "\"a  \"", 3, "'", "\"a ' \"", 4},
        {"quote inside a comment", "// a ", 5, "\"", "// a \"", 6},
        {"bracket inside a string", "\"a  \"", 3, "(", "\"a () \"", 4},
        {"no pair for other runes", "", 0, "x", "x", 1},
    };
    for (const TypedCase& c : cases) {
        const Editor e = typedIn(c);
        // A lone rune grows the text by its own size and a pair by twice that, so the length tells
        // whether a pair was inserted. "a\nb" with "[" goes from 3 to 5 bytes, which is 3 + 2 * 1,
        // and must leave exactly one entry in autoclosed.
        const bool paired =
            e.view.text.Len() == static_cast<int64_t>(std::string(c.text).size()) +
                                     2 * static_cast<int64_t>(std::string(c.typed).size());
        EXPECT_EQ(e.autoclosed.size(), paired ? 1u : 0u) << c.name;
    }
}

TEST(AutoPair, DeclinesWithoutLanguageOrOption) {
    Editor plain = editorWith("", {}, {caret(0)});
    plain.insert("(");
    EXPECT_EQ(plain.view.text.String(), "(");
    Editor off = editorWith("", "C", {caret(0)});
    off.options.autoClose = false;
    off.insert("(");
    EXPECT_EQ(off.view.text.String(), "(");
}

// The first ")" only moves both carets past the known closers, from 2 and 6 to 3 and 7, and uses
// up the entries. The second finds none left and is typed at both carets.
TEST(AutoPair, StepsOverInsertedClosers) {
    Editor e = editorWith("x\ny", "C", {caret(1), caret(3)});
    e.insert("(");
    EXPECT_EQ(e.view.text.String(), "x()\ny()");
    EXPECT_EQ(heads(e), (std::vector<int64_t>{2, 6}));
    ASSERT_EQ(e.autoclosed.size(), 2u);
    const uint64_t version = e.view.version;
    // Cleared so that the later check proves that stepping over asks for a reveal itself, even
    // though it makes no edit.
    e.reveal.level = Reveal::none;
    e.insert(")");
    EXPECT_EQ(e.view.text.String(), "x()\ny()");
    EXPECT_EQ(heads(e), (std::vector<int64_t>{3, 7}));
    EXPECT_EQ(e.view.version, version);  // no edit, no undo step
    EXPECT_TRUE(e.autoclosed.empty());
    EXPECT_EQ(e.reveal.level, Reveal::keep);
    e.insert(")");
    EXPECT_EQ(e.view.text.String(), "x())\ny())");
}

// Stepping over is decided for all carets together. With one entry gone, the second caret types
// its ")" too, though its own closer is still listed.
TEST(AutoPair, StepsOverOnlyWhenEveryCaretStandsBeforeAnInsertedCloser) {
    Editor e = editorWith("x\ny", "C", {caret(1), caret(3)});
    e.insert("(");
    e.autoclosed.erase(e.autoclosed.begin());  // as if the first ")" was typed by hand
    e.insert(")");
    EXPECT_EQ(e.view.text.String(), "x())\ny())");

    Editor moved = editorWith("", "C", {caret(0)});
    moved.insert("(");
    // The selections are the same as before. The call alone drops the remembered closer, so the
    // next ")" is typed.
    moved.setSels(moved.sels, Reveal::keep);  // moving away and back forgets the pair
    moved.insert(")");
    EXPECT_EQ(moved.view.text.String(), "())");
}

TEST(AutoPair, TypingInsideAPairKeepsItsCloserKnown) {
    Editor e = editorWith("", "C", {caret(0)});
    e.insert("(");
    e.insert("a");
    e.insert("b");
    ASSERT_EQ(e.autoclosed.size(), 1u);
    // `at` is where the closer starts and it shifts with text typed before it: 1 after "(", 2
    // after "a", 3 after "b". A stale offset would make the next ")" double the closer.
    EXPECT_EQ(e.autoclosed[0].at, 3);
    e.insert(")");
    EXPECT_EQ(e.view.text.String(), "(ab)");
    EXPECT_EQ(heads(e), std::vector<int64_t>{4});
}

TEST(AutoPair, WrapsSelections) {
    // The second range runs backward, from anchor 7 to head 4. Each selection ends up around the
    // same text inside its pair: "bar" moves by the two runes added around "foo" and its own
    // opener, to 7 and 10.
    Editor e = editorWith("foo bar", "C", {range(0, 3), range(7, 4)});
    e.insert("(");
    EXPECT_EQ(e.view.text.String(), "(foo) (bar)");
    ASSERT_EQ(e.sels.size(), 2u);
    EXPECT_EQ(e.sels[0].anchor, 1);
    EXPECT_EQ(e.sels[0].head, 4);
    EXPECT_EQ(e.sels[1].anchor, 10);  // a backward selection stays backward
    EXPECT_EQ(e.sels[1].head, 7);
    EXPECT_TRUE(e.autoclosed.empty());

    Editor quoted = editorWith("word", "C", {range(0, 4)});
    quoted.insert("\"");
    EXPECT_EQ(quoted.view.text.String(), "\"word\"");

    // A caret among the selections: typed normally everywhere.
    Editor mixed = editorWith("foo bar", "C", {range(0, 3), caret(7)});
    // The caret at the end of the text would get a pair if it were alone, but here it gets just
    // the opener, and "foo" is replaced rather than wrapped.
    mixed.insert("(");
    EXPECT_EQ(mixed.view.text.String(), "( bar(");
}

TEST(AutoPair, APairClosesTheCompletionListLikeTyping) {
    Editor e = editorWith("", "C", {caret(0)});
    int asked = 0;
    // Counts requests for completions, so the test shows that a pair hides the list without asking
    // for a new one.
    e.options.onCompletion = [&asked](const CompletionRequest&) { asked++; };
    e.complete.shown = true;
    e.insert("(");
    EXPECT_EQ(e.view.text.String(), "()");
    EXPECT_FALSE(e.complete.shown);
    EXPECT_EQ(asked, 0);
}

TEST(AutoPair, CJKRunes) {
    EXPECT_TRUE(isCJKQuoteRune(U'\u6F22'));
    EXPECT_TRUE(isCJKQuoteRune(U'\uAC00'));
    EXPECT_TRUE(isCJKQuoteRune(U'\u30AB'));
    EXPECT_FALSE(isCJKQuoteRune(U'a'));
    for (char32_t r : {U'\uFF0C', U'\u3002', U'\u2026', U'\u00B7', U'\uFE10', U'\uFE19', U'\uFE58',
                       U'\u300D', U'\u201D'}) {
        EXPECT_TRUE(isCJKAfterPunct(r)) << static_cast<uint32_t>(r);
    }
    // Opening brackets such as U+300C are refused, and so are ASCII closers and commas. U+FE17 and
    // U+FE59 lie right beside accepted runes and pin down the edges of the ranges.
    for (char32_t r : {U')', U',', U'\u300C', U'\uFE17', U'\uFE59', U'a', U'\u6F22'}) {
        EXPECT_FALSE(isCJKAfterPunct(r)) << static_cast<uint32_t>(r);
    }
}

// One Enter press. The selection may be a caret or a range, and a range is replaced by the break.
struct EnterCase {
    const char* name;
    const char* text;
    Sel s;
    const char* want;
    int64_t caretAfter;
};

TEST(Newline, IndentsContinuesCommentsAndSplitsPairs) {
    // The caret lands after the new line's indentation, not after the closer: "  f() {}" split at
    // 7 gives 7 + 1 for the break + 6 spaces = 14. Inside the indentation only the spaces before
    // the caret are copied, so "x" keeps its column. A line of white space alone is left empty and
    // its indentation moves to the new line.
    const EnterCase cases[] = {
        {"plain", "ab", caret(1), "a\nb", 2},
        {"between braces", "{}", caret(1), "{\n    \n}", 6},
        {"between braces, indented", "  f() {}", caret(7), "  f() {\n      \n  }", 14},
        {"after an opener", "  if (x) {", caret(10), "  if (x) {\n      ", 17},
        {"opener before a line comment", "f( // a", caret(7), "f( // a\n    ", 12},
        {"keeps the indentation", "    x", caret(5), "    x\n    ", 10},
        {"inside the indentation", "    x", caret(2),
         "  \n  "
         "  x",
         5},
        {"line comment", "    // note", caret(11), "    // note\n    // ", 19},
        {"white-space-only line", "x\n    ", caret(6), "x\n\n    ", 7},
        {"selection between brackets", "a{x}b", range(2, 3), "a{\n    \n}b", 7},
    };
    for (const EnterCase& c : cases) {
        Editor e = editorWith(c.text, "C", {c.s});
        EXPECT_TRUE(newline(e)) << c.name;
        EXPECT_EQ(e.view.text.String(), c.want) << c.name;
        EXPECT_EQ(heads(e), std::vector<int64_t>{c.caretAfter}) << c.name;
    }
}

TEST(Newline, SeveralCaretsAndTabs) {
    Editor e = editorWith("{}\n{}", "C", {caret(1), caret(4)});
    EXPECT_TRUE(newline(e));
    EXPECT_EQ(e.view.text.String(), "{\n    \n}\n{\n    \n}");
    // The first split adds 6 bytes before the second caret, so that one goes from 4 to 4 + 6 + 5 =
    // 15.
    EXPECT_EQ(heads(e), (std::vector<int64_t>{6, 15}));

    Editor go = editorWith("\tif x {", "Go", {caret(7)});
    EXPECT_TRUE(newline(go));
    EXPECT_EQ(go.view.text.String(), "\tif x {\n\t\t");

    Editor ro = editorWith("{}", "C", {caret(1)});
    ro.options.readOnly = true;
    EXPECT_FALSE(newline(ro));
}

// The caret's column plays no part, so neither line is split. Below a line that ends in an opener
// the new line gets one level more, 4 + 4 spaces. Above, it takes the indentation of the line it
// pushes down.
TEST(Newline, AboveAndBelow) {
    Editor below = editorWith("    x {\ny", "C", {caret(2)});
    EXPECT_TRUE(newlineAround(below, false));
    EXPECT_EQ(below.view.text.String(), "    x {\n        \ny");
    EXPECT_EQ(heads(below), std::vector<int64_t>{16});

    Editor above = editorWith("a\n  y", "C", {caret(4)});
    EXPECT_TRUE(newlineAround(above, true));
    EXPECT_EQ(above.view.text.String(), "a\n  \n  y");
    EXPECT_EQ(heads(above), std::vector<int64_t>{4});
}

TEST(Newline, IncreasesIndent) {
    Editor c = editorWith("", "C");
    EXPECT_TRUE(increasesIndent(c, "if (x) {  "));
    EXPECT_TRUE(increasesIndent(c, "f( // call"));
    EXPECT_FALSE(increasesIndent(c, "x = 1 // {"));
    // After a quote the marker may stand in a string: the line is taken whole.
    EXPECT_TRUE(increasesIndent(c, "s = \"//\" {"));
    EXPECT_FALSE(increasesIndent(c, "x = 1"));
    Editor py = editorWith("", "Python");
    EXPECT_TRUE(increasesIndent(py, "def f():"));
    EXPECT_FALSE(increasesIndent(py, "x = 1"));
    Editor plain = editorWith("");
    EXPECT_FALSE(increasesIndent(plain, "{"));
    // Blanks on either side of the caret are skipped, but the closer must match the opener's kind.
    EXPECT_TRUE(closesBefore(c, "f(  ", "  )"));
    EXPECT_FALSE(closesBefore(c, "f(", "]"));
}

// A closer only ever reduces indentation, and only as the first token of its line with a real
// opener to match: 8 spaces become the opener's 2, while a line with 2 under an opener with 4
// stays put.
TEST(OutdentTyped, CloserTakesItsOpenersIndentation) {
    const TypedCase cases[] = {
        {"first closer on an over-indented line", "  {\n        ", 12, "}", "  {\n  }", 7},
        {"already less indented", "    {\n  ", 8, "}", "    {\n  }", 9},
        {"not the first token", "{\n    x", 7, "}", "{\n    x}", 8},
        {"no opener", "\n    ", 5, "}", "\n    }", 6},
        {"opener in a string", "  \"{\"\n        ", 14, "}", "  \"{\"\n        }", 15},
    };
    for (const TypedCase& c : cases)
        typedIn(c);
}

// Here whole words close a block, so the line moves on the keystroke that completes the word: "en"
// stays where it is until "d" arrives. In the second case the blank line is passed over to find "
// if x".
TEST(OutdentTyped, DecreasePatterns) {
    Editor e = editorWith("def f\n  x = 1\n  en", "Ruby", {caret(18)});
    e.insert("d");
    EXPECT_EQ(e.view.text.String(), "def f\n  x = 1\nend");
    // The line above opens a block: its own indentation.
    Editor opened = editorWith("  if x\n\n      els", "Ruby", {caret(17)});
    opened.insert("e");
    EXPECT_EQ(opened.view.text.String(), "  if x\n\n  else");
    // Matching before the keystroke already: nothing moves.
    Editor before = editorWith("def f\n  x\n  end", "Ruby", {caret(15)});
    before.insert(" ");
    EXPECT_EQ(before.view.text.String(), "def f\n  x\n  end ");
    Editor word = editorWith("def f\n  x\n  end", "Ruby", {caret(15)});
    word.insert("s");
    EXPECT_EQ(word.view.text.String(), "def f\n  x\n  ends");
}

TEST(OutdentTyped, OutdentOnce) {
    EXPECT_EQ(outdentOnce("\t\t", 4), "\t");
    EXPECT_EQ(outdentOnce("      ", 4), "    ");
    EXPECT_EQ(outdentOnce("        ", 4), "    ");
    // Only the trailing spaces are cut, back to column 0 of their run, and the tab before them
    // stays.
    EXPECT_EQ(outdentOnce("\t  ", 4), "\t");
    EXPECT_EQ(outdentOnce("", 4), "");
}

struct BackspaceCase {
    const char* name;
    const char* text;
    Sel s;
    const char* want;
};

// Soft tabs apply only when spaces alone stand between the line start and the caret, so after a
// tab or after text a single space goes. The accent is removed without its "e", but the emoji and
// its skin tone, 4 + 4 bytes, go together.
TEST(Backspace, SoftTabsMarksAndClusters) {
    const BackspaceCase cases[] = {
        {"six spaces to the tab stop", "      x", caret(6), "    x"},
        {"four spaces to the line start", "    x", caret(4), "x"},
        {"two spaces to the line start", "  x", caret(2), "x"},
        {"a tab and two spaces", "\t  x", caret(3), "\t x"},
        {"after text", "ab  ", caret(4), "ab "},
        {"combining accent", "e\u0301x", caret(3), "ex"},
        {"a whole cluster", "a\U0001F44D\U0001F3FDb", caret(9), "ab"},
        {"a selection", "abcd", range(3, 1), "ad"},
        {"at the start", "ab", caret(0), "ab"},
    };
    for (const BackspaceCase& c : cases) {
        Editor e = editorWith(c.text, "C", {c.s});
        backspace(e);
        EXPECT_EQ(e.view.text.String(), c.want) << c.name;
    }
    Editor tabs = editorWith("    x", "C", {caret(4)});
    // With tab indentation, spaces are no soft tabs and go one at a time.
    tabs.options.indent = IndentStyle::tabs;
    backspace(tabs);
    EXPECT_EQ(tabs.view.text.String(), "   x");
}

TEST(Backspace, RemovesOnlyPairsItInserted) {
    Editor e = editorWith("", "C", {caret(0)});
    e.insert("(");
    EXPECT_TRUE(backspace(e));
    EXPECT_EQ(e.view.text.String(), "");

    Editor typed = editorWith("()", "C", {caret(1)});
    EXPECT_TRUE(backspace(typed));
    EXPECT_EQ(typed.view.text.String(), ")");

    Editor quotes = editorWith("", "C", {caret(0)});
    quotes.insert("\"");
    // Switched off after the pair was inserted: the option is consulted at Backspace as well, so
    // the closer stays although it is still an inserted one.
    quotes.options.autoClose = false;
    backspace(quotes);
    EXPECT_EQ(quotes.view.text.String(), "\"");
}

TEST(Backspace, SeveralCaretsAndReplacements) {
    Editor e = editorWith("ab", "C", {caret(1), caret(2)});
    EXPECT_TRUE(backspace(e));
    EXPECT_EQ(e.view.text.String(), "");

    Editor hidden = editorWith("abcde", "C", {caret(4)});
    Replacement r;
    r.Start = 2;
    r.End = 4;
    // With an empty Text the range 2 to 4 is hidden, so Backspace at 4 deletes "b" in front of it.
    // With "X" shown in its place, the same key deletes "cd" as one unit.
    setReplacements(hidden, {r});
    backspace(hidden);
    EXPECT_EQ(hidden.view.text.String(), "acde");  // the invisible range is passed

    Editor shown = editorWith("abcde", "C", {caret(4)});
    r.Text = "X";
    setReplacements(shown, {r});
    backspace(shown);
    EXPECT_EQ(shown.view.text.String(), "abe");  // the shown range goes whole
}

TEST(DeleteMove, MotionsHonourReplacements) {
    // A motion gets the head as its second argument and returns the new offset. This one steps a
    // single byte and knows nothing of replacements, so honouring them is left to deleteMove.
    auto right = [](int64_t, int64_t head, int64_t, float) -> int64_t { return head + 1; };
    Replacement r;
    r.Start = 2;
    r.End = 5;
    r.Text = "F";
    Editor shown = editorWith("a foo b", {}, {caret(2)});
    setReplacements(shown, {r});
    EXPECT_TRUE(deleteMove(shown, right));
    EXPECT_EQ(shown.view.text.String(), "a  b");

    r.Text.clear();
    Editor hidden = editorWith("a foo b", {}, {caret(2)});
    setReplacements(hidden, {r});
    EXPECT_TRUE(deleteMove(hidden, right));
    EXPECT_EQ(hidden.view.text.String(), "a foob");
    EXPECT_EQ(hidden.view.repls.size(), 1u);

    // The selection deletes just itself, without the motion, while the caret deletes "e".
    Editor both = editorWith("abcdef", {}, {range(0, 2), caret(4)});
    EXPECT_TRUE(deleteMove(both, right));
    EXPECT_EQ(both.view.text.String(), "cdf");

    Editor atEnd = editorWith("ab", {}, {caret(2)});
    // A motion that goes nowhere leaves nothing to delete, which is reported as false.
    auto stay = [](int64_t, int64_t head, int64_t, float) -> int64_t { return head; };
    EXPECT_FALSE(deleteMove(atEnd, stay));
}

}  // namespace
}  // namespace tolva::editor
