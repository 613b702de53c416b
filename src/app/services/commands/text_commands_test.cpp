/*
 * Checks the text operations with tables of marked strings, in which carets and selections are
 * written into the text. Each row builds a fresh state, runs one operation and compares the
 * result. The tests that change text also check that one undo brings the original back, while the
 * indentation test sets the state's fields directly and compares only the returned unit.
 */
#include "app/services/commands/text_commands.h"

#include <gtest/gtest.h>

#include "app/services/commands/text_marks_testing.h"
#include "editor/syntax/languages.h"

namespace tolva::app {
namespace {

using marks::markedState;
using marks::rendered;

// After the operation, one undo gives the original text back.
void expectOneUndo(editor::State& st, std::string_view original) {
    // A row that changes nothing makes no edit, so there is nothing to undo and `Undo()` is not
    // asked for.
    if (st.Document->String() == original) return;
    ASSERT_TRUE(st.Document->Undo());
    EXPECT_EQ(st.Document->String(), original);
}

TEST(DeleteBlankLines, Table) {
    struct Case {
        const char* name;
        const char* before;
        bool surplus;
        const char* after;  // text only: the operation sets no selections
    };
    const Case cases[] = {
        {"one caret takes the document, spaces and tabs count", "|a\n\n \t\nb\n \nc", false,
         "a\nb\nc"},
        {"a blank last line is emptied, its break kept", "a\n  |", false, "a\n"},
        {"Unicode spaces are blank", "a\n\u00a0\u3000\nb|", false, "a\nb"},
        {"surplus keeps the first of a run", "|a\n\n\n\nb", true, "a\n\nb"},
        {"surplus restarts at the span even after a blank line", "a\n\n[\n\nb]", true, "a\n\n\nb"},
        {"a selection ending at a line start leaves that line", "a\n\n[\n\n\n]\n", false,
         "a\n\n\n"},
        {"spans sharing a line merge", "x\n[\n ] [ \n\n]y", true, "x\n\ny"},
        {"a caret among several is its line", "|\n\n[a]\n", false, "\na\n"},
        {"nothing blank", "[a\nb]", true, "a\nb"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, including failures raised inside `expectOneUndo`,
        // whose own line is the same for every row.
        SCOPED_TRACE(c.name);
        editor::State st = markedState(c.before);
        // Copied before the operation, which edits the buffer in place.
        const std::string original = st.Document->String();
        deleteBlankLines(st, c.surplus);
        EXPECT_EQ(st.Document->String(), c.after);
        expectOneUndo(st, original);
    }
}

enum class Conversion { upper, snake, camel, swap };

// Pairs each conversion with its `trim` value: the identifier conversions drop the outer white
// space, upper case and swapping take a selection whole.
void convert(editor::State& st, Conversion c) {
    switch (c) {
        case Conversion::upper:
            return caseSpans(st, false, [&] { st.Run(editor::Command::uppercase); });
        case Conversion::snake:
            return caseSpans(st, true, [&] { st.Run(editor::Command::snakeCase); });
        case Conversion::camel:
            return caseSpans(st, true, [&] { st.Run(editor::Command::camelCase); });
        case Conversion::swap:
            // `swapCase` reads the selections `caseSpans` has just set, so a caret swaps its whole
            // word here, unlike in the direct calls of the SwapCase table.
            return caseSpans(st, false, [&] { swapCase(st); });
    }
}

TEST(CaseSpans, Table) {
    struct Case {
        const char* name;
        const char* before;
        Conversion conversion;
        const char* after;
    };
    // The kept carets follow the change in bytes. From fooBar to foo_bar the word grows from 6 to
    // 7, so the caret goes from 8 to 9, and the opposite conversion takes it from 9 to 8. In the
    // last row two runes of 2 bytes become 3 bytes each, so the caret after the comma and space
    // moves from 7 to 9.
    const Case cases[] = {
        {"a caret converts its word", "fo|o bar", Conversion::upper, "[FOO] bar"},
        {"a caret just after a word takes it", "foo| bar", Conversion::upper, "[FOO] bar"},
        {"a caret on white space changes nothing", "foo | bar", Conversion::upper, "foo | bar"},
        {"white space only changes nothing", "a[   ]b", Conversion::snake, "a[   ]b"},
        {"trimming leaves the spaces outside", "[  fooBar  ]", Conversion::snake, "  [foo_bar]  "},
        {"no trim takes the selection whole", "[ab cd]", Conversion::upper, "[AB CD]"},
        {"a kept caret moves with a longer word before it", "[fooBar] ,| x", Conversion::snake,
         "[foo_bar] ,| x"},
        {"a kept caret moves with a shorter word before it", "[foo_bar] ,| x", Conversion::camel,
         "[fooBar] ,| x"},
        {"a kept caret before the words stays", "| . [aB]", Conversion::snake, "| . [a_b]"},
        {"kept selections stay selected", "[ ] fooBar|", Conversion::snake, "[ ] [foo_bar]"},
        {"swap through the spans, a rune growing", "ɐ|ɐ , | x", Conversion::swap, "[ⱯⱯ] , | x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor::State st = markedState(c.before);
        const std::string original = st.Document->String();
        convert(st, c.conversion);
        // Rendering puts the selections into the text, so one comparison covers both.
        EXPECT_EQ(rendered(st), c.after);
        expectOneUndo(st, original);
    }
}

TEST(CaseSpans, LanguageWordCharactersJoinTheWord) {
    // Static, so the language outlives the state that is given its address.
    static const editor::Language dollar = [] {
        editor::Language l;
        l.Name = "Dollar";
        l.WordChars = "$";
        return l;
    }();
    // Without "$" among the word characters the span would be "foo" alone; the "-" still ends the
    // word.
    editor::State st = markedState("a $fo|o-b");
    st.Document->SetLanguage(&dollar);
    convert(st, Conversion::upper);
    EXPECT_EQ(rendered(st), "a [$FOO]-b");
}

TEST(SwapCase, Table) {
    struct Case {
        const char* before;
        const char* after;
    };
    // In the row with the shrinking rune, "ab" moves from [3, 5) to [2, 4) and the caret from 6 to
    // 5. The row with the invalid byte splits its literals because a "b" or "B" right after `\xff`
    // would be read as another hexadecimal digit of the escape.
    const Case cases[] = {
        {"[Hello World]", "[hELLO wORLD]"},
        {"]Ab[ x", "[aB] x"},            // left selected forward
        {"[ɐ] [ab]", "[Ɐ] [AB]"},        // 2 bytes become 3: later ones shift
        {"[ı] [ab] |c", "[I] [AB] |c"},  // 2 bytes become 1
        {"[ǅ1ß]", "[Ǆ1ß]"},              // title case is no upper case
        {"[a\xff"
         "b]",
         "[A\xff"
         "B]"},  // a byte that is not UTF-8 stays
        {"x|y", "x|y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        editor::State st = markedState(c.before);
        const std::string original = st.Document->String();
        // Called without `caseSpans`, so a caret stands for no text and the "x|y" row stays as it
        // is.
        swapCase(st);
        EXPECT_EQ(rendered(st), c.after);
        expectOneUndo(st, original);
    }
}

TEST(IndentUnit, Table) {
    static const editor::Language twoSpaces = [] {
        editor::Language l;
        l.Name = "Two";
        l.TabSize = 2;
        return l;
    }();
    static const editor::Language hardTabs = [] {
        editor::Language l;
        l.Name = "Hard";
        l.TabSize = 8;
        l.HardTabs = true;
        return l;
    }();
    using editor::IndentStyle;
    struct Case {
        const char* name;
        IndentStyle style;
        int tabSize;
        const editor::Language* language;
        const char* text;
        const char* unit;
    };
    // A `tabSize` of 0 leaves the width to the language or to detection, and to four spaces when
    // neither gives one. That is why the spaces style with the hard-tab language expects eight
    // spaces, the language's own `TabSize`, while the tabs style gives one tab whatever the size.
    const Case cases[] = {
        {"nothing known: four spaces", IndentStyle::none, 0, nullptr, "", "    "},
        {"the language's size", IndentStyle::none, 0, &twoSpaces, "", "  "},
        {"the state's size first", IndentStyle::none, 3, &twoSpaces, "", "   "},
        {"a hard-tab language", IndentStyle::none, 0, &hardTabs, "", "\t"},
        {"spaces even for a hard-tab language", IndentStyle::spaces, 0, &hardTabs, "", "        "},
        {"tabs", IndentStyle::tabs, 3, nullptr, "", "\t"},
        // Where the editor's rule differs from a plain one: sizes over 16 are
        // clamped, and detection takes the unit the text uses.
        {"sizes clamp to 16", IndentStyle::none, 40, nullptr, "", "                "},
        {"detect: the detected width", IndentStyle::detect, 0, nullptr, "a\n  b\n  c\n", "  "},
        {"detect: detected tabs", IndentStyle::detect, 0, nullptr, "a\n\tb\n\tc\n", "\t"},
        {"detect: a size set wins the width", IndentStyle::detect, 6, nullptr, "a\n  b\n  c\n",
         "      "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor::State st;
        st.Document = editor::NewBuffer(c.text);
        st.Document->SetLanguage(c.language);
        // The editor exists already: the fields below are set between frames.
        st.ensure();
        st.Indent = c.style;
        st.TabSize = c.tabSize;
        EXPECT_EQ(indentUnit(st), c.unit);
    }
}

}  // namespace
}  // namespace tolva::app
