/*
 * Turns built-in style strings into token styles and stops the program at the first malformed one.
 * tokens() checks each kind before using it as an index, parseStyle separates the flag from the
 * colour, and parseColor leaves the hex digits to platform::gfx::parseHex.
 */
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/model/theme/scheme.h"
#include "app/model/theme/stop.h"
#include "platform/gfx/color.h"

namespace tolva::app::theme {
namespace {

editor::TokenStyle parseStyle(std::string_view text) {
    const bool plain = text.size() == 7;
    const bool flagged = text.size() == 9 && (text[8] == 'i' || text[8] == 'b');
    if (!plain && !flagged) detail::stopOnLiteral("token style", text);
    // Cutting to seven characters keeps the flag away from parseColor, which would reject it.
    editor::TokenStyle style{.Color = detail::parseColor(text.substr(0, 7))};
    if (flagged) {
        style.Italic = text[8] == 'i';
        style.Bold = text[8] == 'b';
    }
    return style;
}

}  // namespace

TokenStyles tokens(std::span<const TokenSource> styles) {
    TokenStyles out{};
    for (const TokenSource& s : styles) {
        const auto kind = std::size_t(s.kind);
        if (kind >= out.size()) detail::stopOnLiteral("token kind", std::to_string(kind));
        // When a kind occurs twice, the later entry replaces the earlier one.
        out[kind] = parseStyle(s.style);
    }
    return out;
}

namespace detail {

void stopOnLiteral(std::string_view what, std::string_view literal) {
    fmt::print(stderr, "tolva: malformed built-in {} \"{}\"\n", what, literal);
    std::abort();
}

Color parseColor(std::string_view literal) {
    const std::optional<platform::gfx::Color> c = platform::gfx::parseHex(literal);
    if (!c) stopOnLiteral("colour", literal);
    return {c->r, c->g, c->b, c->a};
}

}  // namespace detail
}  // namespace tolva::app::theme
