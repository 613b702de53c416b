/*
 * Builds the editor's colour theme from the interface theme and completes themes that leave
 * colours out. DefaultTheme copies some interface colours, fades others with scaleAlpha and picks
 * the rest from fixed dark or light values, then setTokenColors adds the token styles. resolve
 * starts from a copy of a given theme and borrows from that default wherever a colour is unset.
 * TokenColor, SeverityColor and diff read a theme and have their own fallbacks: Text, Error and an
 * opaque white base.
 */
#include "editor/syntax/theme.h"

#include <initializer_list>

namespace tolva::editor {

namespace {

constexpr Color hex(uint32_t rgb, uint8_t alpha = 255) {
    return Color::rgb(rgb, alpha);
}

// Compares the whole colour, not just its alpha, so 0x400000 with alpha 0 counts as set and a
// theme can ask for an invisible colour. Transparent black cannot be told from unset.
bool unset(Color c) {
    return c == Color{};
}

// Token colours (dark, light) by kind; kinds not listed paint in Text.
struct KindColor {
    std::initializer_list<TokenKind> kinds;
    uint32_t dark, light;
};

void setTokenColors(Theme& t, bool dark) {
    using K = TokenKind;
    const KindColor table[] = {
        {{K::Keyword, K::Operator}, 0xFF7B72, 0xCF222E},
        {{K::Type}, 0xFFA657, 0x953800},
        {{K::Function, K::Meta}, 0xD2A8FF, 0x8250DF},
        {{K::Property, K::Constant, K::Number, K::Escape, K::Attribute, K::Heading},
         0x79C0FF,
         0x0550AE},
        {{K::String, K::Link, K::Code}, 0xA5D6FF, 0x0A3069},
        {{K::Regexp, K::Tag, K::Inserted}, 0x7EE787, 0x116329},
        {{K::Comment}, 0x8B949E, 0x6E7781},
        {{K::Deleted}, 0xFFA198, 0x82071E},
        {{K::Invalid}, 0xF85149, 0xD1242F},
    };
    for (const KindColor& row : table) {
        for (TokenKind k : row.kinds)
            t.Tokens[static_cast<size_t>(k)].Color = hex(dark ? row.dark : row.light);
    }
    t.Tokens[static_cast<size_t>(K::Heading)].Bold = true;
    // Strong and Emphasis have no row in the table, so only their flag is set and they take the
    // theme's Text colour.
    t.Tokens[static_cast<size_t>(K::Strong)].Bold = true;
    t.Tokens[static_cast<size_t>(K::Emphasis)].Italic = true;
}

}  // namespace

Color scaleAlpha(Color c, float f) {
    // The range is checked before the cast because converting an out-of-range float to uint8_t is
    // undefined. 255 at 0.45 gives 114.75, which becomes 115; 255 at 0.55 gives 140.25, which
    // becomes 140.
    float v = static_cast<float>(c.a) / 255.0f * f;
    if (v <= 0) {
        c.a = 0;
    } else if (v >= 1) {
        c.a = 255;
    } else {
        c.a = static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
    return c;
}

Theme DefaultTheme(const platform::ui::Theme& ui) {
    Theme t;
    t.Background = ui.background;
    t.Text = ui.text;
    t.LineNumber = scaleAlpha(ui.mutedText, 0.75f);
    t.ActiveLineNumber = ui.text;
    t.Selection = ui.selection;
    t.InactiveSelection = scaleAlpha(ui.selection, 0.55f);
    t.Cursor = ui.accent;
    t.IndentGuide = scaleAlpha(ui.border, 0.55f);
    t.ActiveIndentGuide = scaleAlpha(ui.mutedText, 0.6f);
    t.WrapGuide = scaleAlpha(ui.border, 0.6f);
    t.Whitespace = scaleAlpha(ui.mutedText, 0.45f);

    bool dark = ui.dark;
    auto pick = [dark](Color d, Color l) { return dark ? d : l; };
    t.ActiveLine = pick(hex(0xFFFFFF, 0x0B), hex(0x000000, 0x09));
    t.MatchingBracket = pick(hex(0xFFFFFF, 0x59), hex(0x000000, 0x4D));
    t.Match = pick(hex(0xFFD23C, 0x38), hex(0xFFC800, 0x4D));
    t.CurrentMatch = pick(hex(0xFFA028, 0x80), hex(0xFF8C00, 0x73));
    t.Occurrence = pick(hex(0xFFFFFF, 0x1A), hex(0x000000, 0x12));
    t.Error = pick(hex(0xF85149), hex(0xD1242F));
    t.Warning = pick(hex(0xD29922), hex(0x9A6700));
    t.Info = pick(hex(0x58A6FF), hex(0x0969DA));
    t.Hint = pick(hex(0x8B949E), hex(0x6E7781));
    t.Added = pick(hex(0x5ECC71), hex(0x0DBE4E));
    t.Deleted = pick(hex(0xFF6762), hex(0xFF2E3F));
    t.Modified = pick(hex(0x69B1FF), hex(0x009FFF));
    setTokenColors(t, dark);
    return t;
}

Theme resolve(const Theme* theme, const platform::ui::Theme& ui) {
    Theme def = DefaultTheme(ui);
    if (!theme) return def;
    Theme out = *theme;
    // Must name every Color field of Theme: one added there but not here would stay unset after
    // resolve.
    for (Color Theme::*field : {&Theme::Background,
                                &Theme::Text,
                                &Theme::LineNumber,
                                &Theme::ActiveLineNumber,
                                &Theme::ActiveLine,
                                &Theme::Selection,
                                &Theme::InactiveSelection,
                                &Theme::Cursor,
                                &Theme::MatchingBracket,
                                &Theme::Match,
                                &Theme::CurrentMatch,
                                &Theme::Occurrence,
                                &Theme::IndentGuide,
                                &Theme::ActiveIndentGuide,
                                &Theme::WrapGuide,
                                &Theme::Whitespace,
                                &Theme::Error,
                                &Theme::Warning,
                                &Theme::Info,
                                &Theme::Hint,
                                &Theme::Added,
                                &Theme::Deleted,
                                &Theme::Modified}) {
        if (unset(out.*field)) out.*field = def.*field;
    }
    for (size_t k = 0; k < out.Tokens.size(); ++k) {
        if (unset(out.Tokens[k].Color)) out.Tokens[k].Color = def.Tokens[k].Color;
    }
    return out;
}

Color Theme::TokenColor(TokenKind kind) const {
    auto k = static_cast<size_t>(kind);
    // The enum can hold numbers past the table, hence the range check. Testing alpha alone is
    // wider than unset: a colour resolve kept as set still paints in Text when its alpha is 0.
    if (k >= Tokens.size() || Tokens[k].Color.a == 0) return Text;
    return Tokens[k].Color;
}

Color Theme::SeverityColor(int severity) const {
    switch (severity) {
        case 1:
            return Warning;
        case 2:
            return Info;
        case 3:
            return Hint;
        default:
            return Error;
    }
}

DiffColors Theme::diff(bool strong) const {
    float line = strong ? 0.2f : 0.12f;
    float gutter = strong ? 0.15f : 0.09f;
    float words = strong ? 0.2f : 0.15f;
    // mixLab interpolates alpha too, so mixing from a transparent background at 0.12 would leave a
    // tint with alpha of about 31. Starting from opaque white keeps the line and gutter tints
    // opaque.
    Color base = Background.a != 0 ? Background : hex(0xFFFFFF);
    // The word tints are the mark colour at low alpha instead of a mix, so a line tint beneath
    // them shows through: 0.2 gives alpha 51.
    return {
        .addedBg = mixLab(base, Added, line),
        .deletedBg = mixLab(base, Deleted, line),
        .addedGutterBg = mixLab(base, Added, gutter),
        .deletedGutterBg = mixLab(base, Deleted, gutter),
        .addedWords = scaleAlpha(Added, words),
        .deletedWords = scaleAlpha(Deleted, words),
        .added = Added,
        .deleted = Deleted,
        .modified = Modified,
    };
}

}  // namespace tolva::editor
