#pragma once

#include "editor/syntax/token.h"

namespace tolva::editor {

// Markdown source: the block structure one line shows, inline constructs, and
// fenced code coloured by the language its info string names.
//
// State: bits 0-39 the fenced language's state; bit 40 inside a fence; bit 41
// the fence is of "~"; bits 42-45 the fence length (at most 15); bits 46-53 the
// fenced language's position in Languages() plus one (0: none); bit 54 inside an
// HTML comment begun on an earlier line.
class MarkdownLexer final : public Tokenizer {
public:
    uint64_t Tokenize(std::string_view line, uint64_t state,
                      std::vector<Token>& toks) const override;
};

// Tokenizes the inline constructs of `line` from `from` to its end; reports
// whether the line ends inside an HTML comment.
bool mdInline(std::string_view line, size_t from, std::vector<Token>& toks);

}  // namespace tolva::editor
