/*
 * Checks how a settings file becomes a Settings value and how that value is then read by the
 * editor, the font helpers and the exclude lists. fileGives decodes the JSON and runs migrate, so
 * tests built on it see the repaired result, while a direct call to decodeSettings shows what
 * decoding alone leaves, including the values kept beside an error. The larger tests are tables of
 * JSON texts with their expected values, looped under SCOPED_TRACE so that a failure names the
 * text behind it. Other tests set fields in memory, which skips both steps.
 */
#include "app/model/settings/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/model/settings/codec.h"
#include "app/services/project/exclude.h"

namespace tolva::app {
namespace {

// The settings a file gives after the repairs, as start-up reads them.
Settings fileGives(std::string_view json) {
    auto decoded = decodeSettings(json);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The message is
    // built on a failed check alone, so err is dereferenced just when it holds an error.
    EXPECT_FALSE(decoded.err) << json << ": " << decoded.err->message;
    decoded.set.migrate();
    return decoded.set;
}

TEST(Settings, EmptyObjectGivesExactlyTheDefaults) {
    const Settings s = fileGives("{}");
    // Shows that migrate leaves the defaults unchanged. The checks below pin some default values
    // themselves, since this comparison would follow a default that moved.
    EXPECT_EQ(s, Settings{});
    EXPECT_EQ(s.TerminalFont, "");
    EXPECT_EQ(s.TerminalFontSize, 13);
    EXPECT_EQ(s.DrawWhiteSpace, std::vector<std::string>{"selection"});
    EXPECT_FALSE(s.FileExcludePatterns);
    EXPECT_FALSE(s.TranslateTabsToSpaces);
}

TEST(Settings, MigrateRepairsSizesSplitAndLegacyScheme) {
    struct Case {
        const char* json;
        std::function<void(const Settings&)> check;
    };
    // A terminal_split outside 20 to 85 is reset to 68, not clamped to the nearer end: 90 gives 68
    // and not 85, 19.5 gives 68 and not 20. The two ends themselves are kept.
    const Case cases[] = {
        {R"({"font_size": 0, "ui_font_size": -4, "terminal_font_size": 0})",
         [](const Settings& s) {
             EXPECT_EQ(s.FontSize, 13);
             EXPECT_EQ(s.UIFontSize, 13);
             EXPECT_EQ(s.TerminalFontSize, 13);
         }},
        {R"({"terminal_split": 90})", [](const Settings& s) { EXPECT_EQ(s.TerminalSplit, 68); }},
        {R"({"terminal_split": 19.5})", [](const Settings& s) { EXPECT_EQ(s.TerminalSplit, 68); }},
        {R"({"terminal_split": 20})", [](const Settings& s) { EXPECT_EQ(s.TerminalSplit, 20); }},
        {R"({"terminal_split": 85})", [](const Settings& s) { EXPECT_EQ(s.TerminalSplit, 85); }},
        {R"({"color_scheme": "Monokai", "appearance": "light"})",
         [](const Settings& s) {
             // A known legacy scheme wins over the appearance in the file: Monokai is dark, so
             // "light" becomes "dark" and the name moves to DarkTheme.
             EXPECT_EQ(s.Appearance, "dark");
             EXPECT_EQ(s.DarkTheme, "Monokai");
             EXPECT_EQ(s.LightTheme, "GitHub Light");
             EXPECT_EQ(s.ColorScheme, "");
             // The old key is left out on writing, so a saved file no longer carries a name that
             // would override the appearance at the next load.
             EXPECT_EQ(encodeSettings(s)->find("color_scheme"), std::string::npos);
         }},
        {R"({"color_scheme": "Celeste"})",
         [](const Settings& s) {
             EXPECT_EQ(s.Appearance, "light");
             EXPECT_EQ(s.LightTheme, "Celeste");
             EXPECT_EQ(s.DarkTheme, "GitHub Dark");
         }},
        {R"({"color_scheme": "monokai", "appearance": "dark"})",
         [](const Settings& s) {
             // Names match exactly, so "monokai" is unknown. DarkTheme keeps its default, the key
             // is still cleared, and the "dark" from the file gives way to "system".
             EXPECT_EQ(s.Appearance, "system");
             EXPECT_EQ(s.DarkTheme, "GitHub Dark");
             EXPECT_EQ(s.ColorScheme, "");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        c.check(fileGives(c.json));
    }
}

// What counts is whether the terminal key is present, not its value: an empty string or null still
// blocks the copy from content_font. The order of the keys does not matter, since 11 holds both
// before and after font_size 15.
TEST(Settings, TerminalFontFillsInFromTheEditorFont) {
    struct Case {
        const char* json;
        std::string font;
        float size;
    };
    const Case cases[] = {
        {R"({"font_size": 15})", "", 15},
        {R"({"font_size": 15, "terminal_font_size": 11})", "", 11},
        {R"({"terminal_font_size": 11, "font_size": 15})", "", 11},
        {R"({"content_font": "Iosevka"})", "Iosevka", 13},
        {R"({"content_font": "Iosevka", "terminal_font": ""})", "", 13},
        {R"({"content_font": "Iosevka", "terminal_font": null})", "", 13},
        // Only the exact key counts as present.
        {R"({"font_size": 15, "Terminal_Font_Size": 11})", "", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Settings s = fileGives(c.json);
        EXPECT_EQ(s.TerminalFont, c.font);
        EXPECT_EQ(s.TerminalFontSize, c.size);
    }
    // A file that does not read gets no fill-ins.
    auto broken = decodeSettings(R"({"font_size": 15, "tab_size": "x"})");
    ASSERT_TRUE(broken.err);
    // The valid font_size is kept despite the bad tab_size, but the terminal size stays at 13 and
    // does not follow it to 15.
    EXPECT_EQ(broken.set.FontSize, 15);
    EXPECT_EQ(broken.set.TerminalFontSize, 13);
}

// The three lenient keys and the white-space mode, read from files.
TEST(Settings, LenientFormsAndWhiteSpaceMode) {
    using editor::Whitespace;
    // The check also runs when fails is true, on the values left in the set beside the error.
    struct Case {
        const char* json;
        bool fails;
        std::function<void(const Settings&)> check;
    };
    // The returned lambda holds its own copy of want, because it is stored in the case table and
    // called after this helper has returned.
    auto rulers = [](std::vector<int64_t> want) {
        return [want](const Settings& s) { EXPECT_EQ(s.Rulers, want); };
    };
    // The numbers 0 and -0.5 and a plain false turn scrolling past the end off. The number 2 and
    // values of other kinds turn it on, even "no", null and an object.
    auto pastEnd = [](bool want) {
        return [want](const Settings& s) { EXPECT_EQ(s.ScrollPastEnd, want); };
    };
    // Names are read in order and "none" clears what came before it: ["all", "none", "selection"]
    // gives inSelection, ["selection", "none"] gives never. On their own "isolated" shows as
    // trailing and "enclosed" as all. A list entry that is not a string is an error and leaves the
    // default.
    auto marks = [](Whitespace want) {
        return [want](const Settings& s) { EXPECT_EQ(mode(s.DrawWhiteSpace), want); };
    };
    // Ruler entries without a usable number are dropped and do not fail the file. Fractions are
    // cut toward zero (-3.5 gives -3), [7, "a"] gives 7 but the deeper [[1]] gives nothing, and
    // numbers beyond 64 bits stop at the ends: 9223372036854775808 is one above INT64_MAX and
    // gives INT64_MAX. A bare number or string in place of the list is an error, null is not.
    const Case cases[] = {
        {R"({"rulers": [80, [100], "x"]})", false, rulers({80, 100})},
        {R"({"rulers": [80.9, -3.5, [], [[1]], [7, "a"], {}, null, true]})", false,
         rulers({80, -3, 7})},
        {R"({"rulers": [1e300, -1e300]})", false, rulers({INT64_MAX, INT64_MIN})},
        {R"({"rulers": [9223372036854775807, 9223372036854775808, -9223372036854775808]})", false,
         rulers({INT64_MAX, INT64_MAX, INT64_MIN})},
        {R"({"rulers": null})", false, rulers({})},
        {R"({"rulers": 80})", true, rulers({})},
        {R"({"rulers": "80"})", true, rulers({})},
        {R"({"scroll_past_end": 0})", false, pastEnd(false)},
        {R"({"scroll_past_end": 2})", false, pastEnd(true)},
        {R"({"scroll_past_end": -0.5})", false, pastEnd(false)},
        {R"({"scroll_past_end": false})", false, pastEnd(false)},
        {R"({"scroll_past_end": "no"})", false, pastEnd(true)},
        {R"({"scroll_past_end": null})", false, pastEnd(true)},
        {R"({"scroll_past_end": {"a": [false]}})", false, pastEnd(true)},
        {R"({"draw_white_space": "all"})", false,
         [](const Settings& s) {
             EXPECT_EQ(s.DrawWhiteSpace, std::vector<std::string>{"all"});
             EXPECT_EQ(mode(s.DrawWhiteSpace), Whitespace::all);
         }},
        {R"({"draw_white_space": ["all", "trailing_none"]})", false, marks(Whitespace::all)},
        {R"({"draw_white_space": ["selection", "none"]})", false, marks(Whitespace::never)},
        {R"({"draw_white_space": ["trailing"]})", false, marks(Whitespace::trailing)},
        {R"({"draw_white_space": ["isolated"]})", false, marks(Whitespace::trailing)},
        {R"({"draw_white_space": ["all", "none", "selection"]})", false,
         marks(Whitespace::inSelection)},
        {R"({"draw_white_space": ["leading_none", "enclosed"]})", false, marks(Whitespace::all)},
        {R"({"draw_white_space": ["enclosed", "enclosed_none", "bogus"]})", false,
         marks(Whitespace::never)},
        {R"({"draw_white_space": []})", false, marks(Whitespace::never)},
        {R"({"draw_white_space": [1]})", true, marks(Whitespace::inSelection)},
        {R"({"draw_white_space": 3})", true, marks(Whitespace::inSelection)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto decoded = decodeSettings(c.json);
        EXPECT_EQ(bool(decoded.err), c.fails);
        c.check(decoded.set);
    }
}

TEST(Settings, DisplayCopiesTheEditorOptions) {
    Settings s = fileGives(R"({"rulers": [80, 120], "draw_white_space": "trailing",
        "line_numbers": false, "highlight_line": true, "draw_indent_guides": false,
        "scroll_past_end": false, "cursor_style": "underline"})");
    editor::State st;
    s.display(st);
    EXPECT_EQ(st.WrapGuides, (std::vector<int>{80, 120}));
    EXPECT_EQ(st.Whitespace, editor::Whitespace::trailing);
    EXPECT_EQ(st.LineNumbers, editor::LineNumbers::none);
    // Some editor flags are the reverse of the settings: highlight_line true must give
    // NoActiveLine false, and draw_indent_guides false must give NoIndentGuides true.
    EXPECT_FALSE(st.NoActiveLine);
    EXPECT_TRUE(st.NoIndentGuides);
    EXPECT_TRUE(st.NoScrollPastEnd);
    EXPECT_EQ(st.CursorShape, editor::CursorShape::underline);

    // "Block" differs in case from the known name and falls back to bar, as the empty name does.
    const std::pair<const char*, editor::CursorShape> shapes[] = {
        {"block", editor::CursorShape::block},
        {"glow", editor::CursorShape::none},
        {"Block", editor::CursorShape::bar},
        {"", editor::CursorShape::bar},
    };
    for (const auto& [name, shape] : shapes) {
        s.CursorStyle = name;
        s.display(st);
        EXPECT_EQ(st.CursorShape, shape) << name;
    }
    // Writing the defaults into the used state shows that display replaces earlier values: the
    // guides at 80 and 120 must be gone.
    Settings{}.display(st);
    EXPECT_EQ(st.Whitespace, editor::Whitespace::inSelection);
    EXPECT_EQ(st.LineNumbers, editor::LineNumbers::absolute);
    EXPECT_TRUE(st.NoActiveLine);
    EXPECT_FALSE(st.NoScrollPastEnd);
    EXPECT_TRUE(st.WrapGuides.empty());
}

// Rulers of any size are kept, but the editor only sees columns it can draw
// without its `int` columns or a column × advance product overflowing.
TEST(Settings, DisplayShowsOnlyRulersUpToTenThousand) {
    Settings s;
    // 10000 is the last column shown and 10001 the first left out. Zero and the negative values
    // are dropped too, and the rest keep their order.
    s.Rulers = {0, 80, -5, 10000, 10001, INT64_MAX, 120, INT64_MIN};
    editor::State st;
    st.WrapGuides = {7};
    s.display(st);
    EXPECT_EQ(st.WrapGuides, (std::vector<int>{80, 10000, 120}));
}

TEST(Settings, FontSizesAndLineHeight) {
    Settings s = fileGives(
        R"({"content_font": "Iosevka", "font_size": 16, "line_padding_top": 2,
            "line_padding_bottom": 6, "font_options": ["no_liga", "no_calt", "liga", "no_clig"]})");
    const auto font = s.font();
    EXPECT_EQ(font.family, "Iosevka");
    EXPECT_EQ(font.size, 16);
    // The option "liga" has no "no_" prefix and adds nothing to the list.
    EXPECT_EQ(font.features, "liga=0,calt=0,clig=0");
    EXPECT_EQ(font.weight, 0);
    EXPECT_EQ(font.lineHeight, 0);
    // The padding is divided by the font size and added to 1.5, so this is (2 + 6) / 16 + 1.5 = 2.
    EXPECT_FLOAT_EQ(s.lineHeight(), 8.0f / 16 + 1.5f);
    EXPECT_EQ(fileGives(R"({"font_options": ["no_liga", "no_calt", "other"]})").font().features,
              "liga=0,calt=0");
    EXPECT_EQ(Settings{}.font().features, "");

    // Sizes set in memory below 1 read as 13.
    s.FontSize = 0;
    s.UIFontSize = -1;
    s.TerminalFontSize = 9.5f;
    EXPECT_EQ(fontSize(&s), 13);
    EXPECT_EQ(uiFontSize(&s), 13);
    EXPECT_EQ(terminalFontSize(&s), 9.5f);
    EXPECT_EQ(s.font().size, 13);
    EXPECT_EQ(fontSize(nullptr), 13);
    EXPECT_EQ(uiFontSize(nullptr), 13);
    EXPECT_EQ(terminalFontSize(nullptr), 13);
}

TEST(Settings, SmallReadings) {
    struct Case {
        std::string language;
        std::string locale;
    };
    // A readable tag comes back in its standard casing; "system", a malformed tag and an empty one
    // give the empty locale.
    const Case locales[] = {
        {"system", ""}, {"zh-hans", "zh-Hans"}, {"en-us", "en-US"}, {"not a tag!", ""}, {"", ""},
    };
    for (const auto& c : locales) {
        Settings s;
        s.Language = c.language;
        EXPECT_EQ(s.locale(), c.locale) << c.language;
    }

    Settings s;
    EXPECT_EQ(s.diffRev(), "");
    // The match is on the exact lower-case word, so "HEAD" further down gives the same empty
    // result as the default.
    s.GitDiffTarget = "head";
    EXPECT_EQ(s.diffRev(), "HEAD");
    s.GitDiffTarget = "HEAD";
    EXPECT_EQ(s.diffRev(), "");

    EXPECT_FALSE(s.rampage());
    s.TypingMode = "rampage";
    EXPECT_TRUE(s.rampage());
    s.TypingMode = "Rampage";
    EXPECT_FALSE(s.rampage());
}

TEST(Settings, ExcludeListsAbsentMeanTheBuiltInOnes) {
    const Settings absent = fileGives("{}");
    // A list missing from the file means the built-in one. These counts must be updated together
    // with the built-in patterns.
    EXPECT_EQ(project::folderExcludes(absent).size(), 10u);
    EXPECT_EQ(project::fileExcludes(absent).size(), 7u);
    EXPECT_EQ(project::indexFileExcludes(absent).size(), project::defaultSearchExcludes().size());
    EXPECT_EQ(project::fileExcludes(absent).front(), ".git");

    const Settings empty =
        fileGives(R"({"file_exclude_patterns": [], "folder_exclude_patterns": ["build"]})");
    // A list that is present but empty excludes nothing, and it empties the index's list as well.
    // A given folder list replaces the built-in ten and is not added to them.
    EXPECT_TRUE(project::fileExcludes(empty).empty());
    EXPECT_TRUE(project::indexFileExcludes(empty).empty());
    EXPECT_EQ(project::folderExcludes(empty), std::vector<std::string>{"build"});
    const std::string file = *encodeSettings(empty);
    // The difference must survive saving: an empty list is written as [], an absent one is left
    // out. The text "exclude_patterns" is part of both key names, so the next check covers the
    // file and the folder list.
    EXPECT_NE(file.find("\"file_exclude_patterns\": []"), std::string::npos);
    EXPECT_EQ(encodeSettings(absent)->find("exclude_patterns"), std::string::npos);
}

}  // namespace
}  // namespace tolva::app
