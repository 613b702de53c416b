#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tolva::editor {

// The role of a token. The numbers are stable: themes keep one style per kind
// indexed by number, and colour schemes address kinds by number.
enum class TokenKind : uint8_t {
    Text = 0,
    Keyword = 1,
    Type = 2,
    Function = 3,
    Variable = 4,
    Property = 5,
    Constant = 6,
    Number = 7,
    String = 8,
    Escape = 9,
    Regexp = 10,
    Comment = 11,
    Operator = 12,
    Punctuation = 13,
    Tag = 14,
    Attribute = 15,
    Meta = 16,
    Heading = 17,
    Emphasis = 18,
    Strong = 19,
    Link = 20,
    Code = 21,
    Inserted = 22,
    Deleted = 23,
    Invalid = 24,
};

inline constexpr int kTokenKindCount = 25;

// One token of a line. It starts where the previous token of the line ended
// (the first at byte 0), so a line's tokens partition it.
struct Token {
    int64_t End = 0;
    TokenKind Kind = TokenKind::Text;

    friend bool operator==(const Token&, const Token&) = default;
};

// Turns one line (without its line break; any bytes) and the state before it
// into tokens appended to `toks`, and returns the state after the line. State 0
// starts a document; any other state is private to the tokenizer that made it.
// Tokens already in `toks` stay, except that the first request of the line may
// extend the last of them (see appendTok).
class Tokenizer {
public:
    virtual ~Tokenizer() = default;
    virtual uint64_t Tokenize(std::string_view line, uint64_t state,
                              std::vector<Token>& toks) const = 0;
};

using TokenizeFn = uint64_t (*)(std::string_view line, uint64_t state, std::vector<Token>& toks);

// A plain function used as a tokenizer.
class TokenizerFunc final : public Tokenizer {
public:
    constexpr explicit TokenizerFunc(TokenizeFn fn) : fn_(fn) {}
    uint64_t Tokenize(std::string_view line, uint64_t state,
                      std::vector<Token>& toks) const override {
        return fn_(line, state, toks);
    }

private:
    TokenizeFn fn_;
};

// The append rule every tokenizer emits through: a request that does not move
// the covered end is dropped, one of the last token's kind extends it, any other
// appends a token. An empty list covers up to 0.
inline void appendTok(std::vector<Token>& toks, int64_t end, TokenKind kind) {
    if (toks.empty()) {
        if (end > 0) toks.push_back({end, kind});
        return;
    }
    Token& last = toks.back();
    if (last.End >= end) return;
    if (last.Kind == kind) {
        last.End = end;
    } else {
        toks.push_back({end, kind});
    }
}

// `toks` with the byte range [from, to) given `kind`, neighbours of equal kind
// merged. The list keeps its coverage.
std::vector<Token> relabel(std::span<const Token> toks, int64_t from, int64_t to, TokenKind kind);

// The kind of the first token that ends beyond `offset`; Text when none does.
TokenKind kindAt(std::span<const Token> toks, int64_t offset);

}  // namespace tolva::editor
