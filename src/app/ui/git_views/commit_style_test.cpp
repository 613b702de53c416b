/*
 * Checks what codeStyle derives from settings and a scheme, and the two CodeStyle methods that
 * rows call. styleOf runs the real codeStyle with a made-up text measure, so widths are exact
 * numbers that need no font. The tables feed in settings, line counts and tokenized lines, while
 * the tint test repeats the mixing formula for dark and light. SpansTable replaces two token
 * styles after the style is made, so its colours don't depend on a scheme.
 */
#include "app/ui/git_views/commit_style.h"

#include <gtest/gtest.h>

#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"

namespace tolva::app::git {

// gtest finds this by argument-dependent lookup, so it must sit in CodeSpan's own namespace and
// not in the unnamed one below. The colour isn't printed: spans that differ only in colour print
// alike.
void PrintTo(const CodeSpan& s, std::ostream* os) {
    *os << "{\"" << s.text << "\" italic " << s.italic << " bold " << s.bold << "}";
}

namespace {

namespace ui = platform::ui;
using editor::TokenKind;

const theme::Scheme& schemeOf(bool dark) {
    for (const theme::Scheme& s : theme::schemes())
        if (s.dark == dark) return s;
    return theme::schemes().front();
}

CodeStyle styleOf(const Settings& set, bool dark = true) {
    return codeStyle(set, schemeOf(dark), ui::Theme{},
                     [](std::string_view text, std::string_view, float size) {
                         // Half the font size per byte, so one digit at size 12 is 6 wide.
                         return float(text.size()) * size / 2;
                     });
}

// Sizes of zero or less become 13 before the line height is worked out: the last row gives (1.5 +
// 0.25/13) × 13 = 19.75, which rounds to 20.
TEST(CodeStyle, SettingsTable) {
    const struct {
        float fontSize, top, bottom;
        int64_t tabSize;
        std::string font;
        float size, line;
        std::string tab, family;
    } cases[] = {
        {13, 0, 0, 4, "", 13, 20, "    ", "monospace"},  // 19.5 rounds away from zero
        {0, 0, 0, 2, "Mono X", 13, 20, "  ", "Mono X"},
        {14, 1, 2, 0, "", 14, 24, " ", "monospace"},  // (1.5 + 3/14) × 14 = 24
        {-3, 0.25f, 0, 8, "", 13, 20, "        ", "monospace"},
    };
    for (const auto& c : cases) {
        Settings set;
        set.FontSize = c.fontSize;
        set.LinePaddingTop = c.top;
        set.LinePaddingBottom = c.bottom;
        set.TabSize = c.tabSize;
        set.ContentFont = c.font;
        const CodeStyle s = styleOf(set);
        EXPECT_EQ(s.size, c.size);
        EXPECT_EQ(s.line, c.line) << c.fontSize << " " << c.top << " " << c.bottom;
        EXPECT_EQ(s.tab, c.tab);
        EXPECT_EQ(s.font, c.family);
        // The digit is measured one size smaller: 6 for size 13, 6.5 for size 14.
        EXPECT_EQ(s.digit, (c.size - 1) / 2);
    }
    Settings set;
    set.FontOptions = {"no_liga", "no_calt"};
    EXPECT_EQ(styleOf(set).features, "liga=0,calt=0");
}

TEST(CodeStyle, TintsMixTheBackgroundPerChannel) {
    for (bool dark : {true, false}) {
        const theme::Scheme& scheme = schemeOf(dark);
        const CodeStyle s = styleOf(Settings{}, dark);
        const ui::Color added = s.theme.Added, deleted = s.theme.Deleted;
        EXPECT_EQ(s.addLine, ui::mix(scheme.bg, added, dark ? 0.2f : 0.12f));
        EXPECT_EQ(s.addGutter, ui::mix(scheme.bg, added, dark ? 0.15f : 0.09f));
        EXPECT_EQ(s.delLine, ui::mix(scheme.bg, deleted, dark ? 0.2f : 0.12f));
        EXPECT_EQ(s.delGutter, ui::mix(scheme.bg, deleted, dark ? 0.15f : 0.09f));
        EXPECT_EQ(s.empty, ui::mix(scheme.bg, scheme.fg, 0.04f));
        // Unset inputs could make the comparisons above agree without testing a tint.
        EXPECT_TRUE(added.set() && deleted.set());
    }
}

TEST(CodeStyle, GutterKeepsTwoDigitsAtLeast) {
    const CodeStyle s = styleOf(Settings{});
    const struct {
        size_t oldLines, newLines;
        int digits;
    } cases[] = {{0, 0, 2}, {5, 1, 2}, {1, 99, 2}, {100, 3, 3}, {1000, 999, 4}, {3, 12345, 5}};
    // The longer side decides: 3 old and 12345 new lines need five digits, so the column is 5 ×
    // digit + 16.
    for (const auto& c : cases) {
        CommitFile f;
        f.oldText.lines.assign(c.oldLines, "");
        f.newText.lines.assign(c.newLines, "");
        EXPECT_EQ(s.gutter(f), float(c.digits) * s.digit + 16) << c.oldLines << " " << c.newLines;
    }
}

TEST(CodeStyle, SpansTable) {
    Settings set;
    set.TabSize = 2;
    CodeStyle s = styleOf(set);
    s.theme.Tokens[size_t(TokenKind::Keyword)] = {ui::Color::rgb(0x0000FF), false, true};
    s.theme.Tokens[size_t(TokenKind::Comment)] = {ui::Color::rgb(0x00FF00), true, false};
    FileText t;
    t.lines = {"if\tx // c", "", "plain\there", "ab"};
    t.tokens.emplace();
    // A token holds the offset where it ends and starts where the one before ended. Ends 2, 4, 5
    // and 9 cut the nine bytes into "if", the tab with "x", a space, and "// c".
    t.tokens->push_back({{2, TokenKind::Keyword},
                         {4, TokenKind::Text},
                         {5, TokenKind::Text},
                         {9, TokenKind::Comment}});
    t.tokens->push_back({});
    t.tokens->push_back({});
    t.tokens->push_back({{1, TokenKind::Keyword}, {40, TokenKind::Comment}});
    auto texts = [](const std::vector<CodeSpan>& spans) {
        std::vector<std::string> out;
        for (const CodeSpan& sp : spans)
            out.push_back(sp.text);
        return out;
    };
    const auto first = s.spans(t, 1);
    EXPECT_EQ(texts(first), (std::vector<std::string>{"if", "  x", " ", "// c"}));
    EXPECT_TRUE(first[0].bold);
    EXPECT_EQ(first[0].color, ui::Color::rgb(0x0000FF));
    EXPECT_TRUE(first[3].italic);
    EXPECT_TRUE(s.spans(t, 2).empty());
    EXPECT_EQ(texts(s.spans(t, 3)), (std::vector<std::string>{"plain  here"}));
    EXPECT_FALSE(s.spans(t, 3)[0].color.set());
    // A token running past the line is cut at its end.
    EXPECT_EQ(texts(s.spans(t, 4)), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(s.spans(t, 0).empty());
    EXPECT_TRUE(s.spans(t, 5).empty());
    // Without tokens the whole line is one unstyled span, its tabs still replaced.
    t.tokens.reset();
    EXPECT_EQ(texts(s.spans(t, 1)), (std::vector<std::string>{"if  x // c"}));
}

}  // namespace
}  // namespace tolva::app::git
