/*
 * Decides whether a document's text differs from its saved state. `dirty` tries the cheap answers
 * first and falls back to `sameTextDiff`, whose result fills the cache and supplies the hint for
 * the next comparison. The byte walk needs no matching chunk layout, but b must reach as far as
 * the compared range of a.
 */
#include <algorithm>
#include <cstring>

#include "app/model/workspace/document.h"

namespace tolva::app {
namespace {

// The offset of the first byte in [start, end) where a and b differ, or -1.
// Walks a's chunks and, for each, the chunks of b over the same bytes.
int64_t firstDifference(const editor::Snapshot& a, const editor::Snapshot& b, int64_t start,
                        int64_t end) {
    int64_t found = -1;
    int64_t at = start;
    a.Chunks(start, end, [&](std::string_view piece) {
        int64_t from = at;
        b.Chunks(from, from + int64_t(piece.size()), [&](std::string_view other) {
            size_t offset = size_t(at - from);
            if (std::memcmp(piece.data() + offset, other.data(), other.size()) != 0) {
                auto first = std::mismatch(other.begin(), other.end(), piece.begin() + offset);
                found = at + (first.first - other.begin());
                return false;
            }
            at += int64_t(other.size());
            return true;
        });
        // Stopping the inner walk does not stop this one, so a found difference has to end it here
        // too.
        return found < 0;
    });
    return found;
}

}  // namespace

bool sameRange(const editor::Snapshot& a, int64_t start, const editor::Snapshot& b, int64_t end) {
    return firstDifference(a, b, start, end) < 0;
}

TextDiff sameTextDiff(const editor::Snapshot& a, int64_t hint, const editor::Snapshot& b) {
    int64_t length = a.Len();
    if (length != b.Len()) return {false, 0};
    if (a.Text().Same(b.Text())) return {true, 0};
    if (hint > 0 && hint < length) {
        int64_t stop = std::min(length, hint + 64);
        // Reports the hint, not the exact byte: a difference at 12000 probed from 11990 gives
        // 11990, so the next probe starts from there again.
        if (!sameRange(a, hint, b, stop)) return {false, hint};
    }
    int64_t at = firstDifference(a, b, 0, length);
    return at < 0 ? TextDiff{true, 0} : TextDiff{false, at};
}

bool Doc::dirty() {
    // Must precede the version tests, which would miss a flipped `crEnding`.
    if (lineEnding() != savedEnding) return true;
    if (!state.Document) return saved.Len() != 0;
    editor::Snapshot now = state.Document->Snapshot();
    if (now.Version() == saved.Version()) return false;
    if (checked == now.Version()) return modified;
    TextDiff diff = sameTextDiff(now, diffAt, saved);
    checked = now.Version();
    modified = !diff.equal;
    diffAt = diff.at;
    return modified;
}

}  // namespace tolva::app
