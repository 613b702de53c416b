/*
 * Checks the settings writer and reader against fixed bytes and against each other. Fixed records
 * pin the file's layout, the keys left out and the values the writer refuses. A table of small
 * files pins how the reader matches keys, where it stops and what it has kept by then. Very deep
 * nesting is tried separately, and seeded random records must come back equal and encode to the
 * same bytes again.
 */
#include "app/model/settings/codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <string>

#include "base/random_testing.h"
#include "base/utf8.h"

namespace tolva::app {
namespace {

// The file of the defaults, byte for byte.
constexpr std::string_view kDefaultsFile = R"file({
	"language": "system",
	"appearance": "system",
	"light_theme": "GitHub Light",
	"dark_theme": "GitHub Dark",
	"ui_font": "",
	"ui_font_size": 13,
	"content_font": "",
	"font_size": 13,
	"terminal_font": "",
	"terminal_font_size": 13,
	"word_wrap": true,
	"side_bar": true,
	"side_bar_width": 220,
	"terminal_split": 68,
	"tab_size": 4,
	"rulers": [],
	"draw_white_space": [
		"selection"
	],
	"line_numbers": true,
	"highlight_line": false,
	"draw_indent_guides": true,
	"scroll_past_end": true,
	"layout_style": "compact",
	"file_icons": "file-icons",
	"show_scroll_bars": false,
	"cursor_style": "bar",
	"typing_mode": "normal",
	"line_padding_top": 0,
	"line_padding_bottom": 0,
	"font_options": [],
	"trim_trailing_white_space_on_save": false,
	"ensure_newline_at_eof_on_save": false,
	"auto_complete": true,
	"detect_indentation": true,
	"fallback_encoding": "Western (Windows 1252)",
	"diff_unified": false,
	"git_tree_view": false,
	"git_diff_target": "index",
	"inline_blame": true
}
)file";

// The exact text pins key order, indentation and the final newline, so a changed default or a new
// field that is written by default must be entered in the golden file as well.
TEST(SettingsCodec, DefaultsWriteTheGoldenFile) {
    auto file = encodeSettings(Settings{});
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, kDefaultsFile);
    auto back = decodeSettings(*file);
    EXPECT_FALSE(back.err);
    EXPECT_EQ(back.set, Settings{});
}

TEST(SettingsCodec, ConditionalKeysAndValueForms) {
    Settings s;
    // 0 is the one split the writer leaves out; the checks below look for both its absence and its
    // return as 0.
    s.TerminalSplit = 0;
    // False and the empty list below are present values and must be written, unlike an optional
    // that holds nothing.
    s.TranslateTabsToSpaces = false;
    s.FolderExcludePatterns = std::vector<std::string>{};
    s.Keys = {{"save", {"ctrl+s", "ctrl+k s"}}, {"unknown_id", {}}};
    s.ColorScheme = "Mariana";
    s.FontSize = 13.5f;
    // 0.1f must come out as 0.1, not as the longer digits it has once widened to double.
    s.SideBarWidth = 0.1f;
    s.LinePaddingTop = 1e-7f;
    // Negative zero is written as -0; equality alone would not notice a lost sign, because -0
    // equals 0.
    s.LinePaddingBottom = -0.0f;
    s.UIFontSize = 3e25f;
    s.Rulers = {80, -1};
    s.UIFont = "a\"b\\c\n\t\x01<&>/é";
    const std::string file = *encodeSettings(s);
    // The parts include their neighbours' line ends, so they pin order too: side_bar_width
    // directly before tab_size leaves no room for a split.
    const std::string_view parts[] = {
        "\n\t\"ui_font\": \"a\\\"b\\\\c\\n\\t\\u0001<&>/é\",\n",
        "\n\t\"ui_font_size\": 3e+25,\n",
        "\n\t\"font_size\": 13.5,\n",
        "\n\t\"side_bar_width\": 0.1,\n\t\"tab_size\": 4,\n",
        "\n\t\"rulers\": [\n\t\t80,\n\t\t-1\n\t],\n",
        "\n\t\"line_padding_top\": 1e-07,\n\t\"line_padding_bottom\": -0,\n",
        "\n\t\"translate_tabs_to_spaces\": false,\n",
        "\n\t\"folder_exclude_patterns\": [],\n\t\"keys\": [\n\t\t{\n\t\t\t\"command\": \"save\",\n"
        "\t\t\t\"keys\": [\n\t\t\t\t\"ctrl+s\",\n\t\t\t\t\"ctrl+k s\"\n\t\t\t]\n\t\t},\n"
        "\t\t{\n\t\t\t\"command\": \"unknown_id\",\n\t\t\t\"keys\": []\n\t\t}\n\t],\n",
        "\n\t\"color_scheme\": \"Mariana\"\n}\n",
    };
    for (auto part : parts)
        EXPECT_NE(file.find(part), std::string::npos) << part << "\nin\n" << file;
    EXPECT_EQ(file.find("terminal_split"), std::string::npos);
    EXPECT_EQ(file.find("file_exclude_patterns"), std::string::npos);
    auto back = decodeSettings(file);
    EXPECT_FALSE(back.err);
    // A split left out reads as the 0 it was.
    EXPECT_EQ(back.set, s);
}

