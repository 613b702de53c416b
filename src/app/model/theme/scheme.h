#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "editor/syntax/theme.h"
#include "editor/syntax/token.h"
#include "platform/ui/color.h"

// The built-in colour schemes: eight base colours and some token styles each,
// from which every colour a window paints is derived (derive.h).
//
//   scheme.cpp        the list, its construction, lookup by name
//   scheme_table.cpp  the fourteen schemes as data
//   tokens.cpp        style strings into token styles
namespace tolva::app::theme {

using Color = platform::ui::Color;

// The seven colours of the window chrome.
struct Chrome {
    Color bg;     // side bar and bars around the editors
    Color hover;  // a hovered chrome row or button
    Color line;   // separators and borders
    Color panel;  // panels and raised surfaces
    Color tab;    // the scheme's own background, for tabs and editor areas
    Color text;
    Color muted;  // secondary text

    bool operator==(const Chrome&) const = default;
};

// The token styles a scheme sets, by token kind; unset kinds are empty.
using TokenStyles = std::array<std::optional<editor::TokenStyle>, editor::kTokenKindCount>;

// One built-in scheme. Everything is fixed once the list is built.
struct Scheme {
    std::string_view name;  // also the value of the light_theme and dark_theme settings
    bool dark = false;      // meant for a dark interface
    Color bg, fg, caret;
    Color sel;  // selection, active and inactive
    Color accent;
    Color activeGuide;  // the indent guide of the caret's block
    Color find;         // find matches, used at reduced alpha
    Color bracket;      // the matching bracket
    TokenStyles tokens;
    Chrome ch;                                  // derived chrome, read through chrome()
    std::shared_ptr<const editor::Theme> code;  // derived editor theme, through editorTheme()
};

// The fourteen schemes in display order, built with their derived colours on
// the first call (thread-safe) and never changed or freed.
std::span<const Scheme> schemes();

// Builds the list now: package initialisation calls it so that a malformed
// built-in literal stops the program there rather than later.
void initSchemes();

// The first scheme named exactly `name` (byte for byte), or none.
const Scheme* findScheme(std::string_view name);

// A style string and the token kind it is for.
struct TokenSource {
    editor::TokenKind kind;
    std::string_view style;
};

// The token styles of style strings: "#rrggbb" is that opaque colour, and
// nine characters with "i" or "b" at index 8 add italic or bold ("#rrggbb/i").
// Any other string, or a kind of 25 or more, is a programming error that
// stops the program.
TokenStyles tokens(std::span<const TokenSource> styles);

}  // namespace tolva::app::theme
