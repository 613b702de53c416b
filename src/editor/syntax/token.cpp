/*
 * Walks a line's tokens by their end offsets; relabel sends each piece through appendTok, which
 * drops empty pieces and merges equal neighbours.
 */
#include "editor/syntax/token.h"

#include <algorithm>

namespace tolva::editor {

std::vector<Token> relabel(std::span<const Token> toks, int64_t from, int64_t to, TokenKind kind) {
    std::vector<Token> out;
    // Cutting a range out adds at most two tokens, a head before it and a tail after it.
    out.reserve(toks.size() + 2);
    int64_t start = 0;
    for (const Token& t : toks) {
        if (from < t.End && start < to) {
            if (start < from) appendTok(out, from, t.Kind);
            appendTok(out, std::min(to, t.End), kind);
            if (to < t.End) appendTok(out, t.End, t.Kind);
        } else {
            appendTok(out, t.End, t.Kind);
        }
        start = t.End;
    }
    return out;
}

TokenKind kindAt(std::span<const Token> toks, int64_t offset) {
    for (const Token& t : toks) {
        if (t.End > offset) return t.Kind;
    }
    return TokenKind::Text;
}

}  // namespace tolva::editor
