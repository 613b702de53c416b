#pragma once

#include "editor/syntax/token.h"

namespace tolva::editor {

// Style sheets (also "//" comments and "$" variables of the preprocessor
// dialects). Tells selectors from declarations: inside a block a name before
// ":" is a property and what follows the ":" a value.
//
// State: bits 0-3 are 1 inside a "/*" comment; bits 8-15 hold the number of
// open "{" (0-255).
class CssLexer final : public Tokenizer {
public:
    uint64_t Tokenize(std::string_view line, uint64_t state,
                      std::vector<Token>& toks) const override;
};

// Whether `rest` holds a "{" before any ";": the text is a selector followed by
// its block rather than a declaration.
bool cssSelectorAhead(std::string_view rest);

}  // namespace tolva::editor
