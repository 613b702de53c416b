/*
 * Splits a line of tag-based markup into tokens with a mode machine. Tokenize builds a MarkupScan
 * for the one line; its run unpacks the state, lets step dispatch on the mode until the line is
 * used up, and packs the state again. Script and style contents and brace expressions go to other
 * tokenizers, whose tokens are shifted to offsets in the line and whose state is kept in the upper
 * 48 bits. An expression records where it began, so text, a tag or a quoted value resumes behind
 * its closing brace.
 */
#include "editor/syntax/markup_lexer.h"

#include "base/utf8.h"
#include "editor/syntax/lex_chars.h"
#include "platform/unicode/casing.h"
#include "platform/unicode/properties.h"

namespace tolva::editor {

namespace uni = platform::unicode;

// Compares rune by rune and advances the two offsets separately, since runes equal under folding
// can differ in encoded length: the Kelvin sign takes three bytes, "k" one. The result is a byte
// offset, and the length of the match is not reported.
int64_t indexFold(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return 0;
    auto first = static_cast<unsigned char>(pattern[0]);
    // A first byte that is ASCII and no letter has no other case forms.
    bool literalFirst = first < 0x80 && !isAsciiLetter(first);
    for (size_t i = 0; i < text.size(); ++i) {
        if (literalFirst) {
            // Jumps straight to the next possible start; for "</script" that is the next "<".
            i = text.find(pattern[0], i);
            if (i == std::string_view::npos) return -1;
        }
        size_t a = i;
        size_t b = 0;
        while (a < text.size() && b < pattern.size()) {
            auto x = utf8::decode(text.substr(a));
            auto y = utf8::decode(pattern.substr(b));
            if (x.rune != y.rune && uni::fold(x.rune) != uni::fold(y.rune)) break;
            a += static_cast<size_t>(x.size);
            b += static_cast<size_t>(y.size);
        }
        if (b == pattern.size()) return static_cast<int64_t>(i);
    }
    return -1;
}

namespace {

enum Mode : uint64_t {
    kText = 0,
    kTag = 1,
    kComment = 2,
    kDouble = 3,
    kSingle = 4,
    kCdata = 5,
    kScript = 6,
    kStyle = 7,
    kExpr = 8,
};

enum Element : uint64_t { kOther = 0, kScriptElement = 1, kStyleElement = 2 };

constexpr uint64_t kEmbeddedMask = (uint64_t{1} << 48) - 1;
// The depth field has six bits, so expression() stops counting here instead of spilling into the
// return field.
constexpr uint64_t kMaxDepth = 63;
// Indexed by the two-bit return field, so the order must agree with the numbers given to
// braceOpener: 0 from text, 1 from tag, 2 and 3 from value.
constexpr Mode kReturnModes[] = {kText, kTag, kDouble, kSingle};

bool isBlank(unsigned char b) {
    return b == ' ' || b == '\t' || b == '\r';
}

class MarkupScan {
public:
    MarkupScan(const MarkupLexer& m, std::string_view line, std::vector<Token>& toks)
        : m_(m), line_(line), n_(line.size()), toks_(toks) {}

    // A step may return p unchanged if it changes the mode, as embedded() does when the closing
    // tag comes next. A step that did neither would loop forever.
    uint64_t run(uint64_t state) {
        unpack(state);
        size_t p = 0;
        while (p < n_)
            p = step(p);
        return mode_ | element_ << 4 | (ts_ ? 1u : 0u) << 6 | depth_ << 8 | ret_ << 14 |
               (embedded_ & kEmbeddedMask) << 16;
    }

private:
    // A mode past the table, or an expression without a script tokenizer, is
    // read as state 0.
    void unpack(uint64_t state) {
        uint64_t mode = state & 0xF;
        if (mode > kExpr || (mode == kExpr && m_.script == nullptr)) return;
        mode_ = static_cast<Mode>(mode);
        element_ = (state >> 4) & 3;
        ts_ = (state >> 6) & 1;
        depth_ = (state >> 8) & 0x3F;
        ret_ = (state >> 14) & 3;
        embedded_ = state >> 16;
    }

    unsigned char at(size_t p) const { return static_cast<unsigned char>(line_[p]); }
    bool startsAt(size_t p, std::string_view s) const { return line_.substr(p).starts_with(s); }

    size_t emit(size_t end, TokenKind kind) {
        appendTok(toks_, static_cast<int64_t>(end), kind);
        return end;
    }

    size_t step(size_t p) {
        switch (mode_) {
            case kText:
                return text(p);
            case kTag:
                return tag(p);
            case kComment:
                return until(p, "-->", TokenKind::Comment);
            case kDouble:
            case kSingle:
                return value(p);
            case kCdata:
                return until(p, "]]>", TokenKind::String);
            case kScript:
            case kStyle:
                return embedded(p);
            case kExpr:
                return expression(p);
        }
        return n_;
    }

