/*
 * Splits one line of source text into typed tokens as a language's settings direct, and returns a
 * 64-bit state from which the next line goes on. The Lexer constructor checks the settings and
 * turns them into byte-indexed tables; Tokenize then runs a fresh Scan, whose loop moves among
 * code, block comments and strings until the line is used up. The state packs the current mode,
 * the comment depth and a stack of strings interrupted by interpolation, so lines must be scanned
 * in order, each with the state its predecessor returned.
 */
#include "editor/syntax/lexer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "editor/syntax/lex_chars.h"
#include "platform/unicode/casing.h"
#include "platform/unicode/properties.h"

namespace tolva::editor {

void WordMap::set(std::string_view word, TokenKind kind) {
    auto it = map_.find(word);
    if (it != map_.end()) {
        it->second = kind;
        return;
    }
    map_.emplace(std::string(word), kind);
    maxLength_ = std::max(maxLength_, word.size());
}

const TokenKind* WordMap::find(std::string_view word) const {
    if (word.size() > maxLength_) return nullptr;
    auto it = map_.find(word);
    return it == map_.end() ? nullptr : &it->second;
}

size_t WordMap::count(TokenKind kind) const {
    return static_cast<size_t>(
        std::count_if(map_.begin(), map_.end(), [&](const auto& e) { return e.second == kind; }));
}

WordMap words(std::initializer_list<WordItem> items) {
    return words(std::vector<WordItem>(items));
}

// A kind applies to the texts after it until the next kind; texts before the first kind get Text.
// In {Keyword, "if else", Type, "int"}, else is a Keyword. A word listed twice keeps its later
// kind.
WordMap words(const std::vector<WordItem>& items) {
    WordMap m;
    TokenKind kind = TokenKind::Text;
    for (const WordItem& item : items) {
        if (const auto* k = std::get_if<TokenKind>(&item)) {
            kind = *k;
            continue;
        }
        std::string_view text = std::get<std::string_view>(item);
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
                ++i;
            size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\n')
                ++j;
            if (j > i) m.set(text.substr(i, j - i), kind);
            i = j;
        }
    }
    return m;
}

namespace {

// A mode is one byte: 0 is code, 1 to 31 a block comment by index, 32 to 255 a string form by
// index. Hence at most 31 comment pairs and 224 string forms; moving one constant means moving the
// others.
constexpr uint64_t kModeComment = 1;
constexpr uint64_t kModeString = 32;
constexpr size_t kMaxBlockComments = 31;
constexpr size_t kMaxStrings = 224;
// A stack level is one byte, with form + 1 in the high five bits and a brace count in the low
// three. That leaves forms 0 to 30, and the count stops at 7 because one more would carry into the
// form.
constexpr size_t kMaxInterpForms = 31;
constexpr uint32_t kMaxBraces = 7;

bool startsAt(std::string_view line, size_t p, std::string_view s) {
    return line.size() - p >= s.size() && line.compare(p, s.size(), s) == 0;
}

// The scanner of one call: the line, the output and the state being carried.
class Scan {
public:
    Scan(const LexerSettings& s, const Lexer::Tables& t, std::string_view line,
         std::vector<Token>& toks)
        : s_(s), t_(t), line_(line), n_(line.size()), toks_(toks) {}

    // The mode is read again after each step, so one line may pass through code, strings and
    // comments several times.
    uint64_t run(uint64_t state) {
        unpack(state);
        size_t p = 0;
        while (p < n_) {
            if (mode_ == 0) {
                p = code(p);
            } else if (mode_ < kModeString) {
                p = inComment(p);
            } else {
                p = inString(p);
            }
        }
        // An unclosed single-line string ends with its line, and the interpolations around it are
        // dropped too, so the next line starts as plain code.
        if (mode_ >= kModeString && !s_.strings[mode_ - kModeString].multiline) {
            mode_ = 0;
            stack_ = 0;
        }
        // A comment nested deeper than a byte holds keeps its deepest countable level.
        uint64_t depth = std::min<uint64_t>(depth_, 0xFF);
        // Bits 0-7 hold the mode, 8-15 the depth and 16-39 the stack. String form 0 with nothing
        // around it packs to 32; code inside its interpolation packs to 8 << 16.
        return mode_ | depth << 8 | static_cast<uint64_t>(stack_) << 16;
    }

private:
    // Takes the state apart; a state whose indexes do not fit these settings is
    // read as state 0.
    void unpack(uint64_t state) {
        uint64_t mode = state & 0xFF;
        uint64_t depth = (state >> 8) & 0xFF;
        uint32_t stack = static_cast<uint32_t>((state >> 16) & 0xFFFFFF);
        if (valid(mode, stack)) {
            mode_ = mode;
            depth_ = depth;
            stack_ = stack;
        }
    }

