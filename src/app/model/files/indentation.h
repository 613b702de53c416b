#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/document/change.h"
#include "editor/edit/indent_detect.h"
#include "editor/state.h"

// Whether a document indents with spaces or tabs, and its tab size: its own
// choice first, then the settings, then the defaults; the guess from its
// text; and the rewriting of its leading blanks.
namespace tolva::app {

using editor::IndentStyle;

// A document's own choice; 0 and none mean "not chosen".
struct IndentChoice {
    int64_t tabSize = 0;
    IndentStyle style = IndentStyle::none;

    bool operator==(const IndentChoice&) const = default;
};

// What the settings say: `tab_size` (0 for none) and
// `translate_tabs_to_spaces` (absent for none, true spaces, false tabs).
struct IndentSettings {
    int64_t tabSize = 0;
    std::optional<bool> translateTabsToSpaces;
};

// The tab size and style the editor is given: the first non-zero tab size of
// the document and the settings, else 4; the document's style, else the
// settings', else none (the language decides). Never `detect`, so the
// editor's own detection never decides for a document.
IndentChoice resolveIndent(const IndentChoice& document, const IndentSettings& settings);

// Whether one indentation level of a resolved style is spaces: not with
// tabs, nor with none when the language uses hard tabs.
bool indentsWithSpaces(IndentStyle resolved, bool languageHardTabs);

// Writes the resolved tab size and style into the editor state, as every
// frame does for every shown document; a resolved size below 1 gives the
// language's (`editor::languageTabSize`).
void applyIndent(editor::State& st, const IndentChoice& document, const IndentSettings& settings);

struct IndentUse {
    int64_t tabSize = 0;
    bool spaces = true;
};

// `applyIndent`, then the tab size and whether a level is spaces, by the
// language of the state's buffer.
IndentUse indentOf(editor::State& st, const IndentChoice& document, const IndentSettings& settings);

// The guess reads no further than this many line breaks into a text.
inline constexpr int64_t kIndentGuessLines = 10000;

// The indentation a text suggests, from the leading blanks of its first
// 10,000 lines: (0, none) when no line is indented with a tab or with two
// or more spaces; (0, tabs) when tab-indented lines are at least as many as
// space-indented ones; else spaces with the most frequent increase of 2 to
// 8 columns over the previous line's indent (the smaller on a tie), 0 when
// there is none.
IndentChoice guessIndent(std::string_view text);

// A document's choice after a guess: a style and a size replace its own
// only when the guess has them.
IndentChoice adoptGuess(IndentChoice document, const IndentChoice& guess);

enum class IndentDirection : uint8_t { toSpaces, toTabs };

// The edits that rewrite every line's leading blanks with tab stops every
// `tabSize` columns: as spaces, or as the most tabs then spaces; lines
// already in that form are left alone. One batch, so one undo step.
std::vector<editor::Edit> convertIndent(std::string_view text, int64_t tabSize,
                                        IndentDirection direction);

// The style a conversion gives the document, whether or not it changed text.
IndentStyle styleOf(IndentDirection direction);

}  // namespace tolva::app
