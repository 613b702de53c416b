/*
 * Builds the scheme list once, on first use, from the literal rows and columns of scheme_table.h.
 * Each base row is paired with its token column, its strings are parsed, and the chrome and editor
 * theme are derived last. Lookups then return pointers into that one list.
 */
#include "app/model/theme/scheme.h"

#include <vector>

#include "app/model/theme/derive.h"
#include "app/model/theme/scheme_table.h"
#include "app/model/theme/stop.h"

namespace tolva::app::theme {
namespace {

// The style strings of column `column` of a token table.
std::vector<TokenSource> columnStyles(const detail::TokenTable& table, std::size_t column) {
    // A skipped "-" cell adds no entry, so tokens() leaves that kind empty.
    std::vector<TokenSource> out;
    for (std::size_t kind = 0; kind < table.size(); ++kind)
        if (table[kind][column] != detail::kUnset)
            out.push_back({editor::TokenKind(kind), table[kind][column]});
    return out;
}

Scheme build(const detail::BaseSource& b, const TokenStyles& styles) {
    using detail::parseColor;
    // Only the selection has its alpha scaled: an opaque "#0969da" with factor 0.2 ends at alpha
    // 51.
    Scheme s{
        .name = b.name,
        .dark = b.dark,
        .bg = parseColor(b.bg),
        .fg = parseColor(b.fg),
        .caret = parseColor(b.caret),
        .sel = platform::ui::withAlpha(parseColor(b.sel), b.selFactor),
        .accent = parseColor(b.accent),
        .activeGuide = parseColor(b.activeGuide),
        .find = parseColor(b.find),
        .bracket = parseColor(b.bracket),
        .tokens = styles,
        .ch = {},
        .code = nullptr,
    };
    // Derivation reads the scheme itself, so the parsed colours must be in place first.
    s.ch = deriveChrome(s);
    s.code = std::make_shared<const editor::Theme>(deriveEditorTheme(s));
    return s;
}

std::vector<Scheme> buildAll() {
    std::vector<Scheme> out;
    out.reserve(detail::kSchemeCount);
    const auto bases = detail::baseSources();
    for (std::size_t i = 0; i < bases.size(); ++i) {
        // Scheme 9, Sixteen, takes the second table and column 9 % 7 = 2.
        const auto& table =
            i < detail::kColumns ? detail::firstTokenTable() : detail::secondTokenTable();
        out.push_back(build(bases[i], tokens(columnStyles(table, i % detail::kColumns))));
    }
    return out;
}

}  // namespace

std::span<const Scheme> schemes() {
    static const std::vector<Scheme> all = buildAll();
    return all;
}

void initSchemes() {
    static_cast<void>(schemes());
}

const Scheme* findScheme(std::string_view name) {
    for (const Scheme& s : schemes())
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace tolva::app::theme
