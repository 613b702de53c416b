/*
 * Finds the edits between two id sequences by cutting the problem into boxes, each a range of a_
 * against a range of b_. myers prepares what the search shares (diagonals_, costLimit_ and the run
 * tables) and must come first; recsCmp then trims each box and asks split for a point at which to
 * cut it in two. A box with one side used up goes to markRest, so the result is recorded there
 * rather than returned.
 */
#include <algorithm>
#include <limits>

#include "diff/differ.h"

namespace tolva::diff::detail {
namespace {

constexpr int64_t kMinCostLimit = 256;
constexpr int64_t kOutside = std::numeric_limits<int64_t>::max();

// For each index, `start` gets the first index of its run of equal ids and `end` the index just
// past it: 5 5 7 gives start 0 0 2 and end 2 2 3.
void runsOf(std::span<const uint32_t> x, std::vector<int64_t>& start, std::vector<int64_t>& end) {
    const auto n = static_cast<int64_t>(x.size());
    start.resize(x.size());
    end.resize(x.size());
    for (int64_t i = 0; i < n; ++i)
        start[i] = i > 0 && x[i] == x[i - 1] ? start[i - 1] : i;
    for (int64_t i = n - 1; i >= 0; --i)
        end[i] = i + 1 < n && x[i] == x[i + 1] ? end[i + 1] : i + 1;
}

}  // namespace

void Differ::buildRuns() {
    // The tables cover the whole of a_ and b_, not one box, so a later call keeps them.
    if (!runEndA_.empty() || !runEndB_.empty()) return;
    runsOf(a_, runStartA_, runEndA_);
    runsOf(b_, runStartB_, runEndB_);
}

// How far equal elements run from (i1, i2) on; the same walk as one element
// at a time, but a run of one repeated id on both sides is crossed at once.
inline int64_t Differ::snakeForward(int64_t i1, int64_t lim1, int64_t i2, int64_t lim2) const {
    const int64_t from = i1;
    while (i1 < lim1 && i2 < lim2 && a_[i1] == b_[i2]) {
        // The step is at least 1 and stays inside both runs and the box, so the skipped pairs need
        // no comparison. With 5 and 3 repeats left it crosses 3, then compares again.
        const int64_t step = std::min({runEndA_[i1] - i1, runEndB_[i2] - i2, lim1 - i1, lim2 - i2});
        i1 += step;
        i2 += step;
    }
    return i1 - from;
}

inline int64_t Differ::snakeBackward(int64_t i1, int64_t off1, int64_t i2, int64_t off2) const {
    const int64_t from = i1;
    while (i1 > off1 && i2 > off2 && a_[i1 - 1] == b_[i2 - 1]) {
        const int64_t step =
            std::min({i1 - runStartA_[i1 - 1], i2 - runStartB_[i2 - 1], i1 - off1, i2 - off2});
        i1 -= step;
        i2 -= step;
    }
    return from - i1;
}

void Differ::myers(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd) {
    const auto total = static_cast<int64_t>(a_.size() + b_.size());
    // Room for two arrays of total + 3 entries: one per diagonal from -b_.size() to a_.size(),
    // plus a sentinel at either end.
    const auto need = static_cast<size_t>(2 * total + 6);
    if (diagonals_.size() < need) diagonals_.assign(need, 0);
    // Grows to the first power of two whose square reaches total + 3: 100000 elements give 512,
    // while 10000 give 128, which the minimum raises to 256.
    int64_t limit = 1;
    while (limit * limit < total + 3)
        limit *= 2;
    costLimit_ = std::max(limit, kMinCostLimit);
    buildRuns();
    recsCmp(aStart, aEnd, bStart, bEnd, false);
}

void Differ::recsCmp(int64_t off1, int64_t lim1, int64_t off2, int64_t lim2, bool needMinimal) {
    // Boxes wait on an explicit stack: a split can be lopsided, so recursion
    // would go as deep as the input is long.
    struct Box {
        int64_t off1, lim1, off2, lim2;
        bool needMinimal;
    };
    std::vector<Box> pending{{off1, lim1, off2, lim2, needMinimal}};
    while (!pending.empty()) {
        Box box = pending.back();
        pending.pop_back();
        // Shared ends stay unmarked. They must go before split, which starts both searches at the
        // bare corners without following equal elements there.
        while (box.off1 < box.lim1 && box.off2 < box.lim2 && a_[box.off1] == b_[box.off2]) {
            ++box.off1;
            ++box.off2;
        }
        while (box.off1 < box.lim1 && box.off2 < box.lim2 && a_[box.lim1 - 1] == b_[box.lim2 - 1]) {
            --box.lim1;
            --box.lim2;
        }
        if (box.off1 == box.lim1 || box.off2 == box.lim2) {
            markRest(box.off1, box.lim1, box.off2, box.lim2);
            continue;
        }
        const Split s = split(box.off1, box.lim1, box.off2, box.lim2, box.needMinimal);
        // The later box is pushed first, so the earlier one is handled next.
        pending.push_back({s.i1, box.lim1, s.i2, box.lim2, s.minimalHi});
        pending.push_back({box.off1, s.i1, box.off2, s.i2, s.minimalLo});
    }
}

// Searches from both corners at once, one more edit per round. F[d] and B[d] hold the position in
// a_ reached on diagonal d = i1 - i2.
Differ::Split Differ::split(int64_t off1, int64_t lim1, int64_t off2, int64_t lim2,
                            bool needMinimal) {
    const auto m = static_cast<int64_t>(b_.size());
    const auto diagonalCount = static_cast<int64_t>(a_.size() + b_.size()) + 3;
    int64_t* F = diagonals_.data() + m + 1;
    int64_t* B = diagonals_.data() + diagonalCount + m + 1;

    const int64_t dmin = off1 - lim2, dmax = lim1 - off2;
    const int64_t fmid = off1 - off2, bmid = lim1 - lim2;
    // The parity of the edit count equals that of fmid - bmid, so an odd meeting can show only
    // after a forward step and an even one only after a backward step.
    const bool odd = ((fmid - bmid) & 1) != 0;
    int64_t fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
    F[fmid] = off1;
    B[bmid] = lim1;

    for (int64_t ec = 1;; ++ec) {
        // A new outer diagonal gets a sentinel beyond it that loses the comparison below; at the
        // edge of the box the range shrinks instead.
        if (fmin > dmin) {
            F[--fmin - 1] = -1;
        } else {
            ++fmin;
        }
        if (fmax < dmax) {
            F[++fmax + 1] = -1;
        } else {
            --fmax;
        }
        for (int64_t d = fmax; d >= fmin; d -= 2) {
            // Coming from d - 1 consumes an element of a_, coming from d + 1 one of b_; a tie
            // takes the former, which reaches further.
            int64_t i1 = F[d - 1] >= F[d + 1] ? F[d - 1] + 1 : F[d + 1];
            int64_t i2 = i1 - d;
            if (i1 < lim1 && i2 < lim2 && a_[i1] == b_[i2]) {
                const int64_t run = snakeForward(i1, lim1, i2, lim2);
                i1 += run;
                i2 += run;
            }
            F[d] = i1;
            if (odd && bmin <= d && d <= bmax && B[d] <= i1) return {i1, i2, true, true};
        }

        if (bmin > dmin) {
            B[--bmin - 1] = kOutside;
        } else {
            ++bmin;
        }
        if (bmax < dmax) {
            B[++bmax + 1] = kOutside;
        } else {
            --bmax;
        }
        for (int64_t d = bmax; d >= bmin; d -= 2) {
            int64_t i1 = B[d - 1] < B[d + 1] ? B[d - 1] : B[d + 1] - 1;
            int64_t i2 = i1 - d;
            if (i1 > off1 && i2 > off2 && a_[i1 - 1] == b_[i2 - 1]) {
                const int64_t run = snakeBackward(i1, off1, i2, off2);
                i1 -= run;
                i2 -= run;
            }
            B[d] = i1;
            if (!odd && fmin <= d && d <= fmax && i1 <= F[d]) return {i1, i2, true, true};
        }

        if (needMinimal || ec < costLimit_) continue;

        // Too costly: settle for the furthest-reaching path of either search.
        int64_t fbest = -1, fbest1 = -1;
        for (int64_t d = fmax; d >= fmin; d -= 2) {
            int64_t i1 = std::min(F[d], lim1);
            int64_t i2 = i1 - d;
            if (i2 > lim2) {
                i1 = lim2 + d;
                i2 = lim2;
            }
            if (i1 + i2 > fbest) {
                fbest = i1 + i2;
                fbest1 = i1;
            }
        }
        int64_t bbest = kOutside, bbest1 = kOutside;
        for (int64_t d = bmax; d >= bmin; d -= 2) {
            int64_t i1 = std::max(off1, B[d]);
            int64_t i2 = i1 - d;
            if (i2 < off2) {
                i1 = off2 + d;
                i2 = off2;
            }
            if (i1 + i2 < bbest) {
                bbest = i1 + i2;
                bbest1 = i1;
            }
        }
        // Compares the ground covered by each search; a tie goes to the backward one, and only one
        // half is then flagged minimal.
        if ((lim1 + lim2) - bbest < fbest - (off1 + off2)) {
            return {fbest1, fbest - fbest1, true, false};
        }
        return {bbest1, bbest - bbest1, false, true};
    }
}

}  // namespace tolva::diff::detail
