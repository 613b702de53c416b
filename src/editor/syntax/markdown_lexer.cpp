/*
 * Splits one Markdown line into coloured tokens and packs what the next line needs into a 64-bit
 * state. Tokenize tries the block forms in a fixed order: an open comment, an open fence, a fence
 * opening, headings and rules, and last an ordinary line of markers and inline text. Lines in a
 * fence go to the tokenizer of the language whose position the state holds, and that tokenizer's
 * own state rides in the low 40 bits. Tokens are end offsets into the line, so they are appended
 * from left to right.
 */
#include "editor/syntax/markdown_lexer.h"

#include <algorithm>
#include <string>

#include "editor/syntax/languages.h"
#include "editor/syntax/lex_chars.h"

namespace tolva::editor {

namespace {

constexpr uint64_t kInnerMask = (uint64_t{1} << 40) - 1;
constexpr uint64_t kFence = uint64_t{1} << 40;
constexpr uint64_t kTilde = uint64_t{1} << 41;
constexpr int kLengthShift = 42;
constexpr int kLanguageShift = 46;
constexpr uint64_t kCommentState = uint64_t{1} << 54;
// The length field has four bits. fenceOpening clamps longer runs to this value and inFence
// accepts a closing run of at least the stored length, so a fence of 20 is closed by 15.
constexpr size_t kMaxFence = 15;

size_t emit(std::vector<Token>& toks, size_t end, TokenKind kind) {
    appendTok(toks, static_cast<int64_t>(end), kind);
    return end;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

size_t runOf(std::string_view s, size_t from, char c) {
    size_t q = from;
    while (q < s.size() && s[q] == c)
        ++q;
    return q - from;
}

bool onlyOf(std::string_view s, char a, char b) {
    return s.find_first_not_of(std::string{a, b}) == std::string_view::npos;
}

// The next run of exactly `d` backticks at or after `from`, or npos.
size_t backtickRun(std::string_view line, size_t from, size_t d) {
    size_t q = from;
    while ((q = line.find('`', q)) != std::string_view::npos) {
        size_t len = runOf(line, q, '`');
        if (len == d) return q;
        // Skipping the whole run keeps part of a longer one from matching: a search for two
        // backticks passes over a run of three.
        q += len;
    }
    return std::string_view::npos;
}

// Fence content, or the closing fence.
uint64_t inFence(std::string_view line, uint64_t state, size_t indent, std::string_view t,
                 std::vector<Token>& toks) {
    char c = (state & kTilde) != 0 ? '~' : '`';
    size_t length = (state >> kLengthShift) & 0xF;
    size_t run = runOf(t, 0, c);
    // Tested before the inner tokenizer sees the line, so a string or comment still open in the
    // inner language cannot hold the fence open. Without `run > 0`, a stored length of 0 would let
    // a blank line close the fence.
    if (indent <= 3 && run > 0 && run >= length && trim(t.substr(run)).empty()) {
        emit(toks, line.size(), TokenKind::Punctuation);
        return 0;
    }
    size_t position = (state >> kLanguageShift) & 0xFF;
    const auto& languages = Languages();
    const Tokenizer* inner = nullptr;
    if (position > 0 && position <= languages.size()) inner = languages[position - 1]->Tokenizer;
    if (inner == nullptr) {
        emit(toks, line.size(), TokenKind::Code);
        return state;
    }
    uint64_t end = inner->Tokenize(line, state & kInnerMask, toks);
    emit(toks, line.size(), TokenKind::Text);
    // A state wider than 40 bits would spill into the fence fields, so 0 replaces it and the inner
    // language starts afresh on the next line.
    if (end > kInnerMask) end = 0;
    return end | (state & ~kInnerMask);
}

uint64_t fenceOpening(std::string_view line, size_t indent, std::string_view t, char c,
                      std::vector<Token>& toks) {
    size_t run = runOf(t, 0, c);
    std::string_view info = trim(t.substr(run));
    emit(toks, indent + run, TokenKind::Punctuation);
    emit(toks, line.size(), TokenKind::Type);
    std::string_view name = info.substr(0, info.find_first_of(" \t{"));
    uint64_t state = kFence | (c == '~' ? kTilde : 0) |
                     static_cast<uint64_t>(std::min(run, kMaxFence)) << kLengthShift;
    if (const Language* lang = LanguageNamed(name)) {
        const auto& languages = Languages();
        // The bound keeps i + 1 within its eight-bit field: the last index tried is 254, stored as
        // 255. A language further on gets no position, so its lines show as code.
        for (size_t i = 0; i < languages.size() && i < 0xFF; ++i) {
            if (languages[i] == lang) {
                state |= static_cast<uint64_t>(i + 1) << kLanguageShift;
                break;
            }
        }
    }
    return state;
}

// List and quote markers, a task box, then inline text.
uint64_t ordinary(std::string_view line, uint64_t state, size_t indent, std::vector<Token>& toks) {
    size_t n = line.size();
    size_t p = emit(toks, indent, TokenKind::Text);
    while (p < n && line[p] == '>') {
        p = emit(toks, p + 1, TokenKind::Punctuation);
        while (p < n && line[p] == ' ')
            ++p;
        emit(toks, p, TokenKind::Text);
    }
    if (p + 1 < n && (line[p] == '*' || line[p] == '+' || line[p] == '-') && line[p + 1] == ' ') {
        p = emit(toks, p + 1, TokenKind::Punctuation);
    } else {
        // An ordered marker is one to nine digits, "." or ")", and a space. For "12. item" both
        // digits and d are 2 and the token ends at 3; ten digits stay text.
        size_t digits = 0;
        while (p + digits < n && isAsciiDigit(static_cast<unsigned char>(line[p + digits]))) {
            ++digits;
        }
        size_t d = p + digits;
        if (digits >= 1 && digits <= 9 && d + 1 < n && (line[d] == '.' || line[d] == ')') &&
            line[d + 1] == ' ') {
            p = emit(toks, d + 1, TokenKind::Punctuation);
        }
    }
    // `box` looks past the spaces while p stays behind, so when there is no task box mdInline
    // still starts at those spaces and gives them a token.
    size_t box = p;
    while (box < n && line[box] == ' ')
        ++box;
    std::string_view rest = line.substr(box);
    if (rest.starts_with("[ ] ") || rest.starts_with("[x] ") || rest.starts_with("[X] ")) {
        emit(toks, box, TokenKind::Text);
        p = emit(toks, box + 3, TokenKind::Keyword);
    }
    if (mdInline(line, p, toks)) state |= kCommentState;
    return state;
}

}  // namespace

uint64_t MarkdownLexer::Tokenize(std::string_view line, uint64_t state,
                                 std::vector<Token>& toks) const {
    size_t n = line.size();
    size_t indent = 0;
    while (indent < n && line[indent] == ' ')
        ++indent;
    std::string_view t = line.substr(indent);
    bool indented = indent > 3;

    // Comes first because fence and heading markers mean nothing inside a comment. What follows
    // "-->" is read as inline text and may open another comment, in which case the bit stays set.
    if ((state & kCommentState) != 0) {
        size_t close = line.find("-->");
        if (close == std::string_view::npos) {
            emit(toks, n, TokenKind::Comment);
            return state;
        }
        emit(toks, close + 3, TokenKind::Comment);
        bool open = mdInline(line, close + 3, toks);
        return open ? state : state & ~kCommentState;
    }
    if ((state & kFence) != 0) return inFence(line, state, indent, t, toks);
    if (!indented && (t.starts_with("```") || t.starts_with("~~~"))) {
        char c = t[0];
        if (c == '`' && trim(t.substr(runOf(t, 0, c))).find('`') != std::string_view::npos) {
            return mdInline(line, 0, toks) ? state | kCommentState : state;
        }
        return fenceOpening(line, indent, t, c, toks);
    }
    if (!indented) {
        size_t hashes = runOf(t, 0, '#');
        if (hashes >= 1 && hashes <= 6 &&
            (hashes == t.size() || t[hashes] == ' ' || t[hashes] == '\t')) {
            emit(toks, n, TokenKind::Heading);
            return state;
        }
        // The state holds nothing about the line above, so an underline is known by its own shape
        // alone. The test must precede ordinary(), which would take the first dash of "- -" as a
        // list marker.
        bool equals = !t.empty() && t.find_first_not_of('=') == std::string_view::npos;
        bool dashes =
            t.size() > 1 && onlyOf(t, '-', ' ') && std::count(t.begin(), t.end(), '-') >= 2;
        if (equals || dashes) {
            emit(toks, n, TokenKind::Heading);
            return state;
        }
        if (t.size() >= 3 && (onlyOf(t, '*', ' ') || onlyOf(t, '_', ' '))) {
            emit(toks, n, TokenKind::Punctuation);
            return state;
        }
    }
    return ordinary(line, state, indent, toks);
}

// Each pass handles the construct at p and moves p forward by at least one byte, which is what
// ends the loop. An opener with no match on the line becomes text, and scanning resumes right
// behind it.
bool mdInline(std::string_view line, size_t from, std::vector<Token>& toks) {
    constexpr std::string_view kEscapable = "\\`*_{}[]()#+-.!|<>~";
    // Plain text runs up to the next of these characters, so a new construct needs its first
    // character added here. The "h" is there for bare http links.
    constexpr std::string_view kStops = "\\`<[!*_~h|";
    size_t n = line.size();
    size_t p = from;
    while (p < n) {
        char c = line[p];
        if (c == '\\' && p + 1 < n && kEscapable.find(line[p + 1]) != std::string_view::npos) {
            p = emit(toks, p + 2, TokenKind::Escape);
            continue;
        }
        if (c == '`') {
            size_t d = runOf(line, p, '`');
            size_t close = backtickRun(line, p + d, d);
            p = close == std::string_view::npos ? emit(toks, p + d, TokenKind::Text)
                                                : emit(toks, close + d, TokenKind::Code);
            continue;
        }
        if (line.substr(p).starts_with("<!--")) {
            size_t close = line.find("-->", p + 4);
            if (close == std::string_view::npos) {
                emit(toks, n, TokenKind::Comment);
                return true;
            }
            p = emit(toks, close + 3, TokenKind::Comment);
            continue;
        }
        if (c == '<' && p + 1 < n && (line[p + 1] == '/' || identStart(line.substr(p + 1), ""))) {
            size_t close = line.find('>', p + 1);
            if (close == std::string_view::npos) {
                p = emit(toks, p + 1, TokenKind::Text);
                continue;
            }
            std::string_view inside = line.substr(p + 1, close - p - 1);
            bool link = inside.find("://") != std::string_view::npos ||
                        inside.find('@') != std::string_view::npos;
            p = emit(toks, close + 1, link ? TokenKind::Link : TokenKind::Tag);
            continue;
        }
        if (c == '[' || (c == '!' && p + 1 < n && line[p + 1] == '[')) {
            size_t open = c == '!' ? p + 1 : p;
            size_t close = line.find(']', open + 1);
            if (close == std::string_view::npos) {
                p = emit(toks, open + 1, TokenKind::Text);
                continue;
            }
            p = emit(toks, close + 1, TokenKind::Link);
            if (p < n && (line[p] == '(' || line[p] == '[')) {
                size_t end = line.find(line[p] == '(' ? ')' : ']', p + 1);
                if (end != std::string_view::npos) p = emit(toks, end + 1, TokenKind::String);
            }
            continue;
        }
        if (c == '*' || c == '_' || c == '~') {
            size_t i = runOf(line, p, c);
            size_t b = p + i;
            // An underscore after an identifier byte cannot open emphasis, which keeps
            // snake_case_word whole. The `b == n` test must come before line[b] is read.
            bool plain =
                (c == '~' && i < 2) || b == n || line[b] == ' ' ||
                (c == '_' && p > 0 && isIdentByte(static_cast<unsigned char>(line[p - 1])));
            // Searching from b + 1 demands at least one character of content. Just the first match
            // is tried: in "*a *" it lies at 3 behind a space, so the opener becomes text.
            size_t close = plain ? std::string_view::npos : line.find(line.substr(p, i), b + 1);
            if (close == std::string_view::npos || line[close - 1] == ' ') {
                p = emit(toks, b, TokenKind::Text);
                continue;
            }
            TokenKind kind = c == '~' ? TokenKind::Deleted
                             : i == 1 ? TokenKind::Emphasis
                                      : TokenKind::Strong;
            p = emit(toks, close + i, kind);
            continue;
        }
        if (line.substr(p).starts_with("http://") || line.substr(p).starts_with("https://")) {
            size_t end = line.find_first_of(" )>", p);
            p = emit(toks, end == std::string_view::npos ? n : end, TokenKind::Link);
            continue;
        }
        if (c == '|') {
            p = emit(toks, p + 1, TokenKind::Punctuation);
            continue;
        }
        // Starting at p + 1 guarantees progress when p holds a stop that began nothing, such as
        // the "h" of an ordinary word.
        size_t next = line.find_first_of(kStops, p + 1);
        p = emit(toks, next == std::string_view::npos ? n : next, TokenKind::Text);
    }
    return false;
}

}  // namespace tolva::editor
