#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "editor/syntax/highlighter.h"
#include "editor/syntax/token.h"

namespace tolva::editor {

class Editor;

// The last answer of `enclosingBrackets`, valid for one offset, one text
// version and one highlighter generation.
struct BracketCache {
    uint64_t version = 0;
    int highlighterGen = 0;
    int64_t at = 0;
    Range open;
    Range close;
    bool ok = false;
    bool valid = false;
};

// The single-byte bracket pairs of the buffer's language: opener i pairs with
// closer i.
struct BracketSet {
    std::string openers;
    std::string closers;
};

struct BracketMatch {
    int64_t open = 0;
    int64_t close = 0;
};

struct OpenerAt {
    int64_t offset = 0;
    size_t pair = 0;  // index into the openers
};

// Bracket scans never reach further than this many lines forward (backward
// one more) or past the line holding the byte this many bytes away.
inline constexpr int64_t kBracketScanLines = 1000;
inline constexpr int64_t kBracketScanBytes = 65536;

// Token kinds whose bytes are never brackets: strings, escapes, regular
// expressions, comments and code.
bool notCode(TokenKind kind);

// Takes the buffer's current highlighter into the view, raising the view's
// highlighter generation when it is another one. Returns it; none without a
// buffer or a language that can be highlighted.
Highlighter* takeHighlighter(Editor& e);

// The tokens bracket, import and fold decisions use for one line of the view's
// text (`text` without its break). Empty when the line is not worth
// tokenizing. Reads the highlighter the view holds (`takeHighlighter`). The
// span may be the view's scratch list: it stays valid only until the next
// call.
std::span<const Token> lineTokens(Editor& e, int64_t line, std::string_view text);

// The kind of the token covering the character just before the offset (the
// first character at a line start); Text when none covers it.
TokenKind tokenAt(Editor& e, int64_t offset);

// Defaults "([{" / ")]}" without a language; a language's one-byte pairs
// except "<".
BracketSet bracketPairs(const Editor& e);

// The partner of the bracket byte at the offset. The byte's own token kind is
// not checked.
std::optional<BracketMatch> matchBracket(Editor& e, int64_t offset);

// The first unbalanced `other` byte from `from` on in the direction (+1 or
// -1), skipping bytes in not-code tokens; bounded by the scan window.
std::optional<int64_t> scanBracket(Editor& e, int64_t from, int direction, char same, char other);

// The nearest opener at or before the offset that no closer between it and
// the offset balances.
std::optional<OpenerAt> unmatchedOpener(Editor& e, int64_t offset, std::string_view openers,
                                        std::string_view closers);

// The editor's own rule for the pair around the selection start..end.
std::optional<BracketMatch> enclosingBracketsOf(Editor& e, int64_t start, int64_t end);

// The pair around a selection: the highlighter's answer when it matches
// brackets itself, else the editor's rule with one-byte ranges.
std::optional<BracketRanges> bracketsAround(Editor& e, int64_t start, int64_t end);

// The pair around a caret, cached in the editor's `brackets`.
std::optional<BracketRanges> enclosingBrackets(Editor& e, int64_t offset);

// Each byte's part in a set of bracket pairs, looked up in one step: a
// backward scan over thousands of lines asks it of every byte.
class BracketBytes {
public:
    BracketBytes(std::string_view openers, std::string_view closers);
    // The pair the byte opens (the first that has a closer); none when it
    // opens none.
    std::optional<size_t> opens(char b) const {
        const int8_t i = opens_[static_cast<unsigned char>(b)];
        if (i < 0) return std::nullopt;
        return static_cast<size_t>(i);
    }
    bool closes(char b) const { return closes_[static_cast<unsigned char>(b)]; }
    // Whether any byte of the text opens or closes a pair.
    bool anyIn(std::string_view text) const;

private:
    std::array<int8_t, 256> opens_;
    std::array<bool, 256> closes_{};
};

}  // namespace tolva::editor
