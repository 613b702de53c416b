/*
 * Checks the colours derived from the schemes in three ways: fixed values for the GitHub schemes,
 * rules that hold across the whole scheme list, and one checkbox drawn in a test window.
 * separateMix recomputes the blends independently, so a difference in rounding shows up as a
 * failed comparison. The theme tests also check what must stay untouched, namely the base fields
 * that uiTheme copies and the editor defaults that no scheme colour replaces.
 */
#include "app/model/theme/derive.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/ui/harness.h"
#include "platform/ui/palette.h"
#include "platform/ui/widgets/checkbox.h"
#include "platform/ui/widgets/contrast.h"

namespace tolva::app::theme {
namespace {

using editor::TokenKind;

// Takes int so that the expected values can be written without a cast at each call; they must lie
// in 0 to 255, as larger ones would wrap.
Color rgb(int r, int g, int b, int a = 255) {
    return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)};
}

// The mix in single precision with every step rounded on its own, as no
// contraction into fused multiply-adds may change it.
Color separateMix(Color a, Color b, float t) {
    auto ch = [t](std::uint8_t x, std::uint8_t y) {
        // volatile forces each product and the sum to be stored as a float of its own, which keeps
        // the compiler from fusing them into one step with a single rounding.
        volatile float left = float(x) * (1 - t);
        volatile float right = float(y) * t;
        volatile float sum = left + right;
        // The cast cuts off the fraction, so adding 0.5 first rounds to the nearest value: 27.52
        // becomes 28.02 and then 28.
        return std::uint8_t(sum + 0.5f);
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

TEST(Chrome, GitHubDarkAndLightValues) {
    const Chrome dark = chrome(*findScheme("GitHub Dark"));
    // Worked from the background (13, 17, 23): the red of the panel is 13 × 0.94 + 255 × 0.06 =
    // 27.52, so 28, and the red of the line is 13 × 0.62 = 8.06, so 8.
    EXPECT_EQ(dark, (Chrome{.bg = rgb(10, 14, 18),
                            .hover = rgb(12, 15, 21),
                            .line = rgb(8, 11, 14),
                            .panel = rgb(28, 31, 37),
                            .tab = rgb(13, 17, 23),
                            .text = rgb(230, 237, 243),
                            .muted = rgb(143, 149, 155)}));
    const Chrome light = chrome(*findScheme("GitHub Light"));
    // A white background darkens by small steps: 255 × 0.95 = 242.25 gives 242 and 255 × 0.87 =
    // 221.85 gives 222. The muted red is 31 × 0.6 + 255 × 0.4 = 120.6, so 121.
    EXPECT_EQ(light, (Chrome{.bg = rgb(242, 242, 242),
                             .hover = rgb(249, 249, 249),
                             .line = rgb(222, 222, 222),
                             .panel = rgb(255, 255, 255),
                             .tab = rgb(255, 255, 255),
                             .text = rgb(31, 35, 40),
                             .muted = rgb(121, 123, 126)}));
}

TEST(Chrome, EverySchemeMixesWithoutContraction) {
    const Color black = rgb(0, 0, 0), white = rgb(255, 255, 255);
    for (const Scheme& s : schemes()) {
        SCOPED_TRACE(s.name);
        const Chrome c = chrome(s);
        EXPECT_EQ(c.bg, separateMix(s.bg, black, s.dark ? 0.2f : 0.05f));
        EXPECT_EQ(c.hover, separateMix(s.bg, black, s.dark ? 0.1f : 0.025f));
        EXPECT_EQ(c.line, separateMix(s.bg, black, s.dark ? 0.38f : 0.13f));
        EXPECT_EQ(c.panel, s.dark ? separateMix(s.bg, white, 0.06f) : s.bg);
        EXPECT_EQ(c.tab, s.bg);
        EXPECT_EQ(c.muted, separateMix(s.fg, s.bg, 0.4f));
        EXPECT_EQ(editorTheme(s)->LineNumber, separateMix(s.fg, s.bg, 0.55f));
        // An empty base is enough here, because this colour comes from the scheme alone.
        EXPECT_EQ(uiTheme(s, {}).surfacePressed, separateMix(c.panel, s.fg, 0.14f));
    }
}

TEST(Chrome, ShellIsTheChromeOfTheWindowScheme) {
    // A local record with nothing but a `scheme` pointer is all that the constraint on shell asks
    // for.
    struct Window {
        const Scheme* scheme;
    };
    const Scheme& mariana = *findScheme("Mariana");
    EXPECT_EQ(shell(Window{&mariana}), chrome(mariana));
}

// Every field uiTheme leaves to the base.
auto others(const platform::ui::Theme& t) {
    const platform::ui::ScrollbarStyle& s = t.scrollbar;
    return std::tie(t.fontFamily, t.fontSize, t.spacing, t.radius, t.textOnAccent, t.inactiveAccent,
                    t.danger, t.warning, t.success, t.focusRingWidth, t.splitGap, t.splitMinPane,
                    t.dividerGrab, t.dragThreshold, t.focusRingOffset, s.trackWidth, s.thumbWidth,
                    s.radius, s.square, s.flush, s.minThumb, s.track, s.thumb, s.thumbHovered,
                    s.thumbActive, t.tooltipBackground, t.tooltipText, t.tooltipDelayMs,
                    t.transitionMs);
}

TEST(UiTheme, SetsTheSchemeColoursAndKeepsTheRest) {
    // Unusual values make a field that uiTheme resets to a default stand out. The danger colour is
    // among them, since the scheme's own deleted colour must not replace it.
    platform::ui::Theme odd = platform::ui::defaultTheme(true);
    odd.fontFamily = "Serif Display";
    odd.fontSize = 17;
    odd.radius = 1;
    odd.danger = rgb(1, 2, 3);
    odd.scrollbar.square = true;
    odd.scrollbar.thumb = rgb(9, 9, 9);
    odd.tooltipDelayMs = 90;
    for (const platform::ui::Theme& base : {platform::ui::defaultTheme(false), odd}) {
        for (const Scheme& s : schemes()) {
            SCOPED_TRACE(s.name);
            const platform::ui::Theme t = uiTheme(s, base);
            EXPECT_TRUE(others(t) == others(base));
            const Chrome c = chrome(s);
            EXPECT_EQ(t.dark, s.dark);
            EXPECT_EQ(t.background, c.bg);
            EXPECT_EQ(t.surface, c.panel);
            EXPECT_EQ(t.border, c.line);
            EXPECT_EQ(t.text, c.text);
            EXPECT_EQ(t.mutedText, c.muted);
            EXPECT_EQ(t.accent, s.accent);
            EXPECT_EQ(t.accentHovered, separateMix(s.accent, s.fg, 0.15f));
            EXPECT_EQ(t.accentPressed, separateMix(s.accent, rgb(0, 0, 0), 0.15f));
            EXPECT_EQ(t.selection, s.sel);
            // An alpha of 0.6 is 255 × 0.6 = 153.
            EXPECT_EQ(t.focusRing, (Color{s.accent.r, s.accent.g, s.accent.b, 153}));
        }
    }
    // The base is a dark theme, so this also shows the dark flag being taken from the light
    // scheme. The hovered blue is 255 × 0.92 + 40 × 0.08 = 237.8, so 238.
    const platform::ui::Theme light = uiTheme(*findScheme("GitHub Light"), odd);
    EXPECT_EQ(light.surfaceHovered, rgb(237, 237, 238));
    EXPECT_EQ(light.surfacePressed, rgb(224, 224, 225));
    EXPECT_FALSE(light.dark);
}

// The git panel's stage boxes and Amend sit on the side bar (the chrome's
// `bg`, the theme's background): in every dark scheme an unchecked box's
// outline stands 3:1 off it; light schemes keep their line.
TEST(UiTheme, AnUncheckedCheckboxIsSeenInEveryScheme) {
    for (const Scheme& s : schemes()) {
        SCOPED_TRACE(s.name);
        const platform::ui::Theme t = uiTheme(s, platform::ui::defaultTheme(s.dark));
        platform::ui::Harness h([](platform::ui::Context& c) {
            return platform::ui::column().child(
                platform::ui::widgets::checkbox(c, "box", false, [] {}));
        });
        // The theme must be set before the frame is built, or the box would be drawn in other
        // colours than the ones compared below.
        h.window().setTheme(t);
        h.frame();
        // The outline sits two `first` steps below the node found as "box", so this line depends
        // on how the checkbox is put together.
        const Color outline = h.find("box")->first->first->borderColor[0];
        if (s.dark)
            EXPECT_GE(platform::ui::widgets::contrastRatio(outline, t.background), 3.0);
        else
            EXPECT_EQ(outline, t.border);
    }
}

TEST(EditorTheme, GitHubDarkValues) {
    const Scheme& s = *findScheme("GitHub Dark");
    const editor::Theme& t = *editorTheme(s);
    EXPECT_EQ(t.LineNumber, rgb(111, 116, 122));
    // The colour is the text's own and just the alpha changes: 255 × 0.12 = 30.6, so 31.
    EXPECT_EQ(t.IndentGuide, rgb(0xe6, 0xed, 0xf3, 31));
    EXPECT_EQ(t.Background, s.bg);
    EXPECT_EQ(t.Text, s.fg);
    EXPECT_EQ(t.ActiveLineNumber, s.fg);
    EXPECT_EQ(t.Cursor, s.caret);
    EXPECT_EQ(t.MatchingBracket, s.bracket);
    // Both match colours share one base and differ in alpha: 255 × 0.3 = 76.5 rounds up to 77, and
    // 255 × 0.55 = 140.25 gives 140.
    EXPECT_EQ(t.Match, rgb(0x9e, 0x6a, 0x03, 77));
    EXPECT_EQ(t.CurrentMatch, rgb(0x9e, 0x6a, 0x03, 140));
    EXPECT_EQ(t.ActiveIndentGuide, rgb(0x6e, 0x76, 0x81, 179));
    EXPECT_EQ(t.Whitespace, rgb(0xe6, 0xed, 0xf3, 77));
    EXPECT_EQ(t.Info, s.accent);
    EXPECT_EQ(t.Error, Color::rgb(0xffa198));
    EXPECT_EQ(t.Warning, Color::rgb(0x79c0ff));
    EXPECT_EQ(t.Added, Color::rgb(0x7ee787));
}

TEST(EditorTheme, EverySchemesEqualitiesAndKeptDefaults) {
    for (const Scheme& s : schemes()) {
        SCOPED_TRACE(s.name);
        const std::shared_ptr<const editor::Theme> first = editorTheme(s);
        EXPECT_EQ(editorTheme(s), first);  // one shared object
        const editor::Theme& t = *first;
        EXPECT_EQ(t.Selection, t.InactiveSelection);
        EXPECT_EQ(t.Selection, s.sel);
        EXPECT_EQ(t.Error, t.Deleted);
        EXPECT_EQ(t.Error, danger(s));
        EXPECT_EQ(t.Warning, t.Modified);
        // The arrow needs a style at index 7, so each listed scheme must set that kind, the one
        // Warning and Modified are taken from.
        EXPECT_EQ(t.Modified, s.tokens[7]->Color);
        EXPECT_TRUE(t.Added.set() && t.Error.set() && t.Warning.set());
        if (!s.dark) {
            EXPECT_EQ(chrome(s).panel, s.bg);
        }

        // Uses the scheme's own darkness, as deriveEditorTheme starts from the same defaults; the
        // four fields below are ones it does not assign.
        const editor::Theme defaults = editor::DefaultTheme(platform::ui::defaultTheme(s.dark));
        EXPECT_EQ(t.ActiveLine, defaults.ActiveLine);
        EXPECT_EQ(t.Occurrence, defaults.Occurrence);
        EXPECT_EQ(t.WrapGuide, defaults.WrapGuide);
        EXPECT_EQ(t.Hint, defaults.Hint);
        for (int k = 0; k < editor::kTokenKindCount; ++k) {
            // A kind the scheme leaves out must be a blank style here, not the editor's default
            // one. The two lines after it put the fixed styles over whatever the scheme says.
            editor::TokenStyle want = s.tokens[std::size_t(k)].value_or(editor::TokenStyle{});
            if (k == int(TokenKind::Emphasis)) want = {.Color = {}, .Italic = true};
            if (k == int(TokenKind::Strong)) want = {.Color = {}, .Bold = true};
            EXPECT_EQ(t.Tokens[std::size_t(k)], want) << k;
        }
    }
}

TEST(EditorTheme, ResolveKeepsTheFlagsOfEmphasisAndStrong) {
    const Scheme& s = *findScheme("Flexoki Light");
    const platform::ui::Theme ui = platform::ui::defaultTheme(false);
    // resolve must fill in the missing colours of Emphasis and Strong from the defaults without
    // losing their italic and bold flags.
    const editor::Theme r = editor::resolve(editorTheme(s).get(), ui);
    const editor::Theme defaults = editor::DefaultTheme(ui);
    for (TokenKind k : {TokenKind::Emphasis, TokenKind::Strong})
        EXPECT_EQ(r.Tokens[std::size_t(k)].Color, defaults.Tokens[std::size_t(k)].Color);
    EXPECT_TRUE(r.Tokens[std::size_t(TokenKind::Emphasis)].Italic);
    EXPECT_TRUE(r.Tokens[std::size_t(TokenKind::Strong)].Bold);
    EXPECT_EQ(r.Background, s.bg);
    // A colour the scheme does set passes through resolve unchanged.
    EXPECT_EQ(r.Tokens[std::size_t(TokenKind::Keyword)].Color, Color::rgb(0x66800b));
}

}  // namespace
}  // namespace tolva::app::theme