TEST(SettingsCodec, UnwritableValuesFailTheEncoding) {
    // NaN and infinity have no form in JSON, and the byte 0xff never occurs in UTF-8.
    std::vector<std::function<void(Settings&)>> spoil = {
        [](Settings& s) { s.FontSize = std::nanf(""); },
        [](Settings& s) { s.TerminalSplit = INFINITY; },
        [](Settings& s) { s.ContentFont = "\xff"; },
        [](Settings& s) {
            // 0xc3 opens a two-byte character that never ends. It sits inside a nested list, so
            // texts must be checked there as well.
            s.Keys = {{"save", {"ctrl+\xc3"}}};
        },
    };
    for (size_t i = 0; i < spoil.size(); ++i) {
        // A fresh record each round makes the one spoiled value the only reason to fail.
        Settings s;
        spoil[i](s);
        EXPECT_FALSE(encodeSettings(s)) << i;
    }
}

// How members are found and taken: each case's file and what it must give.
TEST(SettingsCodec, DecodeWalksMembersInOrder) {
    // The check looks at the settings even when the file fails, since what was read before the
    // error is part of the result.
    struct Case {
        const char* name;
        std::string json;
        bool fails;
        std::function<void(const Settings&)> check;
    };
    // Tab sizes are int64_t: 9223372036854775808 is one above the largest and refused, while its
    // negative is exactly the smallest and taken. 4.0 and 1e1 are refused although whole, because
    // their spelling makes them reals.
    auto tabs = [](int64_t want) {
        return [want](const Settings& s) { EXPECT_EQ(s.TabSize, want); };
    };
    // 1e39 is above the largest float, about 3.4e38, so that case fails and the size stays 13.
    auto size = [](float want) {
        return [want](const Settings& s) { EXPECT_EQ(s.FontSize, want); };
    };
    // Used for files that fail: a missing split becomes 0 only after a complete read, so a failed
    // file still has the default of 68.
    auto defaults = [](const Settings& s) { EXPECT_EQ(s, Settings{}); };
    // A file read to its end without a split reads it as 0.
    auto defaultsRead = [](const Settings& s) {
        Settings want;
        want.TerminalSplit = 0;
        EXPECT_EQ(s, want);
    };
    // Where the error falls decides the expected value: the block comment comes before tab_size,
    // which keeps its default 4, while the line comment comes after it, so 2 is kept. The Kelvin
    // key is split into two literals because a hex escape would swallow the e of "eys" as another
    // digit. The escapes case counts 8 bytes: two for é, four for the emoji, one for the newline
    // and one for the NUL, which would end the string without a given length.
    const Case cases[] = {
        {"folded key", R"({"Font_SIZE": 15})", false, size(15)},
        {"exact then folded", R"({"font_size": 14, "FONT_SIZE": 16})", false, size(16)},
        {"folded then exact", R"({"FONT_SIZE": 16, "font_size": 14})", false, size(14)},
        {"last duplicate", R"({"tab_size": 2, "tab_size": 8, "tab_size": 3})", false, tabs(3)},
        {"long s folds to s", "{\"tab_\xc5\xbfize\": 7}", false, tabs(7)},
        {"kelvin folds to k",
         "{\"\xe2\x84\xaa"
         "eys\": [{\"Command\": \"a\", \"KEYS\": [\"x\"]}]}",
         false,
         [](const Settings& s) {
             // Names inside a key change are folded too: "Command" and "KEYS" fill its two fields.
             EXPECT_EQ(s.Keys, (std::vector<KeyChange>{{"a", {"x"}}}));
         }},
        {"near miss", R"({"tab_size ": 7, "tabsize": 6, "tab_sizes": 5})", false, tabs(4)},
        {"unknown keys skipped", R"({"nope": [1, {"tab_size": 2}, [[[[[]]]]]], "tab_size": 3})",
         false, tabs(3)},
        {"null keeps", R"({"tab_size": 2, "tab_size": null, "content_font": null})", false,
         tabs(2)},
        {"first type error stops",
         R"({"tab_size": 2, "font_size": "big", "word_wrap": false, "tab_size": 9})", true,
         [](const Settings& s) {
             // Only the 2 comes before the wrong-typed font_size; word_wrap and the later 9 are
             // not reached.
             EXPECT_EQ(s.TabSize, 2);
             EXPECT_EQ(s.FontSize, 13);
             EXPECT_TRUE(s.WordWrap);
         }},
        {"syntax error keeps what came before", R"({"tab_size": 2, "word_wrap": false,})", true,
         [](const Settings& s) {
             // The fault is the comma after word_wrap, whose value was already stored.
             EXPECT_EQ(s.TabSize, 2);
             EXPECT_FALSE(s.WordWrap);
         }},
        {"line comment", "{\"tab_size\": 2 // two\n}", true, tabs(2)},
        {"block comment", R"({/* x */ "tab_size": 2})", true, tabs(4)},
        {"trailing comma in list", R"({"rulers": [1, 2,]})", true, defaults},
        {"invalid UTF-8", "{\"content_font\": \"a\xff\"}", true, defaults},
        {"lone surrogate", R"({"content_font": "\ud800"})", true, defaults},
        {"escapes", R"({"content_font": "\u00e9\ud83d\ude00\n\u0000"})", false,
         [](const Settings& s) { EXPECT_EQ(s.ContentFont, std::string("é😀\n\0", 8)); }},
        {"not an object", "[]", true, defaults},
        {"a bare number", "5", true, defaults},
        {"empty file", "", true, defaults},
        {"text after the object", R"({"tab_size": 2} {})", true, tabs(2)},
        {"an integer tab size only", R"({"tab_size": 4.0})", true, tabs(4)},
        {"no exponent tab size", R"({"tab_size": 1e1})", true, tabs(4)},
        {"tab size too large", R"({"tab_size": 9223372036854775808})", true, tabs(4)},
        {"tab size negative", R"({"tab_size": -9223372036854775808})", false, tabs(INT64_MIN)},
        {"float rounded once", R"({"font_size": 16777217, "ui_font_size": 0.1})", false,
         [](const Settings& s) {
             // 16777217 is 2^24 + 1, which a float cannot hold; it lies halfway between two floats
             // and rounds to the even one, 16777216.
             EXPECT_EQ(s.FontSize, 16777216.0f);
             EXPECT_EQ(s.UIFontSize, 0.1f);
         }},
        {"float too large", R"({"font_size": 1e39})", true, size(13)},
        {"float underflows to zero", R"({"line_padding_top": 1e-60})", false,
         [](const Settings& s) { EXPECT_EQ(s.LinePaddingTop, 0); }},
        {"bool is not a number", R"({"font_size": true})", true, size(13)},
        {"keys need objects", R"({"keys": ["save"]})", true, defaults},
        {"keys need string commands", R"({"keys": [{"command": 5, "keys": []}]})", true, defaults},
        {"keys need string texts", R"({"keys": [{"command": "a", "keys": [["x"]]}]})", true,
         defaults},
        {"keys keep unknown members and ids",
         R"({"keys": [{"command": "zz", "when": {"a": [1]}, "keys": ["f1"]}, {}]})", false,
         [](const Settings& s) {
             // The unknown member "when" is skipped with its nested value, the unknown id stays,
             // and the empty object gives a change with no command and no keys.
             EXPECT_EQ(s.Keys, (std::vector<KeyChange>{{"zz", {"f1"}}, {}}));
         }},
        {"list of strings only", R"({"font_options": ["no_liga", 1]})", true, defaults},
        {"optional bool", R"({"translate_tabs_to_spaces": false})", false,
         [](const Settings& s) { EXPECT_EQ(s.TranslateTabsToSpaces, false); }},
        {"optional list null stays absent", R"({"file_exclude_patterns": null})", false,
         defaultsRead},
        {"byte order mark", "\xef\xbb\xbf{\"tab_size\": 2}", false, tabs(2)},
    };
    for (const auto& c : cases) {
        // The checks do not know their case, so the trace puts its name into their failures.
        SCOPED_TRACE(c.name);
        auto decoded = decodeSettings(c.json);
        EXPECT_EQ(bool(decoded.err), c.fails) << (decoded.err ? decoded.err->message : "");
        if (decoded.err) {
            EXPECT_TRUE(decoded.err->message.starts_with("settings.json: "));
        }
        c.check(decoded.set);
    }
}