    bool valid(uint64_t mode, uint32_t stack) const {
        if (mode >= kModeString) {
            if (mode - kModeString >= s_.strings.size()) return false;
        } else if (mode >= kModeComment) {
            if (mode - kModeComment >= s_.blockComments.size()) return false;
        }
        for (uint32_t rest = stack; rest != 0; rest >>= 8) {
            uint32_t level = rest & 0xFF;
            if (level == 0) return false;  // a hole below an outer level
            // A level below 8 names no form: the subtraction wraps to UINT32_MAX, which the next
            // test rejects.
            uint32_t form = (level >> 3) - 1;
            if (form == UINT32_MAX || form >= s_.strings.size() || form >= kMaxInterpForms ||
                s_.strings[form].interpOpen.empty()) {
                return false;
            }
        }
        return true;
    }

    // Just the token's end is passed on, so scanners must emit their text in order and leave no
    // gaps.
    size_t emit(size_t end, TokenKind kind) {
        appendTok(toks_, static_cast<int64_t>(end), kind);
        return end;
    }

    unsigned char at(size_t p) const { return static_cast<unsigned char>(line_[p]); }

    size_t runeEnd(size_t p) const {
        return p + static_cast<size_t>(firstRuneSize(line_.substr(p)));
    }

    bool identStartAt(size_t p) const {
        unsigned char b = at(p);
        if (b < 0x80) return t_.identStartAscii[b];
        return identStart(line_.substr(p), s_.identChars);
    }

    // End of the identifier character at p, or p when there is none.
    size_t identPartEnd(size_t p) const {
        unsigned char b = at(p);
        if (b < 0x80) return t_.identPartAscii[b] ? p + 1 : p;
        return identPart(line_.substr(p), s_.identChars) ? runeEnd(p) : p;
    }

    bool startsComment(size_t p) const {
        if (!t_.commentFirst[at(p)]) return false;
        for (const auto& pair : s_.blockComments) {
            if (startsAt(line_, p, pair[0])) return true;
        }
        for (const auto& c : s_.lineComments) {
            if (startsAt(line_, p, c)) return true;
        }
        return false;
    }

