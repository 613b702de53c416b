#pragma once

#include <span>
#include <string_view>

#include "editor/syntax/lexer.h"

namespace tolva::editor {

// Names of the languages with generic lexer settings, in language table order;
// "Jinja" names the lexer of the code inside Jinja tags.
std::span<const std::string_view> builtinLexerNames();

// The settings of one of `builtinLexerNames`; empty settings for any other name.
LexerSettings builtinLexerSettings(std::string_view name);

}  // namespace tolva::editor
