#pragma once

#include "editor/syntax/token.h"

namespace tolva::editor {

// Colours one line of a unified diff by its first bytes; keeps no state
// (always returns 0). Tokens are appended without merging.
uint64_t tokenizeDiff(std::string_view line, uint64_t state, std::vector<Token>& toks);

}  // namespace tolva::editor
