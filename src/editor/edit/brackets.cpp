/*
 * Finds the partner of a bracket, the nearest unbalanced opener and the pair around a caret or
 * selection by walking the view's text line by line from an offset. The walks test raw bytes first
 * and use a line's tokens to rule out brackets inside strings, comments and the like. Those tokens
 * come from the view's cache or from the highlighter the view holds, so takeHighlighter has to run
 * before lineTokens. enclosingBrackets keeps its last answer in the editor; on a miss,
 * bracketsAround picks between the highlighter's own matcher and the scans.
 */
#include "editor/edit/brackets.h"

#include <algorithm>
#include <vector>

#include "editor/editor.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {

namespace {

// Bytes without which a line that starts in state 0 holds no string, comment
// or other token that could hide a bracket.
constexpr std::string_view kTokenBytes = "\"'`/#*-<%;";

// The first token whose end lies past the column; Text when none does.
TokenKind kindCovering(std::span<const Token> toks, int64_t col) {
    // The binary search needs the tokens in order of End, which is exclusive: with tokens ending
    // at 3 and 7, column 3 belongs to the second.
    auto it = std::upper_bound(toks.begin(), toks.end(), col,
                               [](int64_t c, const Token& t) { return c < t.End; });
    return it == toks.end() ? TokenKind::Text : it->Kind;
}

}  // namespace

bool notCode(TokenKind kind) {
    switch (kind) {
        case TokenKind::String:
        case TokenKind::Escape:
        case TokenKind::Regexp:
        case TokenKind::Comment:
        case TokenKind::Code:
            return true;
        default:
            return false;
    }
}

Highlighter* takeHighlighter(Editor& e) {
    return followHighlighter(e.view);
}

std::span<const Token> lineTokens(Editor& e, int64_t line, std::string_view text) {
    // A laid-out line already has its tokens, final or not.
    if (const std::vector<Token>* toks = cachedTokens(e.view, line, text)) return *toks;
    Highlighter* hl = e.view.highlighter.get();
    // An empty span makes kindCovering answer Text for each column, so the brackets of such a line
    // all count as code.
    if (!hl || static_cast<int64_t>(text.size()) > TokenHighlighter::kMaxLineBytes) return {};
    if (auto* th = dynamic_cast<TokenHighlighter*>(hl)) {
        const auto& states = th->states();
        // A line without a recorded state is treated as starting in state 0. A line known to start
        // in another state, such as inside a block comment, is tokenized even when it has none of
        // the token bytes, because its brackets may be comment text.
        const bool plainStart = line < 0 || line >= static_cast<int64_t>(states.size()) ||
                                states[static_cast<size_t>(line)] == 0;
        if (plainStart && text.find_first_of(kTokenBytes) == std::string_view::npos) return {};
    }
    e.view.tokScratch.clear();
    hl->Tokens(line, text, e.view.tokScratch);
    return e.view.tokScratch;
}

TokenKind tokenAt(Editor& e, int64_t offset) {
    takeHighlighter(e);
    const rope::Text& text = e.view.text;
    offset = std::clamp<int64_t>(offset, 0, text.Len());
    const int64_t line = text.LineOf(offset);
    const int64_t start = text.LineStart(line);
    int64_t col = 0;
    // Steps back over the whole character before the offset, so the column is that character's
    // first byte. With a line start of 0 and a two-byte character ending at offset 5, the column
    // is 3.
    if (offset > start) col = offset - start - std::max<int64_t>(1, text.RuneBefore(offset).size);
    const std::string body = text.Line(line);
    return kindCovering(lineTokens(e, line, body), std::max<int64_t>(col, 0));
}

BracketSet bracketPairs(const Editor& e) {
    const Language* lang = e.view.buf ? e.view.buf->Language() : nullptr;
    if (!lang) return {"([{", ")]}"};
    BracketSet out;
    for (const BracketPair& p : lang->Brackets) {
        // The scans compare single bytes, so longer brackets cannot take part. Both sides are
        // appended together or not at all, which keeps opener i and closer i partners.
        if (p.Open.size() != 1 || p.Close.size() != 1 || p.Open == "<") continue;
        out.openers += p.Open;
        out.closers += p.Close;
    }
    return out;
}

