#pragma once

#include <array>

#include "editor/syntax/token.h"
#include "platform/ui/color.h"
#include "platform/ui/theme.h"

namespace tolva::editor {

using Color = platform::ui::Color;

// How tokens of one kind are painted. A colour with alpha 0 paints in the
// theme's Text colour.
struct TokenStyle {
    platform::ui::Color Color;
    bool Italic = false;
    bool Bold = false;

    bool operator==(const TokenStyle&) const = default;
};

// The tints the diff views paint, derived from a theme.
struct DiffColors {
    Color addedBg, deletedBg;              // line backgrounds
    Color addedGutterBg, deletedGutterBg;  // gutter backgrounds
    Color addedWords, deletedWords;        // changed words
    Color added, deleted;                  // line numbers, bars and signs
    Color modified;

    bool operator==(const DiffColors&) const = default;
};

// The editor's colours and token styles. A colour whose bytes are all zero is
// unset and filled by resolve. The editor never writes into a theme it was
// given.
struct Theme {
    Color Background;         // text area
    Color Text;               // default text
    Color LineNumber;         // gutter line numbers
    Color ActiveLineNumber;   // the caret line's number
    Color ActiveLine;         // caret line highlight
    Color Selection;          // selection of a focused editor
    Color InactiveSelection;  // selection of an unfocused editor
    Color Cursor;
    Color MatchingBracket;
    Color Match;         // find matches
    Color CurrentMatch;  // the current find match
    Color Occurrence;    // occurrence highlights
    Color IndentGuide;
    Color ActiveIndentGuide;
    Color WrapGuide;
    Color Whitespace;  // drawn white space
    Color Error;       // diagnostics by severity
    Color Warning;
    Color Info;
    Color Hint;
    Color Added;  // change marks and diff tints
    Color Deleted;
    Color Modified;
    std::array<TokenStyle, kTokenKindCount> Tokens{};  // indexed by TokenKind

    bool operator==(const Theme&) const = default;

    // The colour a token of `kind` is painted in.
    Color TokenColor(TokenKind kind) const;
    // The colour of a diagnostic's severity: 1 Warning, 2 Info, 3 Hint, any
    // other Error.
    Color SeverityColor(int severity) const;
    // The diff tints; `strong` for dark backgrounds.
    DiffColors diff(bool strong) const;
};

// The default theme for an interface theme (its dark or light palette).
Theme DefaultTheme(const platform::ui::Theme& ui);

// A complete copy of `theme`: unset colours, and unset token colours, come
// from the default theme; italic and bold stay as `theme` has them. With no
// theme, the default theme itself.
Theme resolve(const Theme* theme, const platform::ui::Theme& ui);

// `c` with its alpha scaled by `f`, rounded, within 0..255.
Color scaleAlpha(Color c, float f);

// The colour `fraction` of the way from `from` to `to`, interpolated in Oklab;
// alpha is interpolated linearly.
Color mixLab(Color from, Color to, float fraction);

}  // namespace tolva::editor