    // Text up to and including `close`, which ends the mode; or to the line end.
    size_t until(size_t p, std::string_view close, TokenKind kind) {
        size_t f = line_.find(close, p);
        if (f == std::string_view::npos) return emit(n_, kind);
        mode_ = kText;
        return emit(f + close.size(), kind);
    }

    size_t text(size_t p) {
        unsigned char c = at(p);
        if (c == '<') {
            // Comments and CDATA are tested before the general "<!" case below, which would
            // otherwise take them as declarations.
            if (startsAt(p, "<!--")) {
                mode_ = kComment;
                return emit(p + 4, TokenKind::Comment);
            }
            if (startsAt(p, "<![CDATA[")) {
                mode_ = kCdata;
                return emit(p + 9, TokenKind::String);
            }
            if (p + 1 < n_ && (at(p + 1) == '!' || at(p + 1) == '?')) {
                size_t q = p + 2;
                while (q < n_ && at(q) != '>' && at(q) != ' ' && at(q) != '\t')
                    ++q;
                mode_ = kTag;
                return emit(q, TokenKind::Meta);
            }
            bool end = p + 1 < n_ && at(p + 1) == '/';
            if (end || (p + 1 < n_ && identStart(line_.substr(p + 1), ""))) return tagName(p, end);
        }
        if (c == '&') {
            size_t q = p + 1;
            // Gives up after 32 characters, one more than a reference may have. For "&amp;" q
            // stops at 4 on the semicolon and the token is five bytes long; on failure the "&"
            // alone becomes text.
            while (q < n_ && q - p - 1 < 32 && (isIdentByte(at(q)) || at(q) == '#'))
                ++q;
            if (q < n_ && at(q) == ';' && q - p - 1 <= 31) return emit(q + 1, TokenKind::Escape);
            return emit(p + 1, TokenKind::Text);
        }
        if (c == '{' && m_.braces) return braceOpener(p, 0);
        size_t q = p + 1;
        while (q < n_ && at(q) != '&' && at(q) != '<' && !(m_.braces && at(q) == '{'))
            ++q;
        return emit(q, TokenKind::Text);
    }

    size_t tagName(size_t p, bool end) {
        size_t q = emit(p + (end ? 2 : 1), TokenKind::Punctuation);
        size_t start = q;
        while (q < n_) {
            unsigned char b = at(q);
            if (b < 0x80) {
                if (!isIdentByte(b) && b != '-' && b != '.' && b != ':') break;
                ++q;
                continue;
            }
            auto d = utf8::decode(line_.substr(q));
            if (!uni::isLetter(d.rune) && !uni::isDecimalDigit(d.rune)) break;
            q += static_cast<size_t>(d.size);
        }
        emit(q, TokenKind::Tag);
        if (m_.html) {
            std::string name = uni::toLower(line_.substr(start, q - start));
            // An end tag is recorded as kOther, or the ">" of "</script>" would enter script mode
            // again.
            element_ = end                ? kOther
                       : name == "script" ? kScriptElement
                       : name == "style"  ? kStyleElement
                                          : kOther;
        }
        ts_ = false;
        mode_ = kTag;
        return q;
    }

    size_t tag(size_t p) {
        unsigned char c = at(p);
        if (c == '>') {
            // The element noted by tagName decides how the contents are read. It is kept through
            // attributes, quoted values and line ends until the tag closes.
            mode_ = element_ == kScriptElement  ? kScript
                    : element_ == kStyleElement ? kStyle
                                                : kText;
            element_ = kOther;
            return emit(p + 1, TokenKind::Punctuation);
        }
        if (startsAt(p, "/>")) {
            mode_ = kText;
            element_ = kOther;
            return emit(p + 2, TokenKind::Punctuation);
        }
        if (c == '"' || c == '\'') {
            mode_ = c == '"' ? kDouble : kSingle;
            return emit(p + 1, TokenKind::String);
        }
        if (c == '=') return emit(p + 1, TokenKind::Operator);
        if (isBlank(c)) return emit(p + 1, TokenKind::Text);
        if (c == '{' && m_.braces) return braceOpener(p, 1);
        size_t q = p + 1;
        while (q < n_ && !isBlank(at(q)) &&
               std::string_view("=>/\"'{").find(line_[q]) == std::string_view::npos) {
            ++q;
        }
        // The value is looked up ahead because it is scanned later in another mode, where the
        // attribute's name is no longer known. The result stays in ts_ for embedded() to choose
        // the tokenizer.
        if (element_ == kScriptElement && m_.ts != nullptr && q - p == 4 &&
            uni::toLower(line_.substr(p, 4)) == "lang") {
            ts_ = typeScriptValue(q);
        }
        return emit(q, TokenKind::Attribute);
    }

    // Whether the value after a lang attribute ending at q, on this line, is a
    // quoted "ts" or "typescript".
    bool typeScriptValue(size_t q) const {
        while (q < n_ && (isBlank(at(q)) || at(q) == '='))
            ++q;
        if (q >= n_ || (at(q) != '"' && at(q) != '\'')) return false;
        size_t close = line_.find(line_[q], q + 1);
        if (close == std::string_view::npos) return false;
        std::string_view v = line_.substr(q + 1, close - q - 1);
        return v == "ts" || v == "typescript";
    }