std::optional<BracketMatch> matchBracket(Editor& e, int64_t offset) {
    const rope::Text& text = e.view.text;
    if (offset < 0 || offset >= text.Len()) return std::nullopt;
    const char b = static_cast<char>(text.ByteAt(offset));
    const BracketSet pairs = bracketPairs(e);
    // Openers are looked up first, so a byte found in both sets is scanned forward. The scan
    // starts one byte past the bracket, or it would count the bracket itself as nested.
    if (size_t i = pairs.openers.find(b); i != std::string::npos) {
        auto close = scanBracket(e, offset + 1, +1, b, pairs.closers[i]);
        if (!close) return std::nullopt;
        return BracketMatch{offset, *close};
    }
    if (size_t i = pairs.closers.find(b); i != std::string::npos) {
        auto open = scanBracket(e, offset - 1, -1, b, pairs.openers[i]);
        if (!open) return std::nullopt;
        return BracketMatch{*open, offset};
    }
    return std::nullopt;
}

std::optional<int64_t> scanBracket(Editor& e, int64_t from, int direction, char same, char other) {
    const rope::Text& text = e.view.text;
    // Also ends the scan for an opener on the last byte or a closer on the first, where the
    // neighbouring offset is outside the text.
    if (from < 0 || from >= text.Len()) return std::nullopt;
    takeHighlighter(e);
    const int64_t first = text.LineOf(from);
    // Counts the `same` brackets still waiting for a partner. In "(a(b)c)" scanned from 1, the "("
    // at 2 raises it to 1, the ")" at 4 brings it back to 0 and the ")" at 6 is the answer.
    // Brackets of other pairs are ignored, so they neither nest nor block.
    int depth = 0;
    std::optional<int64_t> found;
    auto visit = [&](int64_t line, int64_t lineStart, std::string_view body) {
        const int64_t len = static_cast<int64_t>(body.size());
        if (len == 0) return true;
        std::span<const Token> toks;
        bool fetched = false;
        int64_t col;
        if (direction > 0) {
            col = line == first ? from - lineStart : 0;
        } else {
            // The start may be the line break, which is not part of the body. For "(\n)" scanned
            // back from 1 the column becomes 0, the "(".
            col = line == first ? std::min(from - lineStart, len - 1) : len - 1;
        }
        for (; col >= 0 && col < len; col += direction) {
            const char b = body[static_cast<size_t>(col)];
            if (b != same && b != other) continue;
            // Tokens are fetched at most once per line and only when a candidate byte turns up, so
            // lines without one are never tokenized here.
            if (!fetched) {
                toks = lineTokens(e, line, body);
                fetched = true;
            }
            if (notCode(kindCovering(toks, col))) continue;
            if (b == same) {
                depth++;
            } else if (depth == 0) {
                found = lineStart + col;
                return false;
            } else {
                depth--;
            }
        }
        return true;
    };
    if (direction > 0) {
        const int64_t stop =
            std::min(text.LineOf(from + kBracketScanBytes) + 1, first + kBracketScanLines);
        text.EachLine(first, stop, visit);
    } else {
        const int64_t last =
            std::max(first - kBracketScanLines, text.LineOf(from - kBracketScanBytes));
        text.EachLineBack(first, last, visit);
    }
    return found;
}

std::optional<OpenerAt> unmatchedOpener(Editor& e, int64_t offset, std::string_view openers,
                                        std::string_view closers) {
    if (offset < 0) return std::nullopt;
    takeHighlighter(e);
    const rope::Text& text = e.view.text;
    offset = std::min(offset, text.Len());
    const int64_t first = text.LineOf(offset);
    const int64_t last =
        std::max(first - kBracketScanLines, text.LineOf(offset - kBracketScanBytes));
    // Yields a pair index only for openers that have a closer, so `closers[*open]` below stays in
    // range.
    const BracketBytes bytes(openers, closers);
    // Closers seen so far that still need an opener. An opener that fits the top one removes it;
    // one that does not fit is passed over and leaves the stack alone. In "{[(]x}" from offset 4,
    // "]" is pushed, "(" is passed over, "[" pops and "{" is found.
    std::vector<char> stack;
    std::optional<OpenerAt> found;
    text.EachLineBack(first, last, [&](int64_t line, int64_t lineStart, std::string_view body) {
        // This skips empty lines too, so `len - 1` below is never negative.
        if (!bytes.anyIn(body)) return true;
        const int64_t len = static_cast<int64_t>(body.size());
        const std::span<const Token> toks = lineTokens(e, line, body);
        const int64_t from = line == first ? std::min(offset - lineStart, len - 1) : len - 1;
        for (int64_t col = from; col >= 0; col--) {
            const char b = body[static_cast<size_t>(col)];
            const std::optional<size_t> open = bytes.opens(b);
            const bool close = bytes.closes(b);
            if (!open && !close) continue;
            if (notCode(kindCovering(toks, col))) continue;
            if (!open) {
                stack.push_back(b);
            } else if (stack.empty()) {
                found = OpenerAt{lineStart + col, *open};
                return false;
            } else if (stack.back() == closers[*open]) {
                stack.pop_back();
            }
        }
        return true;
    });
    return found;
}

