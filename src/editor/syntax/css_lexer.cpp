/*
 * Splits one line of a style sheet into tokens in a single forward pass. CssLexer::Tokenize builds
 * a scanner for the line, which unpacks the incoming state, takes one token per step until the
 * line ends and packs the state for the next line. The open comment and the block depth travel
 * between lines, while the flag for being inside a value starts false on each. The meaning of a
 * name or ":" depends on depth, on that flag and on whether a "{" comes before the next ";".
 */
#include "editor/syntax/css_lexer.h"

#include "editor/syntax/lex_chars.h"

namespace tolva::editor {

namespace {

bool isNameByte(unsigned char b) {
    return isIdentByte(b) || b == '-';
}

class CssScan {
public:
    CssScan(std::string_view line, std::vector<Token>& toks)
        : line_(line), n_(line.size()), toks_(toks) {}

    uint64_t run(uint64_t state) {
        comment_ = (state & 0xF) != 0;
        depth_ = (state >> 8) & 0xFF;
        size_t p = 0;
        // Each step returns a position past p, so the loop ends; an empty line adds no token and
        // passes its state on.
        while (p < n_)
            p = step(p);
        return (comment_ ? 1u : 0u) | depth_ << 8;
    }

private:
    unsigned char at(size_t p) const { return static_cast<unsigned char>(line_[p]); }

    // A token stores only its end, its start being the end of the one before, so every byte must
    // be covered in order. Neighbours of the same kind merge: ".x" and "#y" become one Type token.
    size_t emit(size_t end, TokenKind kind) {
        appendTok(toks_, static_cast<int64_t>(end), kind);
        return end;
    }

    size_t skipWhile(size_t q, bool (*pred)(unsigned char)) const {
        while (q < n_ && pred(at(q)))
            ++q;
        return q;
    }

    size_t step(size_t p) {
        if (comment_) {
            size_t close = line_.find("*/", p);
            if (close == std::string_view::npos) return emit(n_, TokenKind::Comment);
            comment_ = false;
            return emit(close + 2, TokenKind::Comment);
        }
        unsigned char c = at(p);
        bool hasNext = p + 1 < n_;
        unsigned char next = hasNext ? at(p + 1) : 0;

        if (c == ' ' || c == '\t' || c == '\r') return emit(p + 1, TokenKind::Text);
        if (c == '/' && next == '*') {
            comment_ = true;
            return emit(p + 2, TokenKind::Comment);
        }
        if (c == '/' && next == '/' && !(p > 0 && at(p - 1) == ':')) {
            return emit(n_, TokenKind::Comment);
        }
        if (c == '"' || c == '\'') {
            size_t q = p + 1;
            // A backslash skips the byte after it, which may carry q past the end of the line; the
            // emit below then uses n_. An unclosed string ends with its line.
            while (q < n_ && at(q) != c)
                q += at(q) == '\\' ? 2 : 1;
            return emit(q < n_ ? q + 1 : n_, TokenKind::String);
        }
        if (c == '$' && hasNext && isNameByte(next)) {
            return emit(skipWhile(p + 1, isNameByte), TokenKind::Variable);
        }
        // Inside a value "#" starts a colour such as "#fff"; elsewhere it falls through to the id
        // selector below.
        if (c == '#' && inValue_) {
            return emit(skipWhile(p + 1, isIdentByte), TokenKind::Number);
        }
        // Must come before the name test, which also accepts "-": "-2px" is a number, "-x" a name.
        // A sign or dot counts only in a value and right before a digit, so ".5em" is one number
        // and the "+" in "a + 1px" an operator.
        if (isAsciiDigit(c) ||
            ((c == '+' || c == '-' || c == '.') && inValue_ && hasNext && isAsciiDigit(next))) {
            size_t q =
                skipWhile(p + 1, [](unsigned char b) { return isAsciiDigit(b) || b == '.'; });
            q = skipWhile(q, [](unsigned char b) { return (b >= 'a' && b <= 'z') || b == '%'; });
            return emit(q, TokenKind::Number);
        }
        if (isAsciiLetter(c) || c == '_' || c == '-' || c >= 0x80) return name(p);
        switch (c) {
            case ';':
                inValue_ = false;
                return emit(p + 1, TokenKind::Punctuation);
            case '@':
                return emit(skipWhile(p + 1, isNameByte), TokenKind::Keyword);
            case '{':
                // Depth has eight bits in the state, so it stops at 255 instead of spilling into
                // the bits above.
                if (depth_ < 255) ++depth_;
                inValue_ = false;
                return emit(p + 1, TokenKind::Punctuation);
            case '}':
                // A stray "}" leaves the unsigned depth at 0, where a decrement would wrap around.
                if (depth_ > 0) --depth_;
                inValue_ = false;
                return emit(p + 1, TokenKind::Punctuation);
            default:
                break;
        }
        // The colon of a declaration. Has to be tested before the general ":" case below, which
        // reads it as the start of a pseudo-class.
        if (c == ':' && !inValue_ && depth_ > 0 && !selectorAhead(p)) {
            inValue_ = true;
            return emit(p + 1, TokenKind::Punctuation);
        }
        if ((c == '#' || c == '.') && !inValue_ && hasNext && isNameByte(next)) {
            return emit(skipWhile(p + 1, isNameByte), TokenKind::Type);
        }
        if (c == ':') {
            size_t q = skipWhile(p + 1, [](unsigned char b) { return isNameByte(b) || b == ':'; });
            return emit(q, TokenKind::Keyword);
        }
        if (line_.substr(p).starts_with("!important")) return emit(p + 10, TokenKind::Keyword);
        bool punct = c == '(' || c == ')' || c == ',' || c == '[' || c == ']';
        return emit(p + 1, punct ? TokenKind::Punctuation : TokenKind::Operator);
    }

