#pragma once

#include <cstdint>
#include <string_view>

// A scanner for Go source, after the Go language's lexical grammar:
// identifiers, keywords, operators and punctuation, number, rune and string
// literals, with comments skipped and semicolons inserted at
// line ends as the language does. Lexical errors are not reported: a bad
// literal ends where the grammar can no longer go on, and a byte that starts
// no token (an invalid UTF-8 byte reads as one U+FFFD) is an `illegal` token.
// Any bytes are safe to scan; any thread.
namespace tolva::app::symbols {

enum class GoKind : uint8_t {
    end,  // the end of the source
    ident,
    keyword,
    op,         // operators and punctuation but ";"
    semicolon,  // written, or inserted at a line break or the end
    intLit,
    floatLit,
    imagLit,
    runeLit,
    stringLit,  // interpreted or raw
    illegal,
};

struct GoToken {
    GoKind kind = GoKind::end;
    // Byte offsets in the source; an inserted semicolon is empty and lies at
    // the line break or comment that ends its line, or at the end.
    int64_t start = 0;
    int64_t end = 0;
    std::string_view text;
};

class GoScanner {
public:
    explicit GoScanner(std::string_view src) : src_(src) {}

    // The next token; `end` once the source is used up, again on every call.
    GoToken next();

private:
    GoToken make(GoKind kind, int64_t start);
    GoToken semicolonAt(int64_t at);
    // Skips spaces and comments up to the next token, or stops at a line
    // break (or a comment holding one) that ends a line wanting a semicolon.
    bool skipToToken();
    void scanIdentifier();
    GoKind scanNumber();
    void scanQuoted(char quote);
    void scanRaw();
    int64_t scanOperator();

    std::string_view src_;
    int64_t at_ = 0;
    // The last token allows a semicolon at the end of its line.
    bool semi_ = false;
};

// Whether `word` is one of Go's 25 keywords.
bool isGoKeyword(std::string_view word);

// Equal words, told apart by length and first byte before any compare.
bool sameWord(std::string_view a, std::string_view b);

}  // namespace tolva::app::symbols