TEST(SettingsCodec, DeepNestingNeitherRecursesNorKeepsIt) {
    // With 200000 levels, one call per level could exhaust the stack. The reader keeps three
    // containers of a value and skips what lies deeper.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // The deep value stands under an unknown key, as an item of a known list, and where a key
    // change expects its texts.
    for (const auto& json : {"{\"x\": " + deep + ", \"tab_size\": 2}",
                             "{\"rulers\": [" + deep + ", 5], \"tab_size\": 2}",
                             "{\"keys\": [{\"keys\": " + deep + "}]}"}) {
        auto decoded = decodeSettings(json);
        // The items of a key change must be strings, so the nested list there is a type error; in
        // the other two files reading goes on to tab_size.
        if (json.starts_with("{\"keys\"")) {
            EXPECT_TRUE(decoded.err);
        } else {
            // The message is evaluated only when the expectation fails, which is when an error
            // exists.
            EXPECT_FALSE(decoded.err) << decoded.err->message;
            EXPECT_EQ(decoded.set.TabSize, 2);
        }
    }
    // The 5 after the nested list is still taken, so the depth count is right again once the
    // skipped part closes.
    auto rulers = decodeSettings("{\"rulers\": [" + deep + ", 5]}");
    EXPECT_EQ(rulers.set.Rulers, std::vector<int64_t>{5});
}