    // cssSelectorAhead of the text from p. The scan only moves forward, so the
    // next "{" and ";" are looked up again only once p passes them.
    bool selectorAhead(size_t p) {
        auto next = [&](char c, size_t& cached) {
            // kUnknown means not searched yet and npos means none is left, which stays true as p
            // grows. Only a position already passed is searched again, so a line with many colons
            // is not rescanned from each of them.
            if (cached == kUnknown || (cached != std::string_view::npos && cached < p)) {
                cached = line_.find(c, p);
            }
            return cached;
        };
        size_t brace = next('{', nextBrace_);
        if (brace == std::string_view::npos) return false;
        size_t semi = next(';', nextSemi_);
        return semi == std::string_view::npos || brace < semi;
    }

    size_t name(size_t p) {
        size_t e = skipWhile(p, [](unsigned char b) { return isNameByte(b) || b >= 0x80; });
        // Looks past blanks for the character that decides the kind; the token itself still ends
        // at e.
        size_t q = e;
        while (q < n_ && (at(q) == ' ' || at(q) == '\t'))
            ++q;
        bool hasNext = q < n_;
        unsigned char next = hasNext ? at(q) : 0;
        bool custom = line_.substr(p, e - p).starts_with("--");
        TokenKind kind;
        if (inValue_) {
            // "(" wins over a leading "--". Without it "--gap" is a variable and "red" a constant.
            kind = next == '(' ? TokenKind::Function
                   : custom    ? TokenKind::Variable
                               : TokenKind::Constant;
        } else if (depth_ > 0 && next == ':' && !selectorAhead(q)) {
            // Tested before the "--" prefix, so the "--main" of "--main: 1px;" in a block is a
            // property, not a variable.
            kind = TokenKind::Property;
        } else {
            kind = custom ? TokenKind::Variable : TokenKind::Tag;
        }
        return emit(e, kind);
    }

    std::string_view line_;
    size_t n_;
    std::vector<Token>& toks_;
    bool comment_ = false;
    uint64_t depth_ = 0;
    bool inValue_ = false;
    // One below npos, a position no search can return, so it cannot be mistaken for a result.
    static constexpr size_t kUnknown = std::string_view::npos - 1;
    size_t nextBrace_ = kUnknown;
    size_t nextSemi_ = kUnknown;
};

}  // namespace

uint64_t CssLexer::Tokenize(std::string_view line, uint64_t state, std::vector<Token>& toks) const {
    return CssScan(line, toks).run(state);
}

// The same answer as CssScan::selectorAhead without the cache, for a caller that holds only the
// rest of the text.
bool cssSelectorAhead(std::string_view rest) {
    size_t brace = rest.find('{');
    if (brace == std::string_view::npos) return false;
    size_t semi = rest.find(';');
    return semi == std::string_view::npos || brace < semi;
}

}  // namespace tolva::editor
