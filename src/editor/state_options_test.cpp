/*
 * Follows settings from State's fields through options() into the Editor. Tests that only read
 * options() need no buffer or editor; those that check resolved values call ensure() or Insert
 * first, so that the options are handed over. wrapWidth and gutterDigits are called directly with
 * tables of inputs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "editor/editor.h"
#include "editor/state.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {
namespace {

// Zero font size, line height and tab size pass through as zero and are resolved later by the
// editor. The digits, the scroll margin and the label are already filled in by options(), even on
// a const State without an editor.
TEST(StateOptions, ZeroValues) {
    const State s;
    const Options o = s.options();
    EXPECT_FALSE(o.readOnly);
    EXPECT_EQ(o.font.family, "");
    EXPECT_EQ(o.font.size, 0);
    EXPECT_EQ(o.lineHeight, 0);
    EXPECT_EQ(o.tabSize, 0);
    EXPECT_EQ(o.indent, IndentStyle::none);
    EXPECT_FALSE(o.wrap);
    EXPECT_EQ(o.wrapColumn, 0);
    EXPECT_EQ(o.lineNumbers, LineNumbers::absolute);
    EXPECT_EQ(o.minDigits, 3);
    EXPECT_EQ(o.whitespace, Whitespace::inSelection);
    EXPECT_TRUE(o.wrapGuides.empty());
    EXPECT_TRUE(o.indentGuides);
    EXPECT_TRUE(o.scrollPastEnd);
    EXPECT_EQ(o.scrollMargin, 3);
    EXPECT_TRUE(o.autoClose);
    EXPECT_TRUE(o.folding);
    EXPECT_TRUE(o.activeLine);
    EXPECT_EQ(o.cursorShape, CursorShape::bar);
    EXPECT_FALSE(o.fitContent);
    EXPECT_FALSE(o.keepScrollbars);
    EXPECT_FALSE(o.hideScrollbars);
    EXPECT_FALSE(o.noScrollbar);
    EXPECT_FALSE(o.scrollbar.has_value());
    EXPECT_EQ(o.placeholder, "");
    EXPECT_EQ(o.label, "Code editor");
    EXPECT_EQ(o.theme, nullptr);
    EXPECT_TRUE(o.bindings.empty());
    EXPECT_EQ(o.diffBase, nullptr);
    EXPECT_EQ(o.decor, nullptr);
    EXPECT_FALSE(o.onCompletion || o.onHover || o.onDefinition || o.onGutterClick ||
                 o.contextMenu || o.onInput);
    EXPECT_FALSE(o.renderFindBar || o.renderGoToLine || o.renderCompletions || o.renderHover);
    EXPECT_EQ(o.hoverDelay, Clock::Duration{0});
    EXPECT_FALSE(o.noPointerHover || o.noDefinitionClick || o.noDefinitionLink || o.noInputMethod);
}

TEST(StateOptions, NegativeFlagsBecomePositive) {
    State s;
    s.NoIndentGuides = s.NoAutoClose = s.NoFolding = s.NoActiveLine = true;
    // The two scrollbar flags do not cancel each other: both are passed on when both are set.
    s.NoScrollbars = s.KeepScrollbars = true;
    const Options o = s.options();
    EXPECT_FALSE(o.indentGuides);
    EXPECT_FALSE(o.autoClose);
    EXPECT_FALSE(o.folding);
    EXPECT_FALSE(o.activeLine);
    EXPECT_TRUE(o.hideScrollbars);
    EXPECT_TRUE(o.keepScrollbars);
    // The bar flag belongs to comparison sides only.
    EXPECT_FALSE(o.noScrollbar);
}

// Scrolling past the end needs both flags off; fitting the content rules it out by itself.
TEST(StateOptions, ScrollPastEnd) {
    struct Row {
        bool noScrollPastEnd, fitContent, want;
    };
    for (const Row r : {Row{false, false, true}, Row{true, false, false}, Row{false, true, false},
                        Row{true, true, false}}) {
        State s;
        s.NoScrollPastEnd = r.noScrollPastEnd;
        s.FitContent = r.fitContent;
        EXPECT_EQ(s.options().scrollPastEnd, r.want) << r.noScrollPastEnd << r.fitContent;
        EXPECT_EQ(s.options().fitContent, r.fitContent);
    }
}

// One number goes into both fields to show where their rules part. Zero gives 3 for both, but -1
// means no margin and yet the default 3 digits, and 21 is kept as a margin while the digits stop
// at 20.
TEST(StateOptions, ScrollMarginAndGutterDigits) {
    struct Row {
        int given, margin, digits;
    };
    // More digits than a 64-bit line count has are not made room for.
    for (const Row r :
         {Row{0, 3, 3}, Row{1, 1, 1}, Row{7, 7, 7}, Row{-1, 0, 3}, Row{-100, 0, 3}, Row{20, 20, 20},
          Row{21, 21, 20}, Row{1000, 1000, 20}, Row{2147483647, 2147483647, 20}}) {
        State s;
        s.ScrollMargin = r.given;
        s.GutterDigits = r.given;
        EXPECT_EQ(s.options().scrollMargin, r.margin) << r.given;
        EXPECT_EQ(s.options().minDigits, r.digits) << r.given;
    }
}

// The values differ from the defaults, so a field that is not copied shows up. The tab size of 40
// and the wrap column of -5 are out of range on purpose: options() must not correct them.
TEST(StateOptions, CopiedFields) {
    State s;
    s.ReadOnly = true;
    s.Font.family = "Mono X";
    s.Font.size = 15;
    s.LineHeight = 1.2F;
    s.TabSize = 40;
    s.Indent = IndentStyle::detect;
    s.SoftWrap = true;
    s.WrapColumn = -5;
    s.LineNumbers = LineNumbers::relative;
    s.Whitespace = Whitespace::boundary;
    s.WrapGuides = {80, 100};
    s.CursorShape = CursorShape::underline;
    // The optional must hold a style before its track width can be set.
    s.Scrollbar = platform::ui::ScrollbarStyle{};
    s.Scrollbar->trackWidth = 7;
    s.Placeholder = "Type here";
    s.Label = "Query";
    s.Colors = std::make_shared<Theme>();
    s.Bindings = {Binding{0, 1, 0, 0, Command::undo}};
    s.GutterMarks = {{4, platform::ui::Color::rgb(0xFF0000)}};
    s.LineBackgrounds = {{1, 2, platform::ui::Color::rgb(0x00FF00)}};
    s.TextBackgrounds = {{3, 9, platform::ui::Color::rgb(0x0000FF)}};
    s.DiffBase = NewBuffer("base");
    s.HoverDelay = std::chrono::milliseconds(250);
    s.NoPointerHover = s.NoDefinitionClick = s.NoDefinitionLink = s.NoInputMethod = true;
    // Captured by reference, so callbacks copied into the options count into this same variable.
    // One call of each of the three below makes 3.
    int called = 0;
    s.OnGutterClick = [&](int64_t) { called++; };
    s.OnInput = [&](const platform::ui::Event&) { return ++called > 0; };
    s.OnDefinition = [&](int64_t) { called++; };

    const Options o = s.options();
    EXPECT_TRUE(o.readOnly);
    EXPECT_EQ(o.font.family, "Mono X");
    EXPECT_EQ(o.font.size, 15);
    EXPECT_EQ(o.lineHeight, 1.2F);
    // Clamping and defaults happen where the values are used.
    EXPECT_EQ(o.tabSize, 40);
    EXPECT_EQ(o.wrapColumn, -5);
    EXPECT_EQ(o.indent, IndentStyle::detect);
    EXPECT_TRUE(o.wrap);
    EXPECT_EQ(o.lineNumbers, LineNumbers::relative);
    EXPECT_EQ(o.whitespace, Whitespace::boundary);
    EXPECT_EQ(o.wrapGuides, (std::vector<int>{80, 100}));
    EXPECT_EQ(o.cursorShape, CursorShape::underline);
    ASSERT_TRUE(o.scrollbar.has_value());
    EXPECT_EQ(o.scrollbar->trackWidth, 7);
    EXPECT_EQ(o.placeholder, "Type here");
    EXPECT_EQ(o.label, "Query");
    // Compares pointers: the options share the host's theme object instead of holding an equal
    // copy. The same goes for the diff base below.
    EXPECT_EQ(o.theme, s.Colors);
    EXPECT_EQ(o.bindings, s.Bindings);
    EXPECT_EQ(o.gutterMarks, s.GutterMarks);
    EXPECT_EQ(o.backgrounds, s.LineBackgrounds);
    EXPECT_EQ(o.textBgs, s.TextBackgrounds);
    EXPECT_EQ(o.diffBase, s.DiffBase);
    EXPECT_EQ(o.hoverDelay, std::chrono::milliseconds(250));
    EXPECT_TRUE(o.noPointerHover && o.noDefinitionClick && o.noDefinitionLink && o.noInputMethod);
    o.onGutterClick(1);
    EXPECT_TRUE(o.onInput(platform::ui::KeyDown{}));
    o.onDefinition(2);
    EXPECT_EQ(called, 3);
}

TEST(StateOptions, LabelFollowsTheEditorsLanguage) {
    State s;
    // The texts belong to the editor, so one must exist before its language can be changed. A
    // label set by the host wins over the translated one.
    s.ensure();
    s.editor->texts = Texts("zh-Hans");
    EXPECT_EQ(s.options().label, "代码编辑器");
    s.Label = "Notes";
    EXPECT_EQ(s.options().label, "Notes");
}

TEST(StateOptions, OptionsReachTheEditor) {
    State s;
    s.ReadOnly = true;
    s.TabSize = 40;
    s.Font.size = 20;
    s.LineHeight = 2;
    // The insert is refused because the state is read-only, but it still sets up the editor with
    // the options.
    s.Insert("ignored");
    EXPECT_TRUE(s.editor->options.readOnly);
    // The tab size of 40 is cut to 16, and a line height of 2 times the font size of 20 gives 40.
    // The font family and the scrollbar style were left unset, so the editor's own defaults
    // appear.
    EXPECT_EQ(s.editor->tabSize(), 16);
    EXPECT_EQ(s.editor->view.lineHeight, 40);
    EXPECT_EQ(s.editor->view.font.family, "monospace");
    EXPECT_EQ(s.editor->barStyle.trackWidth, 10);
    EXPECT_EQ(s.Document->String(), "");
}

// A positive tab size wins over everything and is capped at 16; zero or less counts as unset. Then
// detect reads the text, which gives 2 for the indented sample. A text without indentation falls
// back to the language, here also 2, and without a language the result is 4. The spaces style does
// not look at the text, so it gives 4 for the same sample.
TEST(StateOptions, TabSizeFromDetectionLanguageOrFour) {
    struct Row {
        int tabSize;
        IndentStyle indent;
        const char* text;
        const char* language;
        int64_t want;
    };
    const char* spaced = "a {\n  b {\n    c\n  }\n}\n";
    for (const Row r : {
             Row{0, IndentStyle::none, spaced, nullptr, 4},
             Row{0, IndentStyle::detect, spaced, nullptr, 2},
             Row{0, IndentStyle::detect, "plain\n", "JavaScript", 2},
             Row{0, IndentStyle::none, spaced, "JavaScript", 2},
             Row{0, IndentStyle::spaces, spaced, nullptr, 4},
             Row{8, IndentStyle::detect, spaced, nullptr, 8},
             Row{-3, IndentStyle::none, spaced, nullptr, 4},
             Row{99, IndentStyle::none, spaced, nullptr, 16},
         }) {
        State s;
        s.Document = NewBuffer(r.text);
        if (r.language) s.Document->SetLanguage(LanguageNamed(r.language));
        s.TabSize = r.tabSize;
        s.Indent = r.indent;
        // Called after all fields are set, since the options are read when the new buffer is taken
        // up.
        s.ensure();
        EXPECT_EQ(s.editor->tabSize(), r.want)
            << r.tabSize << " " << int(r.indent) << " " << r.text;
    }
}

// The column times the character width is limited by the available width: 40 × 8 = 320 fits into
// 800 but not into 200. The lower bound is 8 × 8 = 64, so column 3, which would give 24, is raised
// to 64.
TEST(StateOptions, WrapWidth) {
    struct Row {
        float available, charWidth;
        int column;
        float want;
    };
    for (const Row r : {
             Row{800, 8, 0, 800},                        // the viewport
             Row{800.7F, 8, 0, 800},                     // whole pixels
             Row{800, 8, 40, 320},                       // the column is narrower
             Row{200, 8, 40, 200},                       // the viewport is narrower
             Row{30, 8, 0, 64},                          // never below eight characters
             Row{800, 8, 3, 64}, Row{800, 8, -10, 800},  // a negative column is none
         }) {
        EXPECT_EQ(wrapWidth(r.available, r.charWidth, r.column), r.want)
            << r.available << " " << r.column;
    }
}

// The result is the larger of the minimum and the digits of the line count, so 12345 lines need 5.
// A minimum below 1 counts as 3, which makes {-2, 1000} give 4, and one of 500 is cut to 20. Line
// counts of zero or less still take one digit.
TEST(StateOptions, GutterDigits) {
    struct Row {
        int minDigits;
        int64_t lines;
        int want;
    };
    for (const Row r : {Row{3, 9, 3}, Row{3, 12345, 5}, Row{0, 5, 3}, Row{-2, 1000, 4},
                        Row{6, 1000, 6}, Row{1, 0, 1}, Row{1, -5, 1}, Row{3, 999, 3},
                        Row{3, 1000, 4}, Row{500, 10, 20}, Row{3, INT64_MAX, 19}}) {
        EXPECT_EQ(gutterDigits(r.minDigits, r.lines), r.want) << r.minDigits << " " << r.lines;
    }
}

}  // namespace
}  // namespace tolva::editor
