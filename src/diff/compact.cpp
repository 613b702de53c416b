/*
 * Moves runs of changed lines to where they read best, without changing what the diff says.
 * `compact` walks the groups of both sides in step, slides a group to its highest and lowest
 * positions while merging runs it meets, then settles on a place. A position level with a change
 * on the other side wins; failing that, `measure` and `Score` rate candidates by indentation and
 * blank lines. The slides write straight into the `Differ` flags, which must already be allocated:
 * call it only when `anyMarked` holds.
 */
#include <algorithm>

#include "diff/differ.h"

namespace tolva::diff::detail {
namespace {

// Weights of the indent heuristic.
constexpr int kMaxIndent = 200;
constexpr int kMaxBlanks = 20;
constexpr int64_t kMaxSliding = 100;
constexpr int kStartOfFilePenalty = 1;
constexpr int kEndOfFilePenalty = 21;
constexpr int kTotalBlankWeight = -30;
constexpr int kPostBlankWeight = 6;
constexpr int kRelativeIndentPenalty = -4;
constexpr int kRelativeIndentWithBlankPenalty = 10;
constexpr int kRelativeOutdentPenalty = 24;
constexpr int kRelativeOutdentWithBlankPenalty = 17;
constexpr int kRelativeDedentPenalty = 23;
constexpr int kRelativeDedentWithBlankPenalty = 17;
constexpr int kIndentWeight = 60;

// Column of the first non-blank byte, capped at 200; -1 for a blank line.
int indent(std::string_view line) {
    int column = 0;
    for (char c : line) {
        switch (c) {
            case ' ':
                ++column;
                break;
            case '\t':
                // Advances to the next multiple of 8: from column 3 it adds 5.
                column += 8 - column % 8;
                break;
            case '\n':
            case '\v':
            case '\f':
            case '\r':
                break;
            default:
                return column;
        }
        if (column >= kMaxIndent) return kMaxIndent;
    }
    return -1;
}

struct Measure {
    bool endOfFile = false;
    int indent = -1;
    int preBlank = 0;
    int preIndent = -1;
    int postBlank = 0;
    int postIndent = -1;
};

// Describes the gap just above line `split`: the line itself and the nearest non-blank lines on
// both sides. An indent of -1 means that none was found.
Measure measure(std::span<const std::string_view> x, int64_t split) {
    Measure m;
    const auto n = static_cast<int64_t>(x.size());
    if (split >= n) {
        m.endOfFile = true;
    } else {
        m.indent = indent(x[split]);
    }
    for (int64_t i = split - 1; i >= 0; --i) {
        m.preIndent = indent(x[i]);
        if (m.preIndent != -1) break;
        if (++m.preBlank == kMaxBlanks) {
            // After 20 blank lines the search stops and the neighbour counts as having no indent,
            // which bounds the cost per split.
            m.preIndent = 0;
            break;
        }
    }
    for (int64_t i = split + 1; i < n; ++i) {
        m.postIndent = indent(x[i]);
        if (m.postIndent != -1) break;
        if (++m.postBlank == kMaxBlanks) {
            m.postIndent = 0;
            break;
        }
    }
    return m;
}

struct Score {
    int effectiveIndent = 0;
    int penalty = 0;

    // Adds one edge of a run; `compact` calls it for both edges, so a score covers the pair.
    void add(const Measure& m) {
        // Both hold only when there is no line above, that is at split 0.
        if (m.preIndent == -1 && m.preBlank == 0) penalty += kStartOfFilePenalty;
        if (m.endOfFile) penalty += kEndOfFilePenalty;
        const int postBlank = m.indent == -1 ? 1 + m.postBlank : 0;
        const int totalBlank = m.preBlank + postBlank;
        // A blank line above the split gives -30 and one just below it -24, so splits after blank
        // lines are favoured. The end of the file also counts as a blank below, since `indent`
        // stays -1 there.
        penalty += kTotalBlankWeight * totalBlank + kPostBlankWeight * postBlank;
        // A blank line borrows the indent of the next non-blank line.
        const int in = m.indent != -1 ? m.indent : m.postIndent;
        effectiveIndent += in;
        if (in == -1 || m.preIndent == -1 || in == m.preIndent) return;
        if (in > m.preIndent) {
            penalty += totalBlank ? kRelativeIndentWithBlankPenalty : kRelativeIndentPenalty;
        } else if (m.postIndent != -1 && m.postIndent > in) {
            penalty += totalBlank ? kRelativeOutdentWithBlankPenalty : kRelativeOutdentPenalty;
        } else {
            penalty += totalBlank ? kRelativeDedentWithBlankPenalty : kRelativeDedentPenalty;
        }
    }
};

// Smaller is better.
int cmp(const Score& s1, const Score& s2) {
    const int diff = s1.effectiveIndent - s2.effectiveIndent;
    // The indents count by the sign of their difference alone: a smaller indent with a penalty 50
    // higher still wins, at -60 + 50 = -10.
    return kIndentWeight * ((diff > 0) - (diff < 0)) + (s1.penalty - s2.penalty);
}

// A maximal run [start, end) of changed elements of one side; flags carry a
// spare 0 past the last element.
struct Group {
    int64_t start = 0;
    int64_t end = 0;
};

// Groups may be empty: there is one before, between and after the unchanged elements, so flags 0 1
// 0 give [0,0), [1,2) and [3,3). Both sides have equally many unchanged elements, so their groups
// pair up by position, and stepping both sides together keeps the pairing.
struct Side {
    std::span<const uint32_t> ids;
    std::vector<uint8_t>& changed;

