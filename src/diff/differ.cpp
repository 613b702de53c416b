/*
 * Finds which elements of two id sequences differ and turns the result into hunks. `histogram`
 * trims equal ends, asks `lcs` for a common region to anchor on, and repeats on the parts before
 * and after it. Where the common ids are too frequent or the depth runs out, `myers` takes the
 * range. Elements left unflagged pair up in order across the two sides, and `hunks` depends on
 * that, so it is read after `diff`.
 */
#include "diff/differ.h"

#include <algorithm>

namespace tolva::diff::detail {
namespace {

// Past this depth a region goes to the Myers search, so the call depth stays
// bounded whatever the input.
constexpr int kMaxDepth = 256;
// An id occurring more often than this in the old range never anchors a region.
constexpr int64_t kMaxChain = 64;

}  // namespace

Differ::Differ(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t idCount)
    : a_(a), b_(b), table_(idCount) {}

void Differ::ensureFlags() {
    if (!changedA_.empty() || (a_.empty() && b_.empty())) return;
    // One spare flag past each end keeps group walks in bounds.
    changedA_.assign(a_.size() + 1, 0);
    changedB_.assign(b_.size() + 1, 0);
}

void Differ::markRest(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd) {
    // Nothing to mark leaves the flags unallocated, so equal inputs keep `anyMarked` false and
    // give no hunks.
    if (aStart >= aEnd && bStart >= bEnd) return;
    ensureFlags();
    std::fill(changedA_.begin() + aStart, changedA_.begin() + aEnd, 1);
    std::fill(changedB_.begin() + bStart, changedB_.begin() + bEnd, 1);
}

void Differ::diff() {
    histogram(0, static_cast<int64_t>(a_.size()), 0, static_cast<int64_t>(b_.size()), 0);
}

void Differ::histogram(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd, int depth) {
    for (;;) {
        while (aStart < aEnd && bStart < bEnd && a_[aStart] == b_[bStart]) {
            ++aStart;
            ++bStart;
        }
        while (aStart < aEnd && bStart < bEnd && a_[aEnd - 1] == b_[bEnd - 1]) {
            --aEnd;
            --bEnd;
        }
        if (aStart == aEnd || bStart == bEnd) {
            markRest(aStart, aEnd, bStart, bEnd);
            return;
        }
        if (depth > kMaxDepth) {
            myers(aStart, aEnd, bStart, bEnd);
            return;
        }
        Region r;
        if (!lcs(aStart, aEnd, bStart, bEnd, r)) {
            myers(aStart, aEnd, bStart, bEnd);
            return;
        }
        // An empty region with success means that the ranges share no id, so all of both is
        // changed.
        if (r.as == r.ae) {
            markRest(aStart, aEnd, bStart, bEnd);
            return;
        }
        // Rounds of this loop count as depth too, so a long chain of anchors also ends in `myers`.
        ++depth;
        const int64_t left = (r.as - aStart) + (r.bs - bStart);
        const int64_t right = (aEnd - r.ae) + (bEnd - r.be);
        // Recurses into the smaller part and loops on the larger, which keeps the call stack
        // shallow.
        if (left < right) {
            histogram(aStart, r.as, bStart, r.bs, depth);
            aStart = r.ae;
            bStart = r.be;
        } else {
            histogram(r.ae, aEnd, r.be, bEnd, depth);
            aEnd = r.as;
            bEnd = r.bs;
        }
    }
}

bool Differ::lcs(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd, Region& best) {
    // Clears just the entries the previous search used, so the cost does not depend on `idCount`.
    for (uint32_t id : touched_)
        table_[id] = Occurrences{};
    touched_.clear();

    const auto n = static_cast<size_t>(aEnd - aStart);
    if (nextLink_.size() < n) {
        nextLink_.resize(n);
        occurrenceCount_.resize(n);
    }
    // Going backwards makes each chain run in ascending order: ids 5 7 5 give id 5 the first index
    // 0, a link to 2 and a count of 2.
    for (int64_t i = aEnd - 1; i >= aStart; --i) {
        Occurrences& rec = table_[a_[i]];
        if (rec.count == 0) touched_.push_back(a_[i]);
        nextLink_[i - aStart] = rec.first;
        rec.first = i;
        ++rec.count;
    }
    for (int64_t i = aStart; i < aEnd; ++i)
        occurrenceCount_[i - aStart] = table_[a_[i]].count;
    auto link = [&](int64_t i) { return nextLink_[i - aStart]; };
    auto count = [&](int64_t i) { return occurrenceCount_[i - aStart]; };

    int64_t bestCount = kMaxChain + 1;
    best = Region{};
    bool common = false;
    for (int64_t j = bStart; j < bEnd;) {
        const Occurrences& rec = table_[b_[j]];
        if (rec.count == 0) {
            ++j;
            continue;
        }
        common = true;
        // An id more frequent than the rarest one in the best region cannot improve on its rarity,
        // so it is not tried as a start.
        if (rec.count > bestCount) {
            ++j;
            continue;
        }
        int64_t next = j + 1;
        for (int64_t occ = rec.first; occ != -1;) {
            int64_t as = occ, bs = j, rc = rec.count;
            while (as > aStart && bs > bStart && a_[as - 1] == b_[bs - 1]) {
                --as;
                --bs;
                // `rc` becomes the lowest count found in the region, so one rare element makes the
                // whole region a good anchor.
                if (rc > 1) rc = std::min(rc, count(as));
            }
            int64_t ae = occ + 1, be = j + 1;
            while (ae < aEnd && be < bEnd && a_[ae] == b_[be]) {
                if (rc > 1) rc = std::min(rc, count(ae));
                ++ae;
                ++be;
            }
            next = std::max(next, be);
            // A longer region wins, and so does a shorter one that holds a rarer element.
            if (ae - as > best.ae - best.as || rc < bestCount) {
                best = Region{as, ae, bs, be};
                bestCount = rc;
            }
            occ = link(occ);
            // Occurrences inside the region just extended are passed over.
            while (occ != -1 && occ < ae)
                occ = link(occ);
        }
        // Resumes after the furthest new element matched from `j`, and at least one further on.
        j = next;
    }
    // False when common ids exist but the best count is still above the limit; no common id at all
    // returns true with an empty region.
    return !(common && bestCount > kMaxChain);
}

std::vector<Hunk> Differ::hunks() const {
    std::vector<Hunk> out;
    if (changedA_.empty()) return out;
    const auto n = static_cast<int64_t>(a_.size());
    const auto m = static_cast<int64_t>(b_.size());
    int64_t i = 0, j = 0;
    while (i < n || j < m) {
        // Two unflagged elements are a matched pair, so both sides advance together.
        if (i < n && j < m && !changedA_[i] && !changedB_[j]) {
            ++i;
            ++j;
            continue;
        }
        int64_t i2 = i, j2 = j;
        while (i2 < n && changedA_[i2])
            ++i2;
        while (j2 < m && changedB_[j2])
            ++j2;
        // Reached when one side has ended and the other stands on an unflagged element; stepping
        // keeps the loop moving.
        if (i2 == i && j2 == j) {
            if (i < n) ++i;
            if (j < m) ++j;
            continue;
        }
        // Old flags 0 1 0 and new flags 0 1 1 0 give the hunk {1, 2, 1, 3}, with ends exclusive.
        out.push_back(Hunk{i, i2, j, j2});
        i = i2;
        j = j2;
    }
    return out;
}

}  // namespace tolva::diff::detail
