/*
 * Derives the fonts, sizes and colours of diff code from the settings and the colour scheme, then
 * uses them to measure line-number gutters and cut lines into styled spans. `codeStyle` has to run
 * first, as the other methods read the digit width, tab text and token theme it fills in.
 */
#include "app/ui/git_views/commit_style.h"

#include <algorithm>
#include <cmath>

#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"

namespace tolva::app::git {
namespace {

namespace ui = platform::ui;

int64_t digitsOf(int64_t n) {
    int64_t d = 1;
    for (; n >= 10; n /= 10)
        d++;
    return d;
}

// Each tab becomes the same text wherever it stands, with no alignment to tab stops.
std::string replaceTabs(std::string_view text, std::string_view tab) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '\t') {
            out += tab;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

float CodeStyle::gutter(const CommitFile& f) const {
    const auto longest =
        static_cast<int64_t>(std::max(f.oldText.lines.size(), f.newText.lines.size()));
    // Taking the longer text gives both sides one width, and the floor of 99 keeps room for two
    // digits. With a digit width of 7.8, a file of 40 lines gets 2 × 7.8 + 16 = 31.6.
    return static_cast<float>(digitsOf(std::max<int64_t>(longest, 99))) * digit + 16;
}

std::vector<CodeSpan> CodeStyle::spans(const FileText& t, int64_t line) const {
    if (line < 1 || line > static_cast<int64_t>(t.lines.size())) return {};
    const std::string_view text = t.lines[static_cast<size_t>(line - 1)];
    std::vector<CodeSpan> out;
    size_t from = 0;
    if (t.tokens && static_cast<size_t>(line - 1) < t.tokens->size()) {
        for (const editor::Token& tok : (*t.tokens)[static_cast<size_t>(line - 1)]) {
            // Ends are clamped to the line, and one that does not advance is skipped. For 10 bytes
            // and ends 4, 3, 20 the spans are 0–4 and 4–10.
            const size_t end =
                std::min(static_cast<size_t>(std::max<int64_t>(tok.End, 0)), text.size());
            if (end <= from) continue;
            CodeSpan s;
            // Tabs are replaced after cutting, because token ends count bytes of the raw line.
            s.text = replaceTabs(text.substr(from, end - from), tab);
            const auto kind = static_cast<size_t>(tok.Kind);
            if (kind < theme.Tokens.size()) {
                const editor::TokenStyle& style = theme.Tokens[kind];
                s.color = style.Color;
                s.italic = style.Italic;
                s.bold = style.Bold;
            }
            out.push_back(std::move(s));
            from = end;
        }
    }
    // Text after the last token, or the whole line when it has no tokens, keeps the default style.
    if (from < text.size()) {
        CodeSpan rest;
        rest.text = replaceTabs(text.substr(from), tab);
        out.push_back(std::move(rest));
    }
    return out;
}

CodeStyle codeStyle(const Settings& settings, const theme::Scheme& scheme, const ui::Theme& ui,
                    const std::function<float(std::string_view, std::string_view, float)>& width) {
    CodeStyle s;
    s.font = settings.ContentFont.empty() ? "monospace" : settings.ContentFont;
    s.features = settings.font().features;
    // The fallback also keeps the division below from meeting a zero size.
    s.size = settings.FontSize > 0 ? settings.FontSize : 13;
    // At size 13 without padding this is 19.5, rounded to 20.
    s.line = std::round((1.5f + (settings.LinePaddingTop + settings.LinePaddingBottom) / s.size) *
                        s.size);
    s.digit = width ? width("0000000000", s.font, s.size - 1) / 10 : s.size * 0.6f;
    // At least one space, so a tab never vanishes from the text.
    s.tab.assign(static_cast<size_t>(std::max<int64_t>(settings.TabSize, 1)), ' ');
    // Must precede the mixes below, which read its added and deleted colours.
    s.theme = editor::resolve(theme::editorTheme(scheme).get(), ui);
    const float lineMix = scheme.dark ? 0.2f : 0.12f;
    const float gutterMix = scheme.dark ? 0.15f : 0.09f;
    s.addLine = ui::mix(scheme.bg, s.theme.Added, lineMix);
    s.addGutter = ui::mix(scheme.bg, s.theme.Added, gutterMix);
    s.delLine = ui::mix(scheme.bg, s.theme.Deleted, lineMix);
    s.delGutter = ui::mix(scheme.bg, s.theme.Deleted, gutterMix);
    s.empty = ui::mix(scheme.bg, scheme.fg, 0.04f);
    return s;
}

}  // namespace tolva::app::git