std::optional<BracketMatch> enclosingBracketsOf(Editor& e, int64_t start, int64_t end) {
    const rope::Text& text = e.view.text;
    const BracketSet pairs = bracketPairs(e);
    auto isIn = [&](std::string_view set, int64_t at) {
        return at >= 0 && at < text.Len() &&
               set.find(static_cast<char>(text.ByteAt(at))) != std::string_view::npos;
    };
    std::optional<BracketMatch> candidate;
    // tokenAt looks at the character before its offset, so `end` asks about the closer at `end -
    // 1`, and `start + 1` below about the opener at `start`.
    if (end > 0 && isIn(pairs.closers, end - 1) && !notCode(tokenAt(e, end))) {
        auto m = matchBracket(e, end - 1);
        if (m && m->open <= start) candidate = m;
    }
    if (isIn(pairs.openers, start) && !notCode(tokenAt(e, start + 1))) {
        auto m = matchBracket(e, start);
        // A selection may end right after the closer and still belong to the pair. The strict
        // comparison leaves a tie with the closer's pair.
        if (m && m->close >= end - 1 &&
            (!candidate || m->close - m->open < candidate->close - candidate->open)) {
            candidate = m;
        }
    }
    if (candidate) return candidate;
    int64_t at = start - 1;
    // Works outward: an opener whose closer is missing or lies before `end` is dropped and the
    // search goes on left of it. In "([x)" at 2, "[" has no closer, so the pair 0 and 3 is
    // returned. The limit bounds the work, as one try can cost two window scans.
    for (int tries = 0; tries < 64 && at >= 0; tries++) {
        auto opener = unmatchedOpener(e, at, pairs.openers, pairs.closers);
        if (!opener) break;
        auto close = scanBracket(e, opener->offset + 1, +1, pairs.openers[opener->pair],
                                 pairs.closers[opener->pair]);
        if (close && *close >= end) return BracketMatch{opener->offset, *close};
        at = opener->offset - 1;
    }
    return std::nullopt;
}

std::optional<BracketRanges> bracketsAround(Editor& e, int64_t start, int64_t end) {
    // A matcher's answer is final: when it finds no pair, the editor's rule is not tried.
    if (auto* matcher = dynamic_cast<BracketMatcher*>(takeHighlighter(e))) {
        return matcher->EnclosingBrackets(start, end);
    }
    auto m = enclosingBracketsOf(e, start, end);
    if (!m) return std::nullopt;
    return BracketRanges{{m->open, m->open + 1}, {m->close, m->close + 1}};
}

std::optional<BracketRanges> enclosingBrackets(Editor& e, int64_t offset) {
    // Has to come before the cache check, since it may raise the generation that the check
    // compares.
    takeHighlighter(e);
    BracketCache& c = e.brackets;
    if (c.valid && c.version == e.view.version && c.highlighterGen == e.view.highlighterGen &&
        c.at == offset) {
        // A search without a result is cached as well: `valid` says that an answer is stored, `ok`
        // that it is a pair.
        if (!c.ok) return std::nullopt;
        return BracketRanges{c.open, c.close};
    }
    auto found = bracketsAround(e, offset, offset);
    c = BracketCache{e.view.version,
                     e.view.highlighterGen,
                     offset,
                     found ? found->Open : Range{},
                     found ? found->Close : Range{},
                     found.has_value(),
                     true};
    return found;
}

BracketBytes::BracketBytes(std::string_view openers, std::string_view closers) {
    opens_.fill(-1);
    // An opener without a closer at its index opens nothing; the first index
    // of a byte named twice holds.
    for (size_t i = openers.size(); i-- > 0;) {
        // Counting down lets a lower index overwrite a higher one. The limit of 128 keeps the
        // index within int8_t, where -1 means no pair.
        if (i < closers.size() && i < 128)
            opens_[static_cast<unsigned char>(openers[i])] = int8_t(i);
    }
    // A closer without an opener at its index is marked too, so unmatchedOpener still pushes it.
    for (char c : closers)
        closes_[static_cast<unsigned char>(c)] = true;
}

bool BracketBytes::anyIn(std::string_view text) const {
    return std::ranges::any_of(text, [&](char b) {
        const auto u = static_cast<unsigned char>(b);
        return opens_[u] >= 0 || closes_[u];
    });
}

}  // namespace tolva::editor
