/*
 * Restores the order of a heap with the worst hit at its root after one slot has changed,
 * following a single path down until no child is worse.
 */
#include "app/services/fuzzy/rank.h"

#include <utility>

namespace tolva::app::fuzzy {

void siftDownHit(std::span<RankedHit> heap, std::size_t i) {
    const std::size_t n = heap.size();
    while (i < n) {
        const std::size_t left = 2 * i + 1, right = left + 1;
        if (left >= n) return;
        const std::size_t child = right < n && worse(heap[right], heap[left]) ? right : left;
        if (!worse(heap[child], heap[i])) return;
        std::swap(heap[child], heap[i]);
        i = child;
    }
}

}  // namespace tolva::app::fuzzy