    int64_t size() const { return static_cast<int64_t>(ids.size()); }

    Group first() const {
        Group g;
        while (changed[g.end])
            ++g.end;
        return g;
    }
    bool next(Group& g) const {
        if (g.end == size()) return false;
        g.start = g.end + 1;
        g.end = g.start;
        while (changed[g.end])
            ++g.end;
        return true;
    }
    bool previous(Group& g) const {
        if (g.start == 0) return false;
        g.end = g.start - 1;
        g.start = g.end;
        while (g.start > 0 && changed[g.start - 1])
            --g.start;
        return true;
    }
    // Needs a non-empty group. It can move up when the element above equals its last one: in x A B
    // A with B A changed, marking A B instead leaves the same x A.
    bool slideUp(Group& g) {
        if (g.start == 0 || ids[g.start - 1] != ids[g.end - 1]) return false;
        changed[--g.start] = 1;
        changed[--g.end] = 0;
        // The move may have closed the gap to the run above, which then becomes part of this one.
        while (g.start > 0 && changed[g.start - 1])
            --g.start;
        return true;
    }
    bool slideDown(Group& g) {
        if (g.end >= size() || ids[g.start] != ids[g.end]) return false;
        changed[g.start++] = 0;
        changed[g.end++] = 1;
        while (changed[g.end])
            ++g.end;
        return true;
    }
};

}  // namespace

void Differ::compact(bool oldSide, std::span<const std::string_view> text) {
    Side x{oldSide ? a_ : b_, oldSide ? changedA_ : changedB_};
    Side y{oldSide ? b_ : a_, oldSide ? changedB_ : changedA_};
    Group g = x.first();
    Group gy = y.first();
    for (;;) {
        if (g.end != g.start) {
            int64_t size = 0, earliestEnd = 0, endMatchingOther = -1;
            // Repeats while merging has made the run larger, since a larger run may slide further.
            do {
                size = g.end - g.start;
                endMatchingOther = -1;
                while (x.slideUp(g))
                    y.previous(gy);
                earliestEnd = g.end;
                if (gy.end > gy.start) endMatchingOther = g.end;
                while (x.slideDown(g)) {
                    y.next(gy);
                    if (gy.end > gy.start) endMatchingOther = g.end;
                }
            } while (size != g.end - g.start);

            if (g.end == earliestEnd) {
                // Cannot move.
            } else if (endMatchingOther != -1) {
                // Line up with the last place where the other side changes too.
                while (gy.end == gy.start && x.slideUp(g))
                    y.previous(gy);
            } else {
                // Limits how far up to look. With size 3, end 50 and earliest end 40, the
                // candidates are ends 46 to 50.
                int64_t shift = std::max({earliestEnd, g.end - size - 1, g.end - kMaxSliding});
                int64_t bestShift = -1;
                Score best;
                for (; shift <= g.end; ++shift) {
                    Score s;
                    s.add(measure(text, shift));
                    // The run would cover [shift - size, shift), so its lower and upper edges are
                    // both scored.
                    s.add(measure(text, shift - size));
                    // On a tie the later, lower position wins.
                    if (bestShift == -1 || cmp(s, best) <= 0) {
                        best = s;
                        bestShift = shift;
                    }
                }
                // The group stands at its lowest position here, so the chosen one is reached by
                // sliding up.
                while (g.end > bestShift && x.slideUp(g))
                    y.previous(gy);
            }
        }
        if (!x.next(g)) break;
        y.next(gy);
    }
}

}  // namespace tolva::diff::detail