    // Scans one token and returns its end, which is past p. The order of the tests is the
    // precedence: an interpolation's end beats comments, and comments beat strings and operators.
    size_t code(size_t p) {
        unsigned char c = at(p);

        // Blanks leave member_ and regexOK_ as they are, so in `a . b` the b still counts as a
        // member.
        if (c == ' ' || c == '\t' || c == '\f' || c == '\r') {
            size_t q = p + 1;
            while (q < n_ && (at(q) == ' ' || at(q) == '\t' || at(q) == '\f' || at(q) == '\r'))
                ++q;
            return emit(q, TokenKind::Text);
        }

        // The innermost interpolation is the low byte. With a "}" closer, braces opened in the
        // code are counted, so in `${ {a} }` the first "}" just lowers the count and the second
        // returns to the string.
        if (stack_ != 0) {
            uint32_t level = stack_ & 0xFF;
            size_t form = (level >> 3) - 1;
            uint32_t braces = level & 7;
            const LexString& f = s_.strings[form];
            bool braceClose = f.interpClose == "}";
            if (c == '{' && braceClose) {
                if (braces < kMaxBraces) ++stack_;
                return emit(p + 1, TokenKind::Punctuation);
            }
            if (!(braces > 0 && braceClose) && startsAt(line_, p, f.interpClose)) {
                stack_ >>= 8;
                mode_ = kModeString + form;
                return emit(p + f.interpClose.size(), TokenKind::Escape);
            }
            if (c == '}' && braces > 0) {
                --stack_;
                return emit(p + 1, TokenKind::Punctuation);
            }
        }

        // Block openers go first, so one that extends a line opener wins: with `--[[` and `--`
        // both set, `--[[` opens a block.
        if (t_.commentFirst[c]) {
            for (size_t i = 0; i < s_.blockComments.size(); ++i) {
                const std::string& open = s_.blockComments[i][0];
                if (startsAt(line_, p, open)) {
                    mode_ = kModeComment + i;
                    depth_ = 0;
                    return emit(p + open.size(), TokenKind::Comment);
                }
            }
            for (const auto& open : s_.lineComments) {
                if (startsAt(line_, p, open)) return emit(n_, TokenKind::Comment);
            }
        }

        if (t_.stringFirst[c]) {
            // 0 can mean "none" because an opener has at least one byte, so a real offset is 1 or
            // more.
            if (size_t q = stringStart(p, ""); q != 0) return q;
        }

        if (s_.directives && c == '#' && onlyBlanksBefore(p)) {
            size_t q = p + 1;
            while (q < n_ && isSpaceOrTab(at(q)))
                ++q;
            while (q < n_ && isIdentByte(at(q)))
                ++q;
            return emit(q, TokenKind::Meta);
        }

        if (s_.decorator != 0 && c == static_cast<unsigned char>(s_.decorator) && p + 1 < n_ &&
            identStartAt(p + 1)) {
            size_t q = p + 1;
            while (q < n_) {
                if (at(q) == '.') {
                    ++q;
                    continue;
                }
                size_t e = identPartEnd(q);
                if (e == q) break;
                q = e;
            }
            return emit(q, TokenKind::Meta);
        }

        if (s_.variables && c == '$' && p + 1 < n_) {
            size_t e = dollarEnd(line_, p);
            if (e > p + 1) {
                member_ = false;
                regexOK_ = false;
                return emit(e, TokenKind::Variable);
            }
        }

        // The member_ test keeps ranges apart: in `1..5` the first "." sets it, so the second is
        // punctuation too and 5 is its own number.
        if (isAsciiDigit(c) || (c == '.' && !member_ && p + 1 < n_ && isAsciiDigit(at(p + 1)))) {
            return number(p);
        }

        if (identStartAt(p)) return identifier(p);

        // regexOK_ tells `return /x/`, with return a keyword, from the division in `a / b`.
        if (s_.regexps && regexOK_ && c == '/' && p + 1 < n_ && at(p + 1) != '/' &&
            at(p + 1) != '*') {
            if (size_t e = regexp(p); e != 0) {
                regexOK_ = false;
                return emit(e, TokenKind::Regexp);
            }
        }

        switch (c) {
            case '(':
            case '[':
            case '{':
            case ',':
            case ';':
                member_ = false;
                regexOK_ = true;
                return emit(p + 1, TokenKind::Punctuation);
            case ')':
            case ']':
            case '}':
                member_ = false;
                regexOK_ = false;
                return emit(p + 1, TokenKind::Punctuation);
            case '.':
                member_ = true;
                regexOK_ = false;
                return emit(p + 1, TokenKind::Punctuation);
            default:
                break;
        }

        if (t_.op[c]) {
            size_t q = p + 1;
            while (q < n_ && t_.op[at(q)] && !startsComment(q))
                ++q;
            member_ = false;
            regexOK_ = true;
            return emit(q, TokenKind::Operator);
        }

        member_ = false;
        return emit(runeEnd(p), TokenKind::Text);
    }

    bool onlyBlanksBefore(size_t p) {
        if (firstNonBlank_ == kUnknown) {
            firstNonBlank_ = 0;
            while (firstNonBlank_ < n_ && isSpaceOrTab(at(firstNonBlank_)))
                ++firstNonBlank_;
        }
        return p <= firstNonBlank_;
    }

