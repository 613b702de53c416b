/*
 * Builds the cumulative newline and UTF-16 unit counts kept at every kStretch bytes of a leaf, and
 * derives the marks of an edited leaf from the old ones. Both go through the marks in ascending
 * order, because each count includes everything before it. An edit reuses old marks where it can
 * and counts a full stretch only where it can't.
 */
#include "rope/leaf_index.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "rope/scan.h"

namespace tolva::rope::detail {
namespace {

MarkCounts markOf(const LeafIndex& index, size_t m) {
    return {index.lines[m], index.units[m]};
}

// Counts of bytes [from, to) of the text the pieces make one after another.
MarkCounts countsOf(std::initializer_list<std::string_view> pieces, size_t from, size_t to) {
    MarkCounts c;
    size_t at = 0;
    for (std::string_view p : pieces) {
        // Clamping to the piece leaves lo == hi when the range misses it, so that piece adds
        // nothing.
        size_t lo = std::clamp(from, at, at + p.size());
        size_t hi = std::clamp(to, at, at + p.size());
        if (lo < hi) c = c + markCounts(p.substr(lo - at, hi - lo));
        at += p.size();
    }
    return c;
}

}  // namespace

MarkCounts markCounts(std::string_view s) {
    if (s.size() > 16) return {countNewlines(s), wellFormedUnits(s)};
    // Most edits are a few bytes.
    MarkCounts c;
    for (char ch : s) {
        auto b = static_cast<unsigned char>(ch);
        c.lines += b == '\n';
        c.units += (b & 0xC0) == 0x80 ? 0 : b >= 0xF0 ? 2 : 1;
    }
    return c;
}

// Entries past the last full stretch are left as they were. The casts can't overflow: 4096 bytes
// hold at most 4096 newlines and 8192 units.
void buildIndex(LeafIndex& index, std::string_view text, bool ascii) {
    int64_t lines = 0;
    int64_t units = 0;
    for (size_t m = 0; m < kMarks && (m + 1) * kStretch <= text.size(); ++m) {
        std::string_view piece = text.substr(m * kStretch, kStretch);
        lines += countNewlines(piece);
        units += ascii ? static_cast<int64_t>(kStretch) : wellFormedUnits(piece);
        index.lines[m] = static_cast<uint16_t>(lines);
        index.units[m] = static_cast<uint16_t>(units);
    }
}

LeafIndex editedIndex(const LeafIndex& index, std::string_view text, size_t a, size_t b,
                      std::string_view s) {
    std::string_view head = text.substr(0, a);
    std::string_view tail = text.substr(b);
    size_t size = a + s.size() + tail.size();
    // A byte at new offset x >= a + s.size() stood at x + shift.
    auto shift = static_cast<int64_t>(b - a) - static_cast<int64_t>(s.size());
    // What the edit adds to each mark that lies wholly past it; it may be negative.
    MarkCounts change = markCounts(s) - markCounts(text.substr(a, b - a));
    size_t oldMarks = std::min(kMarks, text.size() / kStretch);
    LeafIndex out{};
    MarkCounts prev;
    for (size_t m = 0; m < kMarks && (m + 1) * kStretch <= size; ++m) {
        size_t mark = (m + 1) * kStretch;
        MarkCounts c;
        // Bytes before `a` are untouched, so this mark stands.
        if (mark <= a) {
            c = markOf(index, m);
        } else if (mark >= a + s.size() && m < oldMarks &&
                   std::abs(shift) < static_cast<int64_t>(kStretch)) {
            // The old mark, moved to where the byte now at `mark` stood.
            auto n = static_cast<size_t>(std::abs(shift));
            // Inserting 3 bytes at 10 gives shift -3: the new first 256 bytes hold the old first
            // 253, so old bytes [253, 256) are subtracted. Deleting 3 adds old bytes [256, 259)
            // instead.
            c = shift >= 0 ? markOf(index, m) + markCounts(text.substr(mark, n))
                           : markOf(index, m) - markCounts(text.substr(mark - n, n));
            c = c + change;
        } else {
            // The mark falls inside the new bytes, had no old counterpart or moved too far: count
            // its stretch on top of the previous mark, which is why `prev` is set on every path.
            c = prev + countsOf({head, s, tail}, mark - kStretch, mark);
        }
        out.lines[m] = static_cast<uint16_t>(c.lines);
        out.units[m] = static_cast<uint16_t>(c.units);
        prev = c;
    }
    return out;
}

}  // namespace tolva::rope::detail
