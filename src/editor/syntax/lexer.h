#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "editor/syntax/token.h"

namespace tolva::editor {

// One string form of a language.
struct LexString {
    std::string open{};
    std::string close{};  // may be empty: the form ends right after its opener
    char escape = 0;      // 0: no escapes
    bool multiline = false;
    std::string interpOpen{};  // "": no embedded expressions
    std::string interpClose{};
    std::string
        prefix{};  // "": starts wherever `open` stands; else only right after this identifier
    bool dollar = false;  // "$name" and "${...}" inside are variables
    TokenKind kind = TokenKind::String;
};

// Known words of a language and their kinds.
class WordMap {
public:
    void set(std::string_view word, TokenKind kind);
    // The kind of `word`, or nullptr.
    const TokenKind* find(std::string_view word) const;
    size_t size() const { return map_.size(); }
    size_t maxLength() const { return maxLength_; }
    // Words of one kind.
    size_t count(TokenKind kind) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, TokenKind, Hash, std::equal_to<>> map_;
    size_t maxLength_ = 0;
};

// Builds a word map from kinds and word lists: each kind sets the current kind
// (initially Text), each text is split at white space and every piece maps to
// the current kind; a later piece overwrites an earlier one.
using WordItem = std::variant<TokenKind, std::string_view>;
WordMap words(const std::vector<WordItem>& items);
WordMap words(std::initializer_list<WordItem> items);

// How one language is lexed by the generic lexer.
struct LexerSettings {
    std::vector<std::string> lineComments{};
    std::vector<std::array<std::string, 2>> blockComments{};  // at most 31 pairs
    bool nestComments = false;
    std::vector<LexString> strings{};  // tried in order; at most 224
    WordMap words{};
    bool foldCase = false;  // words are looked up lower-cased
    std::string identChars{};
    bool capitalTypes = false;  // an unknown capitalised name is a type
    bool calls = false;         // a name before "(" or "!(" is a function
    bool keys = false;          // a name before ":" (not "::") is a property
    bool assignKeys = false;    // a name before an optional dotted path and "=" is a property
    char decorator = 0;
    bool directives = false;  // "#" first on a line starts a directive
    bool regexps = false;
    bool variables = false;  // "$" variables in code
    std::string operators{};
};

// The configurable lexer most languages are coloured by.
//
// Line state: bits 0-7 mode (0 code, 1-31 block comment of pair mode-1, 32-255
// string of form mode-32), bits 8-15 block comment nesting depth, bits 16-39 up
// to three interpolation levels (innermost lowest; each level holds the form
// number + 1 in bits 3-7 and the open braces, 0-7, in bits 0-2).
class Lexer final : public Tokenizer {
public:
    explicit Lexer(LexerSettings settings);

    uint64_t Tokenize(std::string_view line, uint64_t state,
                      std::vector<Token>& toks) const override;

    const LexerSettings& settings() const { return s_; }

    // Tables derived from the settings for the scanner.
    struct Tables {
        std::array<bool, 256> op{};
        std::array<bool, 256> commentFirst{};   // first bytes of comment openers
        std::array<bool, 256> stringFirst{};    // first bytes of unprefixed string openers
        std::array<bool, 256> prefixedFirst{};  // first bytes of prefixed string openers
        std::array<bool, 256> identExtra{};
        std::array<bool, 256> identStartAscii{};
        std::array<bool, 256> identPartAscii{};
        std::vector<std::array<bool, 256>> stringStops;  // per form: bytes inString must look at
        bool prefixes = false;
    };

private:
    LexerSettings s_;
    Tables t_;
};

// End of the variable that starts with the "$" at `pos`.
size_t dollarEnd(std::string_view line, size_t pos);

// Whether an assignment follows at `pos`, the first non-blank after a name: an
// optional chain of ".part" members, blanks, then "=" not followed by "=".
bool assignAhead(std::string_view line, size_t pos, std::string_view extra);

}  // namespace tolva::editor
