/*
 * Computes the colours of the window chrome, the toolkit theme and the editor theme from one
 * scheme. deriveChrome and deriveEditorTheme do the mixing, while chrome and editorTheme hand out
 * results already held in the scheme. uiTheme reads the stored chrome too, so s.ch must be filled
 * before it is called.
 */
#include "app/model/theme/derive.h"

#include "platform/ui/palette.h"

namespace tolva::app::theme {
namespace {

using platform::ui::mix;
using platform::ui::withAlpha;

constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kBlack{0, 0, 0, 255};

// Gives an unset Color when the scheme has no style for the kind.
Color styleColor(const Scheme& s, editor::TokenKind kind) {
    const auto& style = s.tokens[std::size_t(kind)];
    return style ? style->Color : Color{};
}

}  // namespace

Chrome chrome(const Scheme& s) {
    return s.ch;
}

Color danger(const Scheme& s) {
    return styleColor(s, editor::TokenKind::Deleted);
}

Chrome deriveChrome(const Scheme& s) {
    Chrome c;
    if (s.dark) {
        // The last argument is the share of the second colour: a background channel of 13 becomes
        // 13 × 0.8 = 10.4, stored as 10.
        c.bg = mix(s.bg, kBlack, 0.2f);
        c.hover = mix(s.bg, kBlack, 0.1f);
        c.line = mix(s.bg, kBlack, 0.38f);
        c.panel = mix(s.bg, kWhite, 0.06f);
    } else {
        c.bg = mix(s.bg, kBlack, 0.05f);
        c.hover = mix(s.bg, kBlack, 0.025f);
        c.line = mix(s.bg, kBlack, 0.13f);
        c.panel = s.bg;
    }
    c.tab = s.bg;
    c.text = s.fg;
    c.muted = mix(s.fg, s.bg, 0.4f);
    return c;
}

platform::ui::Theme uiTheme(const Scheme& s, const platform::ui::Theme& base) {
    const Chrome& c = s.ch;
    platform::ui::Theme t = base;
    t.dark = s.dark;
    t.background = c.bg;
    t.surface = c.panel;
    t.surfaceHovered = mix(c.panel, s.fg, 0.08f);
    t.surfacePressed = mix(c.panel, s.fg, 0.14f);
    t.border = c.line;
    t.text = c.text;
    t.mutedText = c.muted;
    t.accent = s.accent;
    t.accentHovered = mix(s.accent, s.fg, 0.15f);
    t.accentPressed = mix(s.accent, kBlack, 0.15f);
    t.selection = s.sel;
    t.focusRing = withAlpha(s.accent, 0.6f);
    return t;
}

std::shared_ptr<const editor::Theme> editorTheme(const Scheme& s) {
    return s.code;
}

editor::Theme deriveEditorTheme(const Scheme& s) {
    using editor::TokenKind;
    editor::Theme t = editor::DefaultTheme(platform::ui::defaultTheme(s.dark));
    // Clears the default token styles, so a kind the scheme leaves out stays unset until the
    // editor's resolve completes it.
    t.Tokens.fill({});
    for (std::size_t kind = 0; kind < s.tokens.size(); ++kind)
        if (s.tokens[kind]) t.Tokens[kind] = *s.tokens[kind];
    // These two come after the copy and replace what the scheme gives: a flag with no colour of
    // its own.
    t.Tokens[std::size_t(TokenKind::Emphasis)] = {.Color = {}, .Italic = true};
    t.Tokens[std::size_t(TokenKind::Strong)] = {.Color = {}, .Bold = true};

    t.Background = s.bg;
    t.Text = s.fg;
    // More than half background: 230 over 13 gives 230 × 0.45 + 13 × 0.55 = 110.65, stored as 111.
    t.LineNumber = mix(s.fg, s.bg, 0.55f);
    t.ActiveLineNumber = s.fg;
    t.Selection = s.sel;
    t.InactiveSelection = s.sel;
    t.Cursor = s.caret;
    t.MatchingBracket = s.bracket;
    t.Match = withAlpha(s.find, 0.3f);
    t.CurrentMatch = withAlpha(s.find, 0.55f);
    t.IndentGuide = withAlpha(s.fg, 0.12f);
    t.ActiveIndentGuide = withAlpha(s.activeGuide, 0.7f);
    t.Whitespace = withAlpha(s.fg, 0.3f);
    t.Error = styleColor(s, TokenKind::Deleted);
    t.Warning = styleColor(s, TokenKind::Number);
    t.Info = s.accent;
    t.Added = styleColor(s, TokenKind::Inserted);
    t.Deleted = styleColor(s, TokenKind::Deleted);
    t.Modified = styleColor(s, TokenKind::Number);
    return t;
}

}  // namespace tolva::app::theme
