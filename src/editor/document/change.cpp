/*
 * Converts between byte offsets and line positions, pulling input outside the text back into it,
 * and compares two texts piece by piece without flattening either.
 */
#include "editor/document/change.h"

#include <algorithm>

namespace tolva::editor {

Pos posOf(const rope::Text& t, int64_t offset) {
    offset = std::clamp<int64_t>(offset, 0, t.Len());
    int64_t line = t.LineOf(offset);
    return {line, offset - t.LineStart(line)};
}

int64_t offsetOf(const rope::Text& t, Pos p) {
    if (p.Line < 0) return 0;
    if (p.Line >= t.LineCount()) return t.Len();
    int64_t start = t.LineStart(p.Line);
    return start + std::clamp<int64_t>(p.Col, 0, t.LineEnd(p.Line) - start);
}

bool sameText(const rope::Text& a, const rope::Text& b) {
    if (a.Same(b)) return true;
    if (a.Len() != b.Len()) return false;
    int64_t at = 0;
    return a.Chunks(0, a.Len(), [&](std::string_view piece) {
        int64_t pieceStart = at;
        at += static_cast<int64_t>(piece.size());
        return b.Chunks(pieceStart, at, [&](std::string_view other) {
            // Leaf borders may differ, so piece is used up in steps: 100 bytes can be matched
            // against 60 and then 40.
            bool same = piece.substr(0, other.size()) == other;
            piece.remove_prefix(other.size());
            return same;
        });
    });
}

}  // namespace tolva::editor