// --- the randomized round trip ---

std::string randomText(testing::TestRng& rng) {
    // These runes cover escaped characters, a NUL, and UTF-8 lengths from one byte ('a') to four
    // (0x1f600).
    static const char32_t runes[] = {'a',  'Z', ' ',  '"',  '\\', '/',    '<',    '&',    '\n',
                                     '\t', 0,   0x1f, 0x7f, 0xe9, 0x2028, 0x4e2d, 0xfeff, 0x1f600};
    std::string out;
    for (int64_t n = rng.below(8); n > 0; --n)
        utf8::append(out, runes[rng.below(std::size(runes))]);
    return out;
}

std::vector<std::string> randomTexts(testing::TestRng& rng) {
    // A count of 0 is wanted too: an optional list that is present but empty must not come back as
    // absent.
    std::vector<std::string> out(size_t(rng.below(4)));
    for (auto& t : out)
        t = randomText(rng);
    return out;
}

// Any finite float, often a round one.
float randomFloat(testing::TestRng& rng) {
    // Halves such as 27 / 2 = 13.5 and whole numbers are written without an exponent; random bits
    // seldom give such values.
    if (rng.chance(0.3)) return float(rng.between(-100, 300)) / 2;
    for (;;) {
        // Any 32-bit pattern may come up, very small values included; NaN and infinity are drawn
        // again because the writer refuses them.
        const auto f = std::bit_cast<float>(uint32_t(rng.below(int64_t(1) << 32)));
        if (std::isfinite(f)) return f;
    }
}

