/*
 * Checks the finished scheme list against values written out by hand, then the string parsers
 * behind it, including the ways they abort. The list is built once per process and shared by the
 * tests that read it, so a malformed table literal ends the whole run at the first schemes() call
 * and does not fail a single test. The parser tests pass their own strings and do not depend on
 * the tables. Deliberate aborts run inside death tests, which execute the statement in a child
 * process.
 */
#include "app/model/theme/scheme.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/model/theme/stop.h"

namespace tolva::app::theme {
namespace {

using editor::TokenKind;

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const Scheme& s : schemes())
        out.emplace_back(s.name);
    return out;
}

TEST(Schemes, FourteenInDisplayOrderHalfOfThemDark) {
    // The order matters beyond display, because a scheme's position also selects its token column.
    EXPECT_EQ(names(),
              (std::vector<std::string>{
                  "GitHub Dark", "GitHub Light", "GitHub Dark Dimmed", "GitHub Dark High Contrast",
                  "GitHub Light High Contrast", "Mariana", "Monokai", "Breakers", "Celeste",
                  "Sixteen", "Flexoki Dark", "Flexoki Light", "Ombry Dark", "Ombry Light"}));
    int dark = 0;
    for (const Scheme& s : schemes())
        dark += s.dark;
    EXPECT_EQ(dark, 7);
    EXPECT_TRUE(schemes()[0].dark);
    EXPECT_FALSE(schemes()[1].dark);
}

TEST(Schemes, LookupIsExactAndCaseSensitive) {
    // Forces the build early; findScheme would otherwise trigger it itself, so the lookups below
    // hold either way.
    initSchemes();
    // Addresses are compared, which shows that a lookup returns the list's own element and not a
    // copy.
    EXPECT_EQ(findScheme("GitHub Dark"), &schemes()[0]);
    EXPECT_EQ(findScheme("Ombry Light"), &schemes()[13]);
    // The misses are a difference in case, a trailing space, an empty name and a mere prefix.
    for (std::string_view miss : {"github dark", "GitHub Dark ", "", "GitHub"})
        EXPECT_EQ(findScheme(miss), nullptr) << miss;
}

TEST(Schemes, BaseColoursAndSelectionAlphas) {
    const Scheme& gh = *findScheme("GitHub Dark");
    EXPECT_EQ(gh.bg, Color::rgb(0x0d1117));
    EXPECT_EQ(gh.fg, Color::rgb(0xe6edf3));
    EXPECT_EQ(gh.caret, Color::rgb(0x2f81f7));
    EXPECT_EQ(gh.find, Color::rgb(0x9e6a03));
    EXPECT_EQ(gh.bracket, Color::rgb(0x8b949e));
    EXPECT_EQ(findScheme("Sixteen")->activeGuide, Color::rgb(0x86c1b9));
    // Expected alphas are 255 times the row's factor, rounded to the nearest integer: 0.7 gives
    // 178.5 and so 179, 0.3 gives 76.5 and so 77, 0.18 gives 45.9 and so 46.
    const std::vector<std::pair<std::string_view, Color>> selections = {
        {"GitHub Dark", Color::rgb(0x264f78)},
        {"GitHub Light", Color::rgb(0x0969da, 51)},
        {"GitHub Dark High Contrast", Color::rgb(0xffffff, 51)},
        {"Mariana", Color::rgb(0x596673, 179)},
        {"Celeste", Color::rgb(0x333333, 20)},
        {"Flexoki Dark", Color::rgb(0x343331)},
        {"Flexoki Light", Color::rgb(0xdad8ce)},
        {"Ombry Dark", Color::rgb(0x009fff, 77)},
        {"Ombry Light", Color::rgb(0x009fff, 46)},
    };
    for (const auto& [name, sel] : selections)
        EXPECT_EQ(findScheme(name)->sel, sel) << name;
    // Only three schemes keep an opaque selection.
    std::set<std::string_view> opaque;
    for (const Scheme& s : schemes())
        if (s.sel.a == 255) opaque.insert(s.name);
    EXPECT_EQ(opaque, (std::set<std::string_view>{"GitHub Dark", "Flexoki Dark", "Flexoki Light"}));
}

// Collects the names of the schemes whose entry for `kind` holds a value; the kind indexes the
// array directly, so it must be below 25.
std::set<std::string_view> settingKind(TokenKind kind) {
    std::set<std::string_view> out;
    for (const Scheme& s : schemes())
        if (s.tokens[std::size_t(kind)]) out.insert(s.name);
    return out;
}

