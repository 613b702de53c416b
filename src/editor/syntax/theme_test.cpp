/*
 * Checks how themes are derived, completed and read, and how colours are faded and mixed. Many
 * expected values are written out as hex colours with worked-out alphas; others are computed with
 * scaleAlpha or mixLab, whose arithmetic has tests of its own here. The interface themes come from
 * the platform's dark and light defaults, and a test that needs known inputs overwrites the fields
 * it depends on.
 */
#include "editor/syntax/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/palette.h"

namespace tolva::editor {
namespace {

using platform::ui::defaultTheme;

Color hex(uint32_t rgb, uint8_t a = 255) {
    return Color::rgb(rgb, a);
}

const TokenStyle& style(const Theme& t, TokenKind k) {
    return t.Tokens[static_cast<size_t>(k)];
}

TEST(Theme, AlphaScalingRounds) {
    struct Case {
        uint8_t alpha;
        float f;
        uint8_t want;
    };
    // The cases round both ways: 255 x 0.75 is 191.25 and goes down to 191, 255 x 0.45 is 114.75
    // and goes up to 115. A negative factor stops at 0 and 200 x 2 stops at 255. The RGB bytes
    // must come through unchanged, even when alpha ends at 0.
    for (Case c : {Case{255, 0.75f, 191}, Case{255, 0.45f, 115}, Case{255, 0.55f, 140},
                   Case{255, 0.6f, 153}, Case{100, 0.5f, 50}, Case{255, 0, 0}, Case{255, -1, 0},
                   Case{200, 2, 255}, Case{0, 0.5f, 0}}) {
        SCOPED_TRACE(::testing::Message() << int(c.alpha) << " x " << c.f);
        Color got = scaleAlpha(hex(0x123456, c.alpha), c.f);
        EXPECT_EQ(got, hex(0x123456, c.want));
    }
}

TEST(Theme, DefaultTakesTheInterfaceColours) {
    platform::ui::Theme ui = defaultTheme(false);
    ui.mutedText = hex(0x606060);
    ui.border = hex(0xCCCCCC);
    Theme t = DefaultTheme(ui);
    EXPECT_EQ(t.Background, ui.background);
    EXPECT_EQ(t.Text, ui.text);
    EXPECT_EQ(t.ActiveLineNumber, ui.text);
    EXPECT_EQ(t.LineNumber, hex(0x606060, 191));
    EXPECT_EQ(t.Whitespace, hex(0x606060, 115));
    EXPECT_EQ(t.ActiveIndentGuide, hex(0x606060, 153));
    EXPECT_EQ(t.IndentGuide, hex(0xCCCCCC, 140));
    EXPECT_EQ(t.WrapGuide, hex(0xCCCCCC, 153));
    EXPECT_EQ(t.Selection, ui.selection);
    EXPECT_EQ(t.InactiveSelection, scaleAlpha(ui.selection, 0.55f));
    EXPECT_EQ(t.Cursor, ui.accent);
}

TEST(Theme, DefaultPalettes) {
    Theme dark = DefaultTheme(defaultTheme(true));
    Theme light = DefaultTheme(defaultTheme(false));
    EXPECT_EQ(dark.ActiveLine, hex(0xFFFFFF, 0x0B));
    EXPECT_EQ(light.ActiveLine, hex(0x000000, 0x09));
    EXPECT_EQ(dark.CurrentMatch, hex(0xFFA028, 0x80));
    EXPECT_EQ(light.Match, hex(0xFFC800, 0x4D));
    EXPECT_EQ(dark.Modified, hex(0x69B1FF));
    EXPECT_EQ(light.Deleted, hex(0xFF2E3F));
    EXPECT_EQ(dark.Background, platform::ui::kDarkPalette.background);

    struct Case {
        TokenKind kind;
        uint32_t dark, light;
    };
    // Takes at least one kind from each row of the token table, in both palettes.
    for (Case c :
         {Case{TokenKind::Keyword, 0xFF7B72, 0xCF222E},
          Case{TokenKind::Operator, 0xFF7B72, 0xCF222E}, Case{TokenKind::Type, 0xFFA657, 0x953800},
          Case{TokenKind::Meta, 0xD2A8FF, 0x8250DF}, Case{TokenKind::Heading, 0x79C0FF, 0x0550AE},
          Case{TokenKind::Code, 0xA5D6FF, 0x0A3069}, Case{TokenKind::Inserted, 0x7EE787, 0x116329},
          Case{TokenKind::Comment, 0x8B949E, 0x6E7781},
          Case{TokenKind::Deleted, 0xFFA198, 0x82071E},
          Case{TokenKind::Invalid, 0xF85149, 0xD1242F}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(style(dark, c.kind).Color, hex(c.dark));
        EXPECT_EQ(style(light, c.kind).Color, hex(c.light));
    }
    for (TokenKind k : {TokenKind::Text, TokenKind::Variable, TokenKind::Punctuation,
                        TokenKind::Emphasis, TokenKind::Strong}) {
        // The stored colour has to stay zero and not become a copy of Text, so that TokenColor
        // follows the Text of whichever theme it is asked on.
        EXPECT_EQ(style(dark, k).Color, Color{});
        EXPECT_EQ(dark.TokenColor(k), dark.Text);
    }
    // The flags do not depend on the palette, so checking the light theme is enough.
    for (int k = 0; k < kTokenKindCount; ++k) {
        auto kind = static_cast<TokenKind>(k);
        bool bold = kind == TokenKind::Heading || kind == TokenKind::Strong;
        EXPECT_EQ(style(light, kind).Bold, bold) << k;
        EXPECT_EQ(style(light, kind).Italic, kind == TokenKind::Emphasis) << k;
    }
}

TEST(Theme, ResolveFillsOnlyUnsetColours) {
    platform::ui::Theme ui = defaultTheme(true);
    EXPECT_EQ(resolve(nullptr, ui), DefaultTheme(ui));

    // A sparse theme: apart from the fields set below, its colours are unset and must come from
    // the default.
    Theme host;
    host.Tokens[static_cast<size_t>(TokenKind::String)].Italic = true;
    host.Text = hex(0x010203);
    host.Cursor = hex(0x400000, 0);  // invisible, but set
    host.Tokens[static_cast<size_t>(TokenKind::Keyword)] = {hex(0x00FF00, 0), false, true};
    Theme before = host;
    Theme got = resolve(&host, ui);
    EXPECT_EQ(host, before);  // the receiver is left alone

    Theme def = DefaultTheme(ui);
    EXPECT_EQ(got.Text, hex(0x010203));
    EXPECT_EQ(got.Cursor, hex(0x400000, 0));
    EXPECT_EQ(got.Background, def.Background);
    EXPECT_EQ(got.Modified, def.Modified);
    const TokenStyle& str = style(got, TokenKind::String);
    EXPECT_EQ(str.Color, style(def, TokenKind::String).Color);
    EXPECT_TRUE(str.Italic);
    EXPECT_FALSE(str.Bold);
    // Defaults bring no flags: the heading keeps the host's plain style.
    EXPECT_FALSE(style(got, TokenKind::Heading).Bold);
    // A colour with alpha 0 is kept, and paints in Text.
    EXPECT_EQ(style(got, TokenKind::Keyword).Color, hex(0x00FF00, 0));
    EXPECT_EQ(got.TokenColor(TokenKind::Keyword), got.Text);
    EXPECT_EQ(got.TokenColor(TokenKind::Comment), style(def, TokenKind::Comment).Color);
    // TokenKind has uint8_t beneath it, so 200 is a valid value of the enum although the style
    // table has only 25 entries. It must give Text and not read past the table.
    EXPECT_EQ(got.TokenColor(static_cast<TokenKind>(200)), got.Text);
}

// The ends must match to the byte for every ordered pair, a colour with itself included. A trip
// through Oklab and back may round a channel differently, and the colour with alpha 0 must keep
// its alpha as well.
TEST(MixLab, Endpoints) {
    const Color colours[] = {hex(0xFF0000, 10), hex(0x00FF00, 255), hex(0x0000FF, 128),
                             hex(0x000000, 0),  hex(0xFFFFFF, 77),  hex(0x123456, 200),
                             hex(0x808080, 1),  hex(0xFE01FD, 254)};
    for (Color a : colours) {
        for (Color b : colours) {
            EXPECT_EQ(mixLab(a, b, 0), a);
            EXPECT_EQ(mixLab(a, b, 1), b);
        }
    }
}

TEST(MixLab, MixesPerceptually) {
    // Halfway between black and white in Oklab is lighter than the sRGB midpoint.
    Color grey = mixLab(hex(0x000000), hex(0xFFFFFF), 0.5f);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    // Halfway in Oklab is lightness 0.5, whose cube is 0.125 in linear light; sRGB encodes that as
    // about 0.389, or 99 of 255.
    EXPECT_NEAR(grey.r, 99, 1);
    // Alpha is halfway at 127.5 and rounds up.
    EXPECT_EQ(mixLab(hex(0x000000, 0), hex(0x000000, 255), 0.5f).a, 128);
    EXPECT_EQ(mixLab(hex(0x336699), hex(0x336699), 0.37f), hex(0x336699));
    // Fractions outside 0..1 stay within the byte range.
    Color beyond = mixLab(hex(0x000000, 0), hex(0xFFFFFF), 3);
    // At fraction 3 the alpha would reach 765, so it has to stop at 255.
    EXPECT_EQ(beyond, hex(0xFFFFFF));
    // NaN fails every comparison, so it can slip through a clamp made of plain range checks; alpha
    // must come out as 0.
    EXPECT_EQ(mixLab(hex(0x000000), hex(0xFFFFFF), std::numeric_limits<float>::quiet_NaN()).a, 0);
}

TEST(Theme, DiffTints) {
    Theme t = DefaultTheme(defaultTheme(true));
    DiffColors strong = t.diff(true);
    EXPECT_EQ(strong.addedBg, mixLab(t.Background, t.Added, 0.2f));
    EXPECT_EQ(strong.deletedGutterBg, mixLab(t.Background, t.Deleted, 0.15f));
    EXPECT_EQ(strong.addedWords, hex(0x5ECC71, 51));
    EXPECT_EQ(strong.added, t.Added);
    EXPECT_EQ(strong.modified, t.Modified);
    DiffColors weak = t.diff(false);
    EXPECT_EQ(weak.deletedBg, mixLab(t.Background, t.Deleted, 0.12f));
    EXPECT_EQ(weak.addedGutterBg, mixLab(t.Background, t.Added, 0.09f));
    // 255 x 0.15 is 38.25, rounded to 38; the strong form above uses 0.2 and gets 51.
    EXPECT_EQ(weak.deletedWords, hex(0xFF6762, 38));

    t.Background = hex(0x000000, 0);  // transparent: mixed toward opaque white
    EXPECT_EQ(t.diff(false).addedBg, mixLab(hex(0xFFFFFF), t.Added, 0.12f));
    EXPECT_EQ(t.diff(false).addedBg.a, 255);
}

}  // namespace
}  // namespace tolva::editor
