#pragma once

#include "editor/syntax/lexer.h"

// Data and configuration languages: the generic lexer plus a pass over its tokens.
namespace tolva::editor {

// Quoted object keys become properties. State: the generic lexer's.
class JsonLexer final : public Tokenizer {
public:
    explicit JsonLexer(LexerSettings settings) : base_(std::move(settings)) {}
    uint64_t Tokenize(std::string_view line, uint64_t state,
                      std::vector<Token>& toks) const override;

private:
    Lexer base_;
};

// Table headers become types and bare keys properties. State: the generic lexer's.
class TomlLexer final : public Tokenizer {
public:
    explicit TomlLexer(LexerSettings settings) : base_(std::move(settings)) {}
    uint64_t Tokenize(std::string_view line, uint64_t state,
                      std::vector<Token>& toks) const override;

private:
    Lexer base_;
};

// Adds heredocs and shows block words used in references as variables.
// State: the generic lexer's, or inside a heredoc 254 in the low byte and the
// FNV-1a hash of the end marker in bits 8-39.
class HclLexer final : public Tokenizer {
public:
    explicit HclLexer(LexerSettings settings) : base_(std::move(settings)) {}
    uint64_t Tokenize(std::string_view line, uint64_t state,
                      std::vector<Token>& toks) const override;

private:
    Lexer base_;
};

// 32-bit FNV-1a of the bytes of `s`.
uint32_t hclHash(std::string_view s);

}  // namespace tolva::editor
