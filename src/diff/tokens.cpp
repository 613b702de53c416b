/*
 * Finds the changed byte ranges of two strings by cutting each into tokens, numbering the tokens
 * by their text and comparing the two number sequences. The resulting hunks count tokens, so they
 * are mapped back to byte offsets through the token lists, and neighbouring changes are joined on
 * each side separately. Word and character comparison differ only in the tokenizer they pass in.
 */
#include "diff/tokens.h"

#include <unordered_map>

#include "base/utf8.h"
#include "diff/lines.h"
#include "diff/runes.h"

namespace tolva::diff {
namespace {

using Tokenizer = std::vector<Range> (*)(std::string_view);

// An invalid byte reads as a one-byte U+FFFD, so tokens always cover the
// string.
utf8::Decoded runeAt(std::string_view s, size_t at) {
    return utf8::decode(s.substr(at));
}

std::vector<Range> wordTokens(std::string_view s) {
    enum class Kind { word, blank, other };
    auto kindOf = [](char32_t r) {
        if (detail::isWord(r)) return Kind::word;
        // A line feed is kept out of the blanks so that it stays a token of its own.
        if (r != '\n' && detail::isSpace(r)) return Kind::blank;
        return Kind::other;
    };
    std::vector<Range> out;
    size_t at = 0;
    while (at < s.size()) {
        const utf8::Decoded first = runeAt(s, at);
        const Kind kind = kindOf(first.rune);
        size_t end = at + static_cast<size_t>(first.size);
        // Characters of the last kind are not gathered into runs, so "((" gives two tokens.
        if (kind != Kind::other) {
            while (end < s.size()) {
                const utf8::Decoded d = runeAt(s, end);
                if (kindOf(d.rune) != kind) break;
                end += static_cast<size_t>(d.size);
            }
        }
        out.push_back(Range{static_cast<int64_t>(at), static_cast<int64_t>(end)});
        at = end;
    }
    return out;
}

std::vector<Range> charTokens(std::string_view s) {
    std::vector<Range> out;
    size_t at = 0;
    while (at < s.size()) {
        // The first character is taken whatever it is, so a mark at the start of the string still
        // makes a token.
        size_t end = at + static_cast<size_t>(runeAt(s, at).size);
        while (end < s.size()) {
            const utf8::Decoded d = runeAt(s, end);
            if (!detail::extendsCharacter(d.rune)) break;
            end += static_cast<size_t>(d.size);
        }
        out.push_back(Range{static_cast<int64_t>(at), static_cast<int64_t>(end)});
        at = end;
    }
    return out;
}

std::string_view textOf(std::string_view s, Range r) {
    return s.substr(static_cast<size_t>(r.Start), static_cast<size_t>(r.End - r.Start));
}

// Appends `r`, or widens the last range over it when only blanks lie between.
void join(std::vector<Range>& list, std::string_view s, Range r) {
    // For changes at {0, 1} and {2, 3} in "a b c" the gap is one space, so the list keeps the
    // single range {0, 3}.
    if (!list.empty() && detail::onlyBlanks(textOf(s, Range{list.back().End, r.Start}))) {
        list.back().End = r.End;
        return;
    }
    list.push_back(r);
}

Changed tokens(std::string_view a, std::string_view b, Tokenizer tokenize) {
    const std::vector<Range> ta = tokenize(a), tb = tokenize(b);
    // One map serves both strings, so equal text gets equal numbers: "foo bar" becomes 0 1 2 and
    // "foo baz" becomes 0 1 3. The keys are views into `a` and `b`, not copies.
    std::unordered_map<std::string_view, uint32_t> ids;
    ids.reserve(ta.size() + tb.size());
    auto idsOf = [&](std::string_view s, const std::vector<Range>& tokens) {
        std::vector<uint32_t> out;
        out.reserve(tokens.size());
        for (Range t : tokens) {
            // The map's size is read before the insertion, so new texts are numbered 0, 1, 2 and
            // so on; a known text keeps its first number.
            out.push_back(
                ids.try_emplace(textOf(s, t), static_cast<uint32_t>(ids.size())).first->second);
        }
        return out;
    };
    const std::vector<uint32_t> ia = idsOf(a, ta);
    const std::vector<uint32_t> ib = idsOf(b, tb);
    Changed out;
    for (const Hunk& h : Ints(ia, ib)) {
        // One side of a hunk is empty for a pure insertion or deletion and has no last token to
        // read. Otherwise the range runs from the first token's start to the last one's end: token
        // 2 of "foo bar" gives {4, 7}.
        if (h.A0 < h.A1) join(out.a, a, Range{ta[h.A0].Start, ta[h.A1 - 1].End});
        if (h.B0 < h.B1) join(out.b, b, Range{tb[h.B0].Start, tb[h.B1 - 1].End});
    }
    return out;
}

}  // namespace

Changed Words(std::string_view a, std::string_view b) {
    return tokens(a, b, wordTokens);
}

Changed Chars(std::string_view a, std::string_view b) {
    return tokens(a, b, charTokens);
}

}  // namespace tolva::diff
