/*
 * Checks how settings and schemes become a terminal's font and colours, first on the two
 * conversion functions and then on a live session. The live test starts a real /bin/sh and counts
 * how often syncAppearance reaches the view.
 */
#include "app/ui/terminal/native_session.h"

#include <gtest/gtest.h>

#include <memory>

namespace tolva::app::terminal {
namespace {

namespace pt = platform::terminal;
using platform::ui::Color;

TEST(TerminalAppearance, FontFromSettings) {
    struct Case {
        const char* name;
        std::optional<TermSettings> set;
        pt::TerminalFont want;
    };
    // The wanted fonts give the family and size first and the features fourth. The size of 0 must
    // come out as 13.
    const Case cases[] = {
        {"no settings", std::nullopt, {"", 13, 0, {}, 0, 0}},
        {"size not positive",
         TermSettings{"Fira Code", 0, {}, 0, ""},
         {"Fira Code", 13, 0, {}, 0, 0}},
        {"features in order, others ignored",
         TermSettings{"", 15, {"no_liga", "no_calt", "other", "no_clig"}, 0, ""},
         {"", 15, 0, {"-liga", "-calt", "-clig"}, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional becomes a null pointer, which is how callers say that there are no
        // settings.
        EXPECT_EQ(terminalFont(c.set ? &*c.set : nullptr), c.want);
    }
}

TEST(TerminalAppearance, ThemeFromScheme) {
    EXPECT_EQ(terminalTheme(nullptr), pt::defaultDarkColors());

    TermScheme light{false,
                     Color::rgb(0x111111),
                     Color::rgb(0xfafafa),
                     Color::rgb(0x2255ff),
                     Color::rgb(0xaaccee),
                     Color::rgb(0xffcc00)};
    auto c = terminalTheme(&light);
    auto base = pt::defaultLightColors();
    EXPECT_EQ(c.foreground, light.fg);
    EXPECT_EQ(c.background, light.bg);
    EXPECT_EQ(c.cursor, light.caret);
    EXPECT_EQ(c.cursorText, light.bg);
    EXPECT_EQ(c.selection, light.sel);
    // An opaque find colour: 0.35 and 0.65 of 255, rounded.
    EXPECT_EQ(c.match, Color::rgb(0xffcc00, 89));
    EXPECT_EQ(c.selectedMatch, Color::rgb(0xffcc00, 166));
    // The scheme has no field for these, so they must still be the light defaults.
    EXPECT_EQ(c.selectionText, base.selectionText);
    EXPECT_EQ(c.matchText, base.matchText);
    EXPECT_EQ(c.selectedMatchText, base.selectedMatchText);
    EXPECT_EQ(c.palette, base.palette);

    TermScheme dark = light;
    dark.dark = true;
    // A translucent find colour shows that the factor scales the alpha instead of replacing it:
    // 100 becomes 35 and 65.
    dark.find = Color::rgb(0xffcc00, 100);
    auto d = terminalTheme(&dark);
    EXPECT_EQ(d.palette, pt::defaultDarkColors().palette);
    EXPECT_EQ(d.match.a, 35);
    EXPECT_EQ(d.selectedMatch.a, 65);
}

TEST(TerminalAppearance, SyncAppliesOnlyChanges) {
    pt::TerminalOptions base;
    // The command sleeps well past the length of the test, so the terminal does not exit while it
    // is being checked.
    base.command = {"/bin/sh", "-c", "sleep 100"};
    base.environment = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
    TermSettings set{"", 13, {"no_liga"}, 0, ""};
    auto scheme = std::make_shared<const TermScheme>();
    TermSessionOpts opts;
    opts.dir = "/tmp";
    opts.scheme = scheme;
    opts.set = &set;
    auto made = newNativeTermSession(opts, base);
    ASSERT_TRUE(made) << made.error().message;
    auto& sess = static_cast<NativeTermSession&>(**made);

    // The session was created with exactly these values, so neither counter may move.
    sess.syncAppearance(scheme, &set);
    EXPECT_EQ(sess.themesApplied(), 0);
    EXPECT_EQ(sess.fontsApplied(), 0);

    // The same colours in another record count as another scheme.
    auto other = std::make_shared<const TermScheme>(*scheme);
    // Only the first of these two calls sees a new reference; the second finds it already
    // recorded.
    sess.syncAppearance(other, &set);
    sess.syncAppearance(other, &set);
    EXPECT_EQ(sess.themesApplied(), 1);

    set.fontOptions = {"no_liga", "no_calt"};
    sess.syncAppearance(other, &set);
    EXPECT_EQ(sess.fontsApplied(), 1);
    EXPECT_EQ(sess.terminalView().font().features, (std::vector<std::string>{"-liga", "-calt"}));
    set.terminalFontSize = -1;  // still 13: nothing changed
    sess.syncAppearance(other, &set);
    set.terminalFontSize = 20;
    // A null argument skips its own half only. The size of 20 still gets through beside the null
    // scheme and is the second font applied; the null settings in the next call leave it alone.
    sess.syncAppearance(nullptr, &set);
    sess.syncAppearance(other, nullptr);
    EXPECT_EQ(sess.fontsApplied(), 2);
    EXPECT_EQ(sess.themesApplied(), 1);
    EXPECT_EQ(sess.terminalView().font().size, 20);
    EXPECT_TRUE(sess.close());
}

}  // namespace
}  // namespace tolva::app::terminal
