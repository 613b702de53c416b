#pragma once

#include <cstdint>
#include <string_view>

#include "editor/syntax/token.h"

namespace tolva::editor {

// Tag-based documents: HTML, XML and single-file components whose templates
// put expressions in braces.
//
// State: bits 0-3 mode (0 text, 1 tag, 2 comment, 3 and 4 double- and
// single-quoted value, 5 CDATA, 6 script, 7 style, 8 brace expression); bits 4-5
// the element whose start tag is open (1 script, 2 style); bit 6 the script is
// TypeScript; bits 8-13 braces open inside an expression; bits 14-15 where the
// expression returns (text, tag, double, single value); bits 16-63 the low 48
// bits of the embedded tokenizer's state.
class MarkupLexer final : public Tokenizer {
public:
    bool html = false;                  // script and style elements have embedded contents
    const Tokenizer* script = nullptr;  // script contents and brace expressions
    const Tokenizer* style = nullptr;
    bool braces = false;            // "{" starts an expression; needs `script`
    const Tokenizer* ts = nullptr;  // scripts whose lang is TypeScript; none: `script`

    uint64_t Tokenize(std::string_view line, uint64_t state,
                      std::vector<Token>& toks) const override;
};

// The first offset at which `pattern` occurs in `text` under simple case
// folding, or -1.
int64_t indexFold(std::string_view text, std::string_view pattern);

}  // namespace tolva::editor
