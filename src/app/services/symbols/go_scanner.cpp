/*
 * Cuts Go source into tokens, one for each call of next(). A call first skips blanks and comments,
 * then picks a scan method by the byte it stands on; that method moves at_ past the token, and
 * make() cuts the text from the start to at_. What one call leaves for the next is at_ and semi_,
 * which says whether the last token lets a line end count as a semicolon. Token texts are views
 * into the source, so the source must outlive them.
 */
#include "app/services/symbols/go_scanner.h"

#include <algorithm>
#include <array>

#include "base/utf8.h"
#include "platform/unicode/properties.h"

namespace tolva::app::symbols {
namespace {

namespace uni = platform::unicode;

constexpr std::array<std::string_view, 25> kKeywords = {
    "break",  "case",        "chan", "const",   "continue", "default", "defer",
    "else",   "fallthrough", "for",  "func",    "go",       "goto",    "if",
    "import", "interface",   "map",  "package", "range",    "return",  "select",
    "struct", "switch",      "type", "var"};

// Longest first, so the first prefix that matches is the token.
constexpr std::array<std::string_view, 48> kOperators = {
    "<<=", ">>=", "&^=", "...", "&&", "||", "<-", "++", "--", "==", "!=", "<=",
    ">=",  ":=",  "+=",  "-=",  "*=", "/=", "%=", "&=", "|=", "^=", "<<", ">>",
    "&^",  "+",   "-",   "*",   "/",  "%",  "&",  "|",  "^",  "<",  ">",  "=",
    "!",   "(",   ")",   "[",   "]",  "{",  "}",  ",",  ";",  ".",  ":",  "~"};

bool isDecimal(char c) {
    return c >= '0' && c <= '9';
}

bool isHex(char c) {
    return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The ASCII letters and "_" answer without decoding.
bool isLetterAt(std::string_view s, utf8::Decoded& d) {
    // d is filled whether or not this is a letter: scanIdentifier tests d.rune for a digit, and
    // next() steps by d.size over a byte that starts no token.
    d = utf8::decode(s);
    if (d.rune < 0x80) {
        const char c = char(d.rune);
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return uni::isLetter(d.rune);
}

// The keywords that can end a statement. "goto" needs a label after it, so a line break there
// inserts nothing.
bool endsLineWithSemicolon(std::string_view word) {
    return word == "break" || word == "continue" || word == "fallthrough" || word == "return";
}

}  // namespace

// Two empty words give false: the emptiness test has to come before a[0] is read.
bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && !a.empty() && a[0] == b[0] && a == b;
}

bool isGoKeyword(std::string_view word) {
    return std::ranges::any_of(kKeywords, [&](std::string_view k) { return sameWord(k, word); });
}

// Takes at_ as the token's end, so the scan method must have run first.
GoToken GoScanner::make(GoKind kind, int64_t start) {
    return {kind, start, at_, src_.substr(std::size_t(start), std::size_t(at_ - start))};
}

// Leaves at_ on the line break. Clearing semi_ lets the next call step over it; otherwise the same
// semicolon would come back forever.
GoToken GoScanner::semicolonAt(int64_t at) {
    semi_ = false;
    return {GoKind::semicolon, at, at, {}};
}

// False means a semicolon is due at at_. True means a token or the end of the source, which next()
// tells apart.
bool GoScanner::skipToToken() {
    const auto len = int64_t(src_.size());
    while (at_ < len) {
        const char c = src_[std::size_t(at_)];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at_;
        } else if (c == '\n') {
            if (semi_) return false;
            ++at_;
        } else if (c == '/' && at_ + 1 < len && src_[std::size_t(at_ + 1)] == '/') {
            // A line comment always ends its line.
            if (semi_) return false;
            // Stops on the line break, not after it, so the loop handles it like any other.
            const std::size_t nl = src_.find('\n', std::size_t(at_));
            at_ = nl == std::string_view::npos ? len : int64_t(nl);
        } else if (c == '/' && at_ + 1 < len && src_[std::size_t(at_ + 1)] == '*') {
            const std::size_t close = src_.find("*/", std::size_t(at_ + 2));
            const int64_t after = close == std::string_view::npos ? len : int64_t(close) + 2;
            const bool breaks =
                src_.substr(std::size_t(at_), std::size_t(after - at_)).find('\n') !=
                std::string_view::npos;
            // Holding a line break, the comment is one.
            if (semi_ && breaks) return false;
            at_ = after;
        } else {
            return true;
        }
    }
    return true;
}

void GoScanner::scanIdentifier() {
    const auto len = int64_t(src_.size());
    while (at_ < len) {
        utf8::Decoded d;
        // The letter test must run first, as it decodes the rune that the digit test reads.
        if (!isLetterAt(src_.substr(std::size_t(at_)), d) && !uni::isDecimalDigit(d.rune)) break;
        at_ += d.size;
    }
}

// Expects at_ on a digit, or on a "." with a digit after it. A leading 0 without a letter keeps
// base 10, so "0600" is an integer and "072.40" one float.
GoKind GoScanner::scanNumber() {
    const auto len = int64_t(src_.size());
    auto peek = [&](int64_t k = 0) { return at_ + k < len ? src_[std::size_t(at_ + k)] : '\0'; };
    int base = 10;
    GoKind kind = GoKind::intLit;
    if (peek() == '0') {
        // Setting bit 0x20 turns "X" into "x", so both cases of a prefix match.
        const char p = char(peek(1) | 0x20);
        if (p == 'x' || p == 'b' || p == 'o') {
            base = p == 'x' ? 16 : p == 'b' ? 2 : 8;
            at_ += 2;
        }
    }
    // Digits beyond the base are lexical errors, taken into the literal.
    auto digits = [&] {
        // Bases 2 and 8 take all decimal digits, so "0b12" stays one literal.
        while (peek() == '_' || (base == 16 ? isHex(peek()) : isDecimal(peek())))
            ++at_;
    };
    digits();
    if (peek() == '.' && (base == 10 || base == 16)) {
        kind = GoKind::floatLit;
        ++at_;
        digits();
    }
    // In base 16 "e" is already taken as a digit, so "0x1e+2" reads as "0x1e", "+", "2"; only "p"
    // starts an exponent there.
    const char e = char(peek() | 0x20);
    if ((base == 10 && e == 'e') || (base == 16 && e == 'p')) {
        kind = GoKind::floatLit;
        ++at_;
        if (peek() == '+' || peek() == '-') ++at_;
        while (peek() == '_' || isDecimal(peek()))
            ++at_;
    }
    if (peek() == 'i') {
        kind = GoKind::imagLit;
        ++at_;
    }
    return kind;
}

void GoScanner::scanQuoted(char quote) {
    const auto len = int64_t(src_.size());
    ++at_;
    // Unterminated, the literal stops before the line break.
    while (at_ < len) {
        const char c = src_[std::size_t(at_)];
        if (c == '\n') return;
        ++at_;
        if (c == quote) return;
        // Steps over the escaped byte, so \" doesn't close the string. A line break isn't stepped
        // over, so the literal still ends with its line.
        if (c == '\\' && at_ < len && src_[std::size_t(at_)] != '\n') ++at_;
    }
}

void GoScanner::scanRaw() {
    const std::size_t close = src_.find('`', std::size_t(at_ + 1));
    at_ = close == std::string_view::npos ? int64_t(src_.size()) : int64_t(close) + 1;
}

// Gives the length without moving at_, or 0 when nothing matches. at_ must be inside the source,
// as rest[0] is read.
int64_t GoScanner::scanOperator() {
    const std::string_view rest = src_.substr(std::size_t(at_));
    for (std::string_view op : kOperators)
        if (op[0] == rest[0] && rest.starts_with(op)) return int64_t(op.size());
    return 0;
}

GoToken GoScanner::next() {
    if (!skipToToken()) return semicolonAt(at_);
    const auto len = int64_t(src_.size());
    // A last line without a line break still gets its semicolon. That clears semi_, and with at_
    // staying at the end, later calls all give `end`.
    if (at_ >= len) return semi_ ? semicolonAt(len) : GoToken{GoKind::end, len, len, {}};
    const int64_t start = at_;
    const char c = src_[std::size_t(at_)];
    utf8::Decoded d;
    if (isLetterAt(src_.substr(std::size_t(at_)), d)) {
        scanIdentifier();
        GoToken t = make(GoKind::ident, start);
        // Checked on the whole word, so "types" stays an identifier.
        if (isGoKeyword(t.text)) t.kind = GoKind::keyword;
        semi_ = t.kind == GoKind::ident || endsLineWithSemicolon(t.text);
        return t;
    }
    // Must come before the operators, or ".25" would split into "." and "25".
    if (isDecimal(c) || (c == '.' && at_ + 1 < len && isDecimal(src_[std::size_t(at_ + 1)]))) {
        const GoKind kind = scanNumber();
        semi_ = true;
        return make(kind, start);
    }
    if (c == '"' || c == '\'' || c == '`') {
        if (c == '`')
            scanRaw();
        else
            scanQuoted(c);
        semi_ = true;
        return make(c == '\'' ? GoKind::runeLit : GoKind::stringLit, start);
    }
    if (const int64_t n = scanOperator(); n > 0) {
        at_ += n;
        GoToken t = make(GoKind::op, start);
        if (t.text == ";") t.kind = GoKind::semicolon;
        // A written ";" clears semi_ too, so no second one is inserted at the line break after it.
        semi_ = t.text == ")" || t.text == "]" || t.text == "}" || t.text == "++" || t.text == "--";
        return t;
    }
    // A byte that starts no token leaves the line's semicolon rule as it was.
    at_ += std::max(d.size, 1);
    return make(GoKind::illegal, start);
}

}  // namespace tolva::app::symbols
