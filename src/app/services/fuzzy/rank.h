#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <vector>

#include "app/services/fuzzy/fuzzy.h"

// Top-K ranking of picker rows: the best K candidates, best first, without
// sorting the whole list. Equal scores keep list order.
namespace tolva::app::fuzzy {

// One kept candidate: its index in the ranked list and its score.
struct RankedHit {
    std::size_t idx = 0;
    int64_t score = 0;

    bool operator==(const RankedHit&) const = default;
};

// Whether `a` ranks below `b`: a lower score, or an equal one later in the list.
inline bool worse(const RankedHit& a, const RankedHit& b) {
    return a.score < b.score || (a.score == b.score && a.idx > b.idx);
}

// Moves the hit at `i` down the heap whose root is the worst hit (children
// at 2i + 1 and 2i + 2), swapping with the worse child while that child is
// worse. An index outside the heap does nothing.
void siftDownHit(std::span<RankedHit> heap, std::size_t i);

// The elements of the best (up to) K hits in rank order; none when K < 1 or
// the list is empty, an empty list when nothing matched. `scorer(element,
// threshold)` returns a Score; the threshold is the lowest score among the K
// best so far (the smallest integer while fewer are kept), and a scorer may
// answer none for any candidate that cannot score above it.
template <std::ranges::random_access_range List, class Scorer>
requires std::ranges::sized_range<List> std::optional<std::vector<std::ranges::range_value_t<List>>>
rankTopPruned(const List& list, int k, Scorer&& scorer) {
    const std::size_t size = std::ranges::size(list);
    if (k < 1 || size == 0) return std::nullopt;
    const std::size_t keep = std::min(std::size_t(k), size);
    std::vector<RankedHit> hits;
    hits.reserve(keep);
    int64_t threshold = std::numeric_limits<int64_t>::min();
    for (std::size_t i = 0; i < size; ++i) {
        const Score s = scorer(std::ranges::begin(list)[i], threshold);
        if (!s) continue;
        if (hits.size() < keep) {
            hits.push_back({i, *s});
            if (hits.size() < keep) continue;
            for (std::size_t j = keep / 2; j-- > 0;)
                siftDownHit(hits, j);
        } else if (*s > hits[0].score) {
            hits[0] = {i, *s};
            siftDownHit(hits, 0);
        } else {
            continue;
        }
        threshold = hits[0].score;
    }
    std::ranges::sort(hits, [](const RankedHit& a, const RankedHit& b) { return worse(b, a); });
    std::vector<std::ranges::range_value_t<List>> out;
    out.reserve(hits.size());
    for (const RankedHit& h : hits)
        out.push_back(std::ranges::begin(list)[h.idx]);
    return out;
}

// rankTopPruned with a scorer that takes only the element.
template <std::ranges::random_access_range List, class Scorer>
requires std::ranges::sized_range<List> std::optional<std::vector<std::ranges::range_value_t<List>>>
rankTop(const List& list, int k, Scorer&& scorer) {
    return rankTopPruned(list, k, [&](const auto& element, int64_t) { return scorer(element); });
}

}  // namespace tolva::app::fuzzy