    // A sign joins the number right after an exponent letter. `1e+5` is one number, while `0x1e+5`
    // ends before the "+", since e is a digit in hex and p marks the exponent.
    size_t number(size_t p) {
        bool hex = at(p) == '0' && p + 1 < n_ && (at(p + 1) == 'x' || at(p + 1) == 'X');
        size_t q = p;
        while (q < n_) {
            unsigned char b = at(q);
            if (isIdentByte(b)) {
                ++q;
            } else if (b == '.' && q + 1 < n_ && isAsciiDigit(at(q + 1))) {
                ++q;
            } else if ((b == '+' || b == '-') && q > p &&
                       (hex ? (at(q - 1) == 'p' || at(q - 1) == 'P')
                            : (at(q - 1) == 'e' || at(q - 1) == 'E'))) {
                ++q;
            } else {
                break;
            }
        }
        member_ = false;
        regexOK_ = false;
        return emit(q, TokenKind::Number);
    }

    size_t identifier(size_t p) {
        size_t e = p;
        // identStartAt() accepted p, and a starter must also be a part, or e would stay at p and
        // run() would never move on.
        while (e < n_) {
            size_t next = identPartEnd(e);
            if (next == e) break;
            e = next;
        }
        std::string_view w = line_.substr(p, e - p);

        // The whole word must equal the prefix: with prefix `r`, `r"` opens a string and `bar"`
        // does not. The word is not emitted yet, so prefix and opener form one token.
        if (e < n_ && t_.prefixes && t_.prefixedFirst[at(e)]) {
            if (size_t q = stringStart(e, w); q != 0) return q;
        }

        TokenKind kind;
        const TokenKind* known = nullptr;
        // After a "." the word map is not consulted, so a keyword used as a member name stays a
        // name. With foldCase, entries must be lower case to match.
        if (!member_) {
            if (s_.foldCase) {
                std::string lower = platform::unicode::toLower(w);
                known = s_.words.find(lower);
            } else {
                known = s_.words.find(w);
            }
        }
        if (known != nullptr) {
            kind = *known;
        } else {
            kind = classifyName(w, e);
        }
        member_ = false;
        regexOK_ = kind == TokenKind::Keyword;
        return emit(e, kind);
    }

    // The first match wins. `name:` is a key but `name::` is not; `f(` and `f!(` are calls even
    // after a "." or with a capital.
    TokenKind classifyName(std::string_view w, size_t e) const {
        size_t q = e;
        while (q < n_ && isSpaceOrTab(at(q)))
            ++q;
        bool has = q < n_;
        unsigned char next = has ? at(q) : 0;
        if (s_.keys && has && next == ':' && !(q + 1 < n_ && at(q + 1) == ':')) {
            return TokenKind::Property;
        }
        if (s_.assignKeys && has && assignAhead(line_, q, s_.identChars)) {
            return TokenKind::Property;
        }
        if (s_.calls && has && (next == '(' || (next == '!' && q + 1 < n_ && at(q + 1) == '('))) {
            return TokenKind::Function;
        }
        if (member_) return TokenKind::Property;
        if (s_.capitalTypes && platform::unicode::isUpper(firstRune(w))) return TokenKind::Type;
        return TokenKind::Variable;
    }

    // End of the flags of a regular expression starting at the "/" at p, or 0
    // when its closing slash is not on the line.
    size_t regexp(size_t p) const {
        // A "/" inside [...] does not close the expression: `/[/]+/g` from offset 0 ends at 7,
        // flag included.
        bool inClass = false;
        size_t q = p + 1;
        while (q < n_) {
            unsigned char b = at(q);
            if (b == '\\') {
                q += 2;
                continue;
            }
            if (b == '[') {
                inClass = true;
            } else if (b == ']') {
                inClass = false;
            } else if (b == '/' && !inClass) {
                size_t e = q + 1;
                while (e < n_ && at(e) >= 'a' && at(e) <= 'z')
                    ++e;
                return e;
            }
            ++q;
        }
        return 0;
    }

    // Opens the first form with prefix `prefix` whose opener stands at p;
    // returns the offset after the opener, or 0 when none opens.
    size_t stringStart(size_t p, std::string_view prefix) {
        // Declaration order decides between forms with the same prefix, so `"""` must be listed
        // before `"` to open at all.
        for (size_t i = 0; i < s_.strings.size(); ++i) {
            const LexString& f = s_.strings[i];
            if (f.prefix == prefix && startsAt(line_, p, f.open)) {
                mode_ = kModeString + i;
                member_ = false;
                return emit(p + f.open.size(), f.kind);
            }
        }
        return 0;
    }

