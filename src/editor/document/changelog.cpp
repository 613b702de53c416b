/*
 * Works out what changed between two texts and carries old offsets across such changes.
 * changesBetween gives one change per differing run of lines, while reloadChange trims the common
 * start and end and widens the rest to whole lines. mapOffset relies on changes sorted by old
 * start to find the one that governs an offset.
 */
#include "editor/document/changelog.h"

#include <algorithm>

#include "diff/lines.h"

namespace tolva::editor {

std::optional<std::vector<int64_t>> Snapshot::Restarts() const {
    if (!restarts_) return std::nullopt;
    return *restarts_;
}

std::vector<AppliedChange> changesBetween(const rope::Text& old, const rope::Text& now) {
    auto linesOf = [](const rope::Text& t) {
        std::vector<std::string> lines;
        lines.reserve(static_cast<size_t>(t.LineCount()));
        t.EachLine(0, t.LineCount(), [&](int64_t, int64_t, std::string_view line) {
            lines.emplace_back(line);
            return true;
        });
        return lines;
    };
    std::vector<std::string> a = linesOf(old);
    std::vector<std::string> b = linesOf(now);
    // A hunk can end one past the last line, which has no start; the text's end stands in for it.
    auto startOf = [](const rope::Text& t, int64_t line) {
        return line >= t.LineCount() ? t.Len() : t.LineStart(line);
    };
    std::vector<AppliedChange> out;
    for (const diff::Hunk& h : diff::Lines(std::span<const std::string>(a), b)) {
        AppliedChange c;
        c.oldStart = startOf(old, h.A0);
        c.oldEnd = startOf(old, h.A1);
        c.newStart = startOf(now, h.B0);
        c.newEnd = startOf(now, h.B1);
        c.oldLine = old.LineOf(c.oldStart);
        c.oldEndLine = old.LineOf(c.oldEnd);
        c.newLine = now.LineOf(c.newStart);
        c.newEndLine = now.LineOf(c.newEnd);
        out.push_back(c);
    }
    return out;
}

std::optional<AppliedChange> reloadChange(const rope::Text& old, std::string_view now) {
    const int64_t oldLen = old.Len();
    const auto newLen = static_cast<int64_t>(now.size());
    // Common prefix, leaf piece by leaf piece.
    int64_t p = 0;
    old.Chunks(0, oldLen, [&](std::string_view piece) {
        // If the new text ends where a piece ends, the next piece meets an empty rest and the walk
        // stops.
        std::string_view other = now.substr(std::min(static_cast<size_t>(p), now.size()));
        auto [a, b] = std::mismatch(piece.begin(), piece.end(), other.begin(), other.end());
        p += a - piece.begin();
        return a == piece.end();
    });
    if (p == oldLen && p == newLen) return std::nullopt;
    int64_t b = old.LineStart(old.LineOf(p));

    // Common suffix after b, from the ends backwards.
    std::vector<std::string_view> pieces;
    old.Chunks(b, oldLen, [&](std::string_view piece) {
        pieces.push_back(piece);
        return true;
    });
    // The suffix may not reach back before b in either text, or repeated lines would be matched
    // twice. From "a\na\n" to "a\na\na\n", b is 4 and the limit 0, so [4, 4) becomes [4, 6).
    int64_t limit = std::min(newLen, oldLen) - b;
    int64_t s = 0;
    for (auto it = pieces.rbegin(); it != pieces.rend() && s < limit; ++it) {
        std::string_view piece = *it;
        int64_t i = static_cast<int64_t>(piece.size()) - 1;
        while (i >= 0 && s < limit &&
               piece[static_cast<size_t>(i)] == now[static_cast<size_t>(newLen - 1 - s)]) {
            --i;
            ++s;
        }
        if (i >= 0 && s < limit) break;
    }
    int64_t f = oldLen - s;
    int64_t g = newLen - s;
    auto oldAtLineStart = [&](int64_t at) { return at == 0 || old.ByteAt(at - 1) == '\n'; };
    auto newAtLineStart = [&](int64_t at) {
        return at == 0 || now[static_cast<size_t>(at - 1)] == '\n';
    };
    // For "middle" becoming "middle!" after "head\n", the suffix begins at the break, so f is 11
    // and g is 12. Moving both past it gives 12 and 13.
    if (!oldAtLineStart(f) || !newAtLineStart(g)) {
        int64_t line = old.LineOf(f);
        f = line + 1 < old.LineCount() ? old.LineStart(line + 1) : oldLen;
        // Both texts keep an equally long tail, so g moves as far as f did.
        g = newLen - (oldLen - f);
    }
    AppliedChange c;
    c.oldStart = c.newStart = b;
    c.oldEnd = f;
    c.newEnd = g;
    c.oldLine = c.newLine = old.LineOf(b);
    c.oldEndLine = old.LineOf(f);
    std::string_view inserted = now.substr(static_cast<size_t>(b), static_cast<size_t>(g - b));
    // The new text is a plain string without a line index, so its breaks are counted.
    c.newEndLine = c.newLine + std::count(inserted.begin(), inserted.end(), '\n');
    c.keepsEndLine = oldLen > 0 && oldAtLineStart(f) && newAtLineStart(g);
    return c;
}

int64_t mapOffset(int64_t offset, const std::vector<AppliedChange>& changes, bool after) {
    auto k = static_cast<size_t>(
        std::upper_bound(changes.begin(), changes.end(), offset,
                         [](int64_t off, const AppliedChange& c) { return off < c.oldStart; }) -
        changes.begin());
    if (k == 0) return offset;
    if (!after) {
        // Several insertions can share one offset. With [2, 2) to [2, 3) and [2, 2) to [3, 4),
        // offset 2 goes to 2 without `after` and to 4 with it.
        while (k >= 2 && changes[k - 2].oldStart == offset)
            --k;
    }
    const AppliedChange& c = changes[k - 1];
    // Even offsets beyond the old end go to the start of a loaded change.
    if (c.loaded) return c.newStart;
    // The end of a replaced range counts as behind it: with [2, 4) to [2, 7), offset 4 goes to 7
    // either way, while 3 goes to 2 or 7. New offsets already include earlier changes, so one
    // shift is enough.
    if (offset > c.oldEnd || (offset == c.oldEnd && c.oldEnd > c.oldStart)) {
        return offset + (c.newEnd - c.oldEnd);
    }
    return after ? c.newEnd : c.newStart;
}

}  // namespace tolva::editor