TEST(Schemes, WhichKindsAreSet) {
    const std::vector<std::string> list = names();
    // These views point into the strings of `list`, which therefore has to outlive both this set
    // and `meta`.
    const std::set<std::string_view> all(list.begin(), list.end());
    // These sixteen kinds, the four empty ones and the five checked by name below add up to all
    // 25, so a cell changed to or from "-" anywhere fails here.
    for (int k : {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 14, 15, 17, 20, 22, 23})
        EXPECT_EQ(settingKind(TokenKind(k)).size(), 14u) << k;
    for (int k : {0, 4, 18, 19})
        EXPECT_TRUE(settingKind(TokenKind(k)).empty()) << k;
    const std::set<std::string_view> githubAndOmbry = {"GitHub Dark",
                                                       "GitHub Light",
                                                       "GitHub Dark Dimmed",
                                                       "GitHub Dark High Contrast",
                                                       "GitHub Light High Contrast",
                                                       "Ombry Dark",
                                                       "Ombry Light"};
    for (TokenKind k : {TokenKind::Property, TokenKind::Code, TokenKind::Invalid})
        EXPECT_EQ(settingKind(k), githubAndOmbry) << int(k);
    EXPECT_EQ(settingKind(TokenKind::Punctuation),
              (std::set<std::string_view>{"Celeste", "Sixteen", "Flexoki Dark", "Flexoki Light",
                                          "Ombry Dark", "Ombry Light"}));
    std::set<std::string_view> meta = all;
    meta.erase("Celeste");
    EXPECT_EQ(settingKind(TokenKind::Meta), meta);
}

TEST(Schemes, ItalicOnlyWhereWrittenBoldOnlyForHeadings) {
    std::set<std::pair<std::string_view, int>> italic;
    for (const Scheme& s : schemes())
        for (int k = 0; k < editor::kTokenKindCount; ++k) {
            const auto& style = s.tokens[std::size_t(k)];
            if (!style) continue;
            // Compares in both directions: a heading without bold fails just as a bold keyword
            // does.
            EXPECT_EQ(style->Bold, k == int(TokenKind::Heading)) << s.name << " " << k;
            // Token colours are parsed from six digits only, so they cannot carry an alpha of
            // their own.
            EXPECT_EQ(style->Color.a, 255) << s.name << " " << k;
            if (style->Italic) italic.insert({s.name, k});
        }
    const std::set<std::pair<std::string_view, int>> want = {
        {"Mariana", 2}, {"Mariana", 6}, {"Monokai", 2}, {"Breakers", 2}, {"Breakers", 6},
        {"Celeste", 1}, {"Celeste", 2}, {"Celeste", 6}, {"Celeste", 11}, {"Sixteen", 2}};
    EXPECT_EQ(italic, want);
    EXPECT_EQ(findScheme("Monokai")->tokens[2],
              (editor::TokenStyle{.Color = Color::rgb(0x67d8ef), .Italic = true}));
}

TEST(Tokens, ParsesColoursAndFlags) {
    // The upper-case digits in "#6699CC/i" must parse to the same colour as lower-case ones.
    const std::vector<TokenSource> in = {
        {TokenKind::Keyword, "#ff7b72"},
        {TokenKind::Type, "#6699CC/i"},
        {TokenKind::Heading, "#79c0ff/b"},
        {TokenKind::Invalid, "#000000-i"},  // the separator is not examined
    };
    const TokenStyles out = tokens(in);
    EXPECT_EQ(out[1], (editor::TokenStyle{.Color = Color::rgb(0xff7b72)}));
    EXPECT_EQ(out[2], (editor::TokenStyle{.Color = Color::rgb(0x6699cc), .Italic = true}));
    EXPECT_EQ(out[17], (editor::TokenStyle{.Color = Color::rgb(0x79c0ff), .Bold = true}));
    // No entry names kind 0, so it stays empty and does not become a default style.
    EXPECT_FALSE(out[0].has_value());
    EXPECT_EQ(out[24], (editor::TokenStyle{.Color = Color::rgb(0), .Italic = true}));
}

TEST(TokensDeathTest, MalformedStringsStop) {
    // "#gg7b72" has a valid length and stops only in parseColor. "#ff7b72ff" would be a colour
    // with alpha there, but as a style it fails because index 8 is neither "i" nor "b".
    for (std::string_view bad : {"", "#fff", "#ff7b7", "#ff7b72/", "#ff7b72/x", "#ff7b72/bb",
                                 "ff7b72/b", "#gg7b72", "#ff7b72ff"}) {
        const TokenSource in[] = {{TokenKind::Keyword, bad}};
        EXPECT_DEATH(tokens(in), "malformed built-in") << bad;
    }
    // 25 is the first value past the last kind; the colour is well formed, so only the kind can
    // cause the stop.
    const TokenSource outOfRange[] = {{TokenKind(25), "#ffffff"}};
    EXPECT_DEATH(tokens(outOfRange), "token kind");
}

TEST(TokensDeathTest, MalformedColourLiteralsStop) {
    EXPECT_EQ(detail::parseColor("#0969da"), Color::rgb(0x0969da));
    for (std::string_view bad : {"", "#0969d", "0969da", "#0969dz", "#0969da0"})
        EXPECT_DEATH(detail::parseColor(bad), "malformed built-in colour") << bad;
}

}  // namespace
}  // namespace tolva::app::theme