    size_t inComment(size_t p) {
        const auto& pair = s_.blockComments[mode_ - kModeComment];
        const std::string& open = pair[0];
        const std::string& close = pair[1];
        size_t q = p;
        while (q < n_) {
            if (s_.nestComments && startsAt(line_, q, open)) {
                ++depth_;
                q += open.size();
            } else if (startsAt(line_, q, close)) {
                q += close.size();
                if (depth_ == 0) {
                    mode_ = 0;
                    break;
                }
                --depth_;
            } else {
                ++q;
            }
        }
        return emit(q, TokenKind::Comment);
    }

    size_t inString(size_t p) {
        size_t form = mode_ - kModeString;
        const LexString& f = s_.strings[form];
        const auto& stops = t_.stringStops[form];
        size_t q = p;
        while (q < n_) {
            unsigned char b = at(q);
            // `stops` holds the first byte of whatever can matter here, so other bytes are passed
            // over cheaply. A form with an empty close must not take this shortcut: startsAt()
            // then matches at any byte, and the string ends at the first one that is not an
            // escape.
            if (!stops[b] && !f.close.empty()) {
                ++q;
                continue;
            }
            // Escapes are tested before the close, so `\"` does not end a string. The escaped
            // character is taken as a whole rune, not a single byte.
            if (f.escape != 0 && b == static_cast<unsigned char>(f.escape)) {
                emit(q, f.kind);
                size_t e = q + 1 < n_ ? runeEnd(q + 1) : q + 1;
                q = emit(e, TokenKind::Escape);
                continue;
            }
            if (startsAt(line_, q, f.close)) {
                mode_ = 0;
                regexOK_ = false;
                return emit(q + f.close.size(), f.kind);
            }
            if (!f.interpOpen.empty() && startsAt(line_, q, f.interpOpen)) {
                emit(q, f.kind);
                size_t e = emit(q + f.interpOpen.size(), TokenKind::Escape);
                // Three levels fit in the 24 bits, so the top byte must be free before the shift.
                // Form 2 inside form 0 gives 8 << 8 | 24 = 2072. A deeper opener is still marked
                // Escape, but its contents stay string text.
                if (stack_ < 0x10000 && form < kMaxInterpForms) {
                    stack_ = stack_ << 8 | static_cast<uint32_t>(form + 1) << 3;
                    mode_ = 0;
                    regexOK_ = true;
                    return e;
                }
                q = e;
                continue;
            }
            // Tested after interpOpen, so with both set `${` can open an interpolation while `$x`
            // becomes a Variable.
            if (f.dollar && b == '$' && q + 1 < n_ &&
                (isIdentByte(at(q + 1)) || at(q + 1) == '{')) {
                emit(q, f.kind);
                q = emit(dollarEnd(line_, q), TokenKind::Variable);
                continue;
            }
            ++q;
        }
        return emit(n_, f.kind);
    }

