/*
 * Repairs a settings record and translates its raw fields into what the editor and text code take.
 * `migrate` changes the record and belongs right after a read; the other methods only read it,
 * mapping names to enums, flags and font features. Font sizes pass through one fallback, so a
 * record that was not repaired, or none at all, still gives a usable size.
 */
#include "app/model/settings/settings.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "app/model/settings/styles.h"
#include "app/model/theme/scheme.h"
#include "platform/msgfmt/tags.h"

namespace tolva::app {

namespace {

constexpr float kDefaultFontSize = 13;

float orDefaultSize(float size) {
    return size > 0 ? size : kDefaultFontSize;
}

struct WhiteSpaceBits {
    std::string_view name;
    uint8_t bits;
};

// One bit per kind of white space, with "all" as their sum. "none" has the same 31 because its
// bits are cleared, not set, which empties the whole mask.
constexpr std::array kWhiteSpaceBits{
    WhiteSpaceBits{"selection", 1}, WhiteSpaceBits{"leading", 2},   WhiteSpaceBits{"enclosed", 4},
    WhiteSpaceBits{"trailing", 8},  WhiteSpaceBits{"isolated", 16}, WhiteSpaceBits{"all", 31},
    WhiteSpaceBits{"none", 31},
};

uint8_t bitsOf(std::string_view name) {
    for (const auto& row : kWhiteSpaceBits) {
        if (row.name == name) return row.bits;
    }
    // An unknown name has no bits, so setting or clearing it changes nothing.
    return 0;
}

}  // namespace

editor::Whitespace mode(std::span<const std::string> drawWhiteSpace) {
    enum : uint8_t { selection = 1, leading = 2, enclosed = 4, trailing = 8, isolated = 16 };
    uint8_t bits = 0;
    for (std::string_view entry : drawWhiteSpace) {
        const size_t cut = entry.find('_');
        const std::string_view name = entry.substr(0, cut);
        const std::string_view rest =
            cut == std::string_view::npos ? std::string_view() : entry.substr(cut + 1);
        // Entries apply in list order: "all", "leading_none", "enclosed_none" goes 31, 29, 25,
        // which ends as trailing. A suffix other than "none" is ignored and the name's bits are
        // set.
        if (name == "none" || rest == "none")
            bits = uint8_t(bits & ~bitsOf(name));
        else
            bits = uint8_t(bits | bitsOf(name));
    }
    // Tested from the widest mode to the narrowest, so the first match covers the most.
    if (bits & (leading | enclosed)) return editor::Whitespace::all;
    if (bits & (trailing | isolated)) return editor::Whitespace::trailing;
    if (bits & selection) return editor::Whitespace::inSelection;
    return editor::Whitespace::never;
}

void Settings::migrate() {
    for (float* size : {&UIFontSize, &FontSize, &TerminalFontSize}) {
        // The negated comparison also catches NaN, which `*size <= 0` would let through.
        if (!(*size > 0)) *size = kDefaultFontSize;
    }
    if (!(TerminalSplit >= 20 && TerminalSplit <= 85)) TerminalSplit = 68;
    if (ColorScheme.empty()) return;
    const theme::Scheme* scheme = theme::findScheme(ColorScheme);
    if (scheme == nullptr) {
        Appearance = "system";
    } else if (scheme->dark) {
        Appearance = "dark";
        DarkTheme = std::string(scheme->name);
    } else {
        Appearance = "light";
        LightTheme = std::string(scheme->name);
    }
    // Clearing makes a second call harmless: it returns early and keeps a theme chosen since.
    ColorScheme.clear();
}

std::string Settings::locale() const {
    if (Language == "system") return {};
    return platform::msgfmt::canonicalTag(Language).value_or(std::string());
}

void Settings::display(editor::State& st) const {
    st.WrapGuides.clear();
    for (int64_t column : Rulers)
        if (column >= 1 && column <= kMaxRuler) st.WrapGuides.push_back(static_cast<int>(column));
    st.Whitespace = mode(DrawWhiteSpace);
    st.LineNumbers = LineNumbers ? editor::LineNumbers::absolute : editor::LineNumbers::none;
    st.NoActiveLine = !HighlightLine;
    st.NoIndentGuides = !DrawIndentGuides;
    st.NoScrollPastEnd = !ScrollPastEnd;
    st.CursorShape = cursorStyle(CursorStyle).shape;
}

platform::text::TextStyle Settings::font() const {
    platform::text::TextStyle style;
    style.family = ContentFont;
    style.size = fontSize(this);
    for (const auto& option : FontOptions) {
        // Other options are skipped, so "no_liga", "x", "no_calt" gives "liga=0,calt=0".
        if (option != "no_calt" && option != "no_clig" && option != "no_liga") continue;
        if (!style.features.empty()) style.features += ',';
        style.features += std::string_view(option).substr(3);
        style.features += "=0";
    }
    return style;
}

float Settings::lineHeight() const {
    // `fontSize` never returns 0 or less, so the division holds. Paddings of 2 and 3 at size 10
    // give 0.5 + 1.5 = 2.
    return (LinePaddingTop + LinePaddingBottom) / fontSize(this) + 1.5f;
}

bool Settings::rampage() const {
    return TypingMode == "rampage";
}

float fontSize(const Settings* s) {
    return orDefaultSize(s ? s->FontSize : 0);
}

float uiFontSize(const Settings* s) {
    return orDefaultSize(s ? s->UIFontSize : 0);
}

float terminalFontSize(const Settings* s) {
    return orDefaultSize(s ? s->TerminalFontSize : 0);
}

std::string Settings::diffRev() const {
    return GitDiffTarget == "head" ? "HEAD" : "";
}

}  // namespace tolva::app
