#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "diff/hunk.h"

namespace tolva::diff::detail {

// The working state of one comparison of two id sequences. Ids must be dense:
// every id is below `idCount`.
class Differ {
public:
    Differ(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t idCount);

    // Marks the changed elements of both whole sequences.
    void diff();

    // Slides the runs of changed lines of one side to the most readable place,
    // keeping the other side's runs in step. `text` holds that side's lines.
    void compact(bool oldSide, std::span<const std::string_view> text);

    bool anyMarked() const { return !changedA_.empty(); }
    std::vector<Hunk> hunks() const;

private:
    struct Region {
        int64_t as = 0, ae = 0, bs = 0, be = 0;
    };
    struct Occurrences {
        int64_t first = -1;
        int64_t count = 0;
    };
    struct Split {
        int64_t i1 = 0, i2 = 0;
        bool minimalLo = false, minimalHi = false;
    };

    void histogram(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd, int depth);
    bool lcs(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd, Region& best);
    void myers(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd);
    void recsCmp(int64_t off1, int64_t lim1, int64_t off2, int64_t lim2, bool needMinimal);
    Split split(int64_t off1, int64_t lim1, int64_t off2, int64_t lim2, bool needMinimal);

    void ensureFlags();
    void markRest(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd);

    std::span<const uint32_t> a_, b_;
    std::vector<uint8_t> changedA_, changedB_;

    // Anchor search scratch, per element of the current old range.
    std::vector<int64_t> nextLink_;
    std::vector<int64_t> occurrenceCount_;
    // Occurrence table indexed by id; `touched_` lists the ids to clear.
    std::vector<Occurrences> table_;
    std::vector<uint32_t> touched_;

    // Runs of equal ids, so that a snake crosses a run in one step: the end
    // of the run holding each element and the start of it.
    void buildRuns();
    int64_t snakeForward(int64_t i1, int64_t lim1, int64_t i2, int64_t lim2) const;
    int64_t snakeBackward(int64_t i1, int64_t off1, int64_t i2, int64_t off2) const;
    std::vector<int64_t> runEndA_, runEndB_, runStartA_, runStartB_;

    std::vector<int64_t> diagonals_;
    int64_t costLimit_ = 0;
};

}  // namespace tolva::diff::detail