    size_t value(size_t p) {
        char quote = mode_ == kDouble ? '"' : '\'';
        size_t q = p;
        while (q < n_ && line_[q] != quote && !(m_.braces && line_[q] == '{'))
            ++q;
        // With no closing quote the mode is left as it is, so the value continues on the next
        // line.
        if (q >= n_) return emit(n_, TokenKind::String);
        if (line_[q] == '{') {
            emit(q, TokenKind::String);
            return braceOpener(q, mode_ == kDouble ? 2 : 3);
        }
        mode_ = kTag;
        return emit(q + 1, TokenKind::String);
    }

    size_t braceOpener(size_t p, uint64_t ret) {
        size_t q = emit(p + 1, TokenKind::Punctuation);
        mode_ = kExpr;
        depth_ = 0;
        ret_ = ret;
        // A new expression starts the script tokenizer from state 0, whatever was embedded before.
        embedded_ = 0;
        // A marker and the identifier behind it form one keyword. In "{#if x}" q is 1 and e stops
        // at 4, where the expression proper begins.
        if (q + 1 < n_ && std::string_view("#:/@").find(line_[q]) != std::string_view::npos &&
            identStart(line_.substr(q + 1), "")) {
            size_t e = q + 1;
            while (e < n_ && isIdentByte(at(e)))
                ++e;
            q = emit(e, TokenKind::Keyword);
        }
        return q;
    }

    size_t embedded(size_t p) {
        const Tokenizer* t = mode_ == kStyle ? m_.style : (ts_ && m_.ts ? m_.ts : m_.script);
        // The closing tag is located first and the inner tokenizer gets just the part ahead of it,
        // so a string or comment left open in the script cannot swallow the tag.
        int64_t found = indexFold(line_.substr(p), mode_ == kStyle ? "</style" : "</script");
        size_t end = found < 0 ? n_ : p + static_cast<size_t>(found);
        if (t != nullptr && end > p) {
            std::vector<Token> inner;
            embedded_ = t->Tokenize(line_.substr(p, end - p), embedded_ & kEmbeddedMask, inner);
            for (const Token& tok : inner) {
                appendTok(toks_, tok.End + static_cast<int64_t>(p), tok.Kind);
            }
        }
        emit(end, TokenKind::Text);
        // The closing tag itself is left for text(), which reads it from `end` as an end tag.
        // Clearing the state keeps it from reaching the next script or style element.
        if (found >= 0) {
            mode_ = kText;
            embedded_ = 0;
            ts_ = false;
        }
        return end;
    }

    // Where the expression ends is not known beforehand, so the whole rest of the line is
    // tokenized as script and the tokens are then searched for the closing brace. `script` must
    // not be null here.
    size_t expression(size_t p) {
        std::vector<Token> inner;
        uint64_t end = m_.script->Tokenize(line_.substr(p), embedded_ & kEmbeddedMask, inner);
        int64_t start = 0;
        for (const Token& tok : inner) {
            // Braces count just in punctuation tokens, so one coloured as part of a string changes
            // nothing. With "{a: 1}}" left to read, the depth goes to 1, back to 0, and the last
            // brace ends the expression.
            if (tok.Kind == TokenKind::Punctuation) {
                for (int64_t i = start; i < tok.End; ++i) {
                    char b = line_[p + static_cast<size_t>(i)];
                    if (b == '{') {
                        if (depth_ < kMaxDepth) ++depth_;
                    } else if (b == '}') {
                        if (depth_ > 0) {
                            --depth_;
                            continue;
                        }
                        size_t brace = p + static_cast<size_t>(i);
                        // Emits the part of the token ahead of the brace. Later inner tokens and
                        // the inner end state cover text beyond the expression, so they are
                        // dropped and the outer mode scans that text again.
                        emit(brace, tok.Kind);
                        mode_ = kReturnModes[ret_];
                        depth_ = 0;
                        ret_ = 0;
                        embedded_ = 0;
                        return emit(brace + 1, TokenKind::Punctuation);
                    }
                }
            }
            appendTok(toks_, tok.End + static_cast<int64_t>(p), tok.Kind);
            start = tok.End;
        }
        // No closing brace on this line: mode, depth and return place are kept, and the expression
        // goes on with the next line.
        embedded_ = end;
        return n_;
    }

    // The scan refers to the lexer, the line and the token list without owning them, so it must
    // not outlive the call that built it.
    const MarkupLexer& m_;
    std::string_view line_;
    size_t n_;
    std::vector<Token>& toks_;
    Mode mode_ = kText;
    uint64_t element_ = kOther;
    bool ts_ = false;
    uint64_t depth_ = 0;
    uint64_t ret_ = 0;
    uint64_t embedded_ = 0;
};

}  // namespace

uint64_t MarkupLexer::Tokenize(std::string_view line, uint64_t state,
                               std::vector<Token>& toks) const {
    return MarkupScan(*this, line, toks).run(state);
}

}  // namespace tolva::editor