// The values need not make sense as settings: the codec applies no repairs, so a random text as a
// theme name must survive unchanged.
Settings randomSettings(testing::TestRng& rng) {
    Settings s;
    for (std::string* t :
         {&s.Language, &s.Appearance, &s.LightTheme, &s.DarkTheme, &s.UIFont, &s.ContentFont,
          &s.TerminalFont, &s.LayoutStyle, &s.FileIcons, &s.CursorStyle, &s.TypingMode,
          &s.FallbackEncoding, &s.GitDiffTarget, &s.ColorScheme})
        *t = randomText(rng);
    for (float* f : {&s.UIFontSize, &s.FontSize, &s.TerminalFontSize, &s.SideBarWidth,
                     &s.TerminalSplit, &s.LinePaddingTop, &s.LinePaddingBottom})
        *f = randomFloat(rng);
    for (bool* b : {&s.WordWrap, &s.SideBar, &s.LineNumbers, &s.HighlightLine, &s.DrawIndentGuides,
                    &s.ScrollPastEnd, &s.ShowScrollBars, &s.TrimTrailingWhiteSpaceOnSave,
                    &s.EnsureNewlineAtEOFOnSave, &s.AutoComplete, &s.DetectIndentation,
                    &s.DiffUnified, &s.GitTreeView, &s.InlineBlame})
        *b = rng.chance(0.5);
    // One in five sizes may be huge. Above 2^53 a double can no longer hold every integer, so a
    // detour through one would show.
    s.TabSize = rng.chance(0.2) ? int64_t(rng.below(INT64_MAX)) : rng.between(-8, 16);
    s.Rulers.resize(size_t(rng.below(4)));
    for (int64_t& r : s.Rulers)
        r = int(rng.between(INT32_MIN, INT32_MAX));
    s.DrawWhiteSpace = randomTexts(rng);
    s.FontOptions = randomTexts(rng);
    // Two draws give three states: absent, false and true.
    if (rng.chance(0.5)) s.TranslateTabsToSpaces = rng.chance(0.5);
    if (rng.chance(0.5)) s.FolderExcludePatterns = randomTexts(rng);
    if (rng.chance(0.5)) s.FileExcludePatterns = randomTexts(rng);
    s.Keys.resize(size_t(rng.below(3)));
    for (auto& k : s.Keys) {
        k.command = randomText(rng);
        k.keys = randomTexts(rng);
    }
    return s;
}

TEST(SettingsCodec, RandomRecordsReadBackExactly) {
    for (uint64_t seed : testing::seeds(1, 300)) {
        // The seed is all that is needed to build a failing record again, so it is put into the
        // trace.
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        const Settings s = randomSettings(rng);
        auto file = encodeSettings(s);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->ends_with("}\n"));
        ASSERT_FALSE(file->ends_with("\n\n"));
        auto back = decodeSettings(*file);
        ASSERT_FALSE(back.err) << back.err->message << "\n" << *file;
        EXPECT_EQ(back.set, s) << *file;
        // Floats to the bit, signs of zero included.
        EXPECT_EQ(*encodeSettings(back.set), *file);
        // A float comparison takes -0 and 0 as equal; comparing the bits of one field shows the
        // sign without relying on the writer.
        EXPECT_EQ(std::bit_cast<uint32_t>(back.set.FontSize), std::bit_cast<uint32_t>(s.FontSize));
    }
}

}  // namespace
}  // namespace tolva::app