    const LexerSettings& s_;
    const Lexer::Tables& t_;
    std::string_view line_;
    size_t n_;
    std::vector<Token>& toks_;
    uint64_t mode_ = 0;
    uint64_t depth_ = 0;  // may pass 255 within a line; saturated when packed
    uint32_t stack_ = 0;
    // This flag and the next are not part of the packed state: each line starts outside a member
    // access and with a regular expression allowed.
    bool member_ = false;
    bool regexOK_ = true;
    static constexpr size_t kUnknown = ~size_t{0};
    size_t firstNonBlank_ = kUnknown;  // found on the first "#"
};

// check() must run first, as the first byte of each opener is read here. stringStops gets one
// entry per form, in order, because inString() uses the form's index for both.
Lexer::Tables buildTables(const LexerSettings& s) {
    Lexer::Tables t;
    for (unsigned char c : s.operators)
        t.op[c] = true;
    for (const auto& c : s.lineComments)
        t.commentFirst[static_cast<unsigned char>(c[0])] = true;
    for (const auto& pair : s.blockComments) {
        t.commentFirst[static_cast<unsigned char>(pair[0][0])] = true;
    }
    for (unsigned char c : s.identChars)
        t.identExtra[c] = true;
    // These two tables repeat the ASCII half of identStart() and identPart(); a change there must
    // be made here too.
    for (int b = 0; b < 0x80; ++b) {
        auto c = static_cast<unsigned char>(b);
        bool extra = t.identExtra[c];
        t.identStartAscii[c] = isAsciiLetter(c) || c == '_' || (extra && c != '-' && c != '.');
        t.identPartAscii[c] = isIdentByte(c) || extra;
    }
    for (const LexString& f : s.strings) {
        auto first = static_cast<unsigned char>(f.open[0]);
        if (f.prefix.empty()) {
            t.stringFirst[first] = true;
        } else {
            t.prefixedFirst[first] = true;
            t.prefixes = true;
        }
        std::array<bool, 256> stops{};
        if (f.escape != 0) stops[static_cast<unsigned char>(f.escape)] = true;
        if (!f.close.empty()) stops[static_cast<unsigned char>(f.close[0])] = true;
        if (!f.interpOpen.empty()) stops[static_cast<unsigned char>(f.interpOpen[0])] = true;
        if (f.dollar) stops['$'] = true;
        t.stringStops.push_back(stops);
    }
    return t;
}

// The settings are built-in data; a malformed row is a programming error.
void check(const LexerSettings& s) {
    bool ok = s.blockComments.size() <= kMaxBlockComments && s.strings.size() <= kMaxStrings;
    for (const auto& c : s.lineComments)
        ok = ok && !c.empty();
    for (const auto& pair : s.blockComments)
        ok = ok && !pair[0].empty() && !pair[1].empty();
    for (const auto& f : s.strings) {
        ok = ok && !f.open.empty() && (f.interpOpen.empty() || !f.interpClose.empty());
    }
    if (!ok) std::abort();
}

}  // namespace

Lexer::Lexer(LexerSettings settings) : s_(std::move(settings)) {
    check(s_);
    t_ = buildTables(s_);
}

uint64_t Lexer::Tokenize(std::string_view line, uint64_t state, std::vector<Token>& toks) const {
    return Scan(s_, t_, line, toks).run(state);
}

size_t dollarEnd(std::string_view line, size_t pos) {
    size_t n = line.size();
    if (pos + 1 >= n) return pos + 1;
    char next = line[pos + 1];
    if (next == '{') {
        size_t close = line.find('}', pos + 1);
        return close == std::string_view::npos ? n : close + 1;
    }
    // One special character or digit is the whole name, so `$10` is `$1` followed by 0.
    if (std::string_view("@*#?$!-0123456789").find(next) != std::string_view::npos) return pos + 2;
    size_t q = pos + 1;
    while (q < n && isIdentByte(static_cast<unsigned char>(line[q])))
        ++q;
    return q;
}

// `pos` stands after the name. In `a.b."c" = 1`, from pos 1, the loop walks .b and ."c" to offset
// 7, then the blank is skipped and the "=" at 8 makes the result true.
bool assignAhead(std::string_view line, size_t pos, std::string_view extra) {
    size_t n = line.size();
    size_t q = pos;
    while (q < n && line[q] == '.') {
        ++q;
        if (q >= n) break;
        if (line[q] == '"') {
            ++q;
            while (q < n && line[q] != '"')
                q += line[q] == '\\' ? 2 : 1;
            q = std::min(q + 1, n);
        } else if (startsAt(line, q, "${")) {
            size_t close = line.find('}', q);
            q = close == std::string_view::npos ? n : close + 1;
        } else {
            while (q < n && identPart(line.substr(q), extra)) {
                q += static_cast<size_t>(firstRuneSize(line.substr(q)));
            }
        }
    }
    while (q < n && isSpaceOrTab(static_cast<unsigned char>(line[q])))
        ++q;
    return q < n && line[q] == '=' && (q + 1 == n || line[q + 1] != '=');
}

}  // namespace tolva::editor
