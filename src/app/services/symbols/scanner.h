#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "app/services/symbols/symbol.h"
#include "editor/syntax/languages.h"
#include "editor/syntax/token.h"
#include "rope/text.h"

// The symbol scanner: the names that follow a definition keyword, the
// function names of C-style definitions, the names of Go's parenthesised
// type and const groups, and Markdown-style headings, read with the
// language's line tokenizer. No parsing, no scope. Pure: any thread.
namespace tolva::app::symbols {

// The symbols of `text` in text order; none without a language or a
// tokenizer. Go source is the language named "Go".
std::vector<Symbol> symbols(const editor::Language* lang, const rope::Text& text);

// The 26 words after which a definition's name is read, where the tokenizer
// marks them as keywords.
bool isDefinitionKeyword(std::string_view word);

struct Heading {
    std::string_view text;
    int64_t at = 0;  // in the line
    int level = 0;   // the number of opening "#"
};

// The heading a line with its tokens makes: the first token a heading, the
// line "#" after spaces; a closing run of "#" after a space or tab dropped.
// None when the text is empty.
std::optional<Heading> heading(std::string_view line, std::span<const editor::Token> toks);

struct Defined {
    std::string_view name;  // empty: none
    int64_t at = 0;         // in the line
};

// The name defined after byte `at` of `line`: past spaces and tabs and a
// parenthesised receiver, a word; of a dotted name its last part; of a name
// before "::" the part before them.
Defined definedAfter(std::string_view line, int64_t at, std::string_view extra);

}  // namespace tolva::app::symbols
