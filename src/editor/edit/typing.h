#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/edit/motion_rule.h"

namespace tolva::editor {

class Editor;

// Offers one typed rune to the pairing assists: stepping over an inserted
// closer, wrapping selections in a pair, or closing a pair at every caret.
// False when it declines; the rune is then typed normally.
bool autoPair(Editor& e, std::string_view typed);

// Han, Hiragana, Katakana and Hangul runes, after which a quote still pairs.
bool isCJKQuoteRune(char32_t r);
// Closing and full-width punctuation before which a pair may close.
bool isCJKAfterPunct(char32_t r);

// After typing: a line whose first typed token closes a block takes the
// indentation of the block's opening line.
void outdentTyped(Editor& e, std::string_view typed);

// The indentation a line takes once `typed` was typed at byte column
// `caretCol`; `indentEnd` is the offset where its indentation ends.
std::optional<std::string> closedIndent(Editor& e, int64_t line, int64_t indentEnd,
                                        std::string_view lineText, int64_t caretCol,
                                        std::string_view typed);

// The indentation one tab stop less: one tab fewer, or the trailing spaces cut
// back to the previous multiple of the tab size.
std::string outdentOnce(std::string_view indentation, int64_t tabSize);

// Enter: a line break with the indentation the line calls for, continuing a
// line comment, and putting a closer right after the caret on a line of its
// own.
bool newline(Editor& e);
// Opens an indented line above the selection's first line or below its last.
bool newlineAround(Editor& e, bool above);

// Indentation levels to add after a line break at the offset.
int indentAfter(Editor& e, int64_t offset, std::string_view before);
// Whether a line opens a block: the language's pattern, else a last opener
// outside a trailing line comment.
bool increasesIndent(const Editor& e, std::string_view lineText);
// Whether the caret stands between an opener and its closer.
bool closesBefore(const Editor& e, std::string_view before, std::string_view after);

// Backspace: selections go; a caret removes a soft tab back to the previous
// stop, a combining mark alone, an empty pair it inserted, or one cluster.
bool backspace(Editor& e);
// Deletes from every caret to where the motion takes it, honouring
// replacements; selections delete themselves.
bool deleteMove(Editor& e, MotionRule m);

}  // namespace tolva::editor
