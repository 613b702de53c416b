#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/syntax/languages.h"
#include "editor/syntax/token.h"

// Helpers for tokenizer tests: tokens as (text, kind) pairs.
namespace tolva::editor::testing {

struct Span {
    std::string text;
    TokenKind kind;
    friend bool operator==(const Span&, const Span&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Span& s) {
        return os << "{\"" << s.text << "\", " << static_cast<int>(s.kind) << "}";
    }
};
using Spans = std::vector<Span>;

// The tokenizer of a built-in language, by name.
inline const Tokenizer& tokenizerOf(std::string_view name) {
    return *LanguageNamed(name)->Tokenizer;
}

inline Spans spans(std::string_view line, const std::vector<Token>& toks) {
    Spans out;
    int64_t start = 0;
    for (const Token& t : toks) {
        auto b =
            static_cast<size_t>(std::clamp<int64_t>(start, 0, static_cast<int64_t>(line.size())));
        auto e =
            static_cast<size_t>(std::clamp<int64_t>(t.End, 0, static_cast<int64_t>(line.size())));
        out.push_back({std::string(line.substr(b, e > b ? e - b : 0)), t.Kind});
        start = t.End;
    }
    return out;
}

// Tokenizes `lines` in order, carrying the state; returns each line's spans.
struct Lexed {
    std::vector<Spans> lines;
    std::vector<uint64_t> states;  // state after each line
};

inline Lexed lexLines(const Tokenizer& t, const std::vector<std::string>& lines,
                      uint64_t state = 0) {
    Lexed out;
    std::vector<Token> toks;
    for (const auto& line : lines) {
        toks.clear();
        state = t.Tokenize(line, state, toks);
        out.lines.push_back(spans(line, toks));
        out.states.push_back(state);
    }
    return out;
}

inline Spans lexLine(const Tokenizer& t, std::string_view line, uint64_t state = 0) {
    std::vector<Token> toks;
    t.Tokenize(line, state, toks);
    return spans(line, toks);
}

// The kind of the token that holds the first occurrence of `part` (which must
// lie inside one token), or Invalid when it does not.
inline TokenKind kindOf(const Tokenizer& t, std::string_view line, std::string_view part,
                        uint64_t state = 0) {
    std::vector<Token> toks;
    t.Tokenize(line, state, toks);
    size_t at = line.find(part);
    if (at == std::string_view::npos) return TokenKind::Invalid;
    int64_t start = 0;
    for (const Token& tok : toks) {
        if (static_cast<int64_t>(at) >= start && static_cast<int64_t>(at) < tok.End) {
            return static_cast<int64_t>(at + part.size()) <= tok.End ? tok.Kind
                                                                     : TokenKind::Invalid;
        }
        start = tok.End;
    }
    return TokenKind::Invalid;
}

}  // namespace tolva::editor::testing
