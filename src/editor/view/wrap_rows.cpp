/*
 * Stores for each line the rows its wrapped text takes beyond the first, and sums them over the
 * lines before a given one; an unmeasured line counts as 0. The sums are in a Fenwick tree beside
 * the plain counts, so a query or a single change takes logarithmic time. While stale_ is set the
 * tree is out of date: changes go to the counts alone, and the next before() rebuilds it. known_
 * follows the number of measured lines, and version_ rises whenever a count changes.
 */
#include "editor/view/wrap_rows.h"

#include <algorithm>

namespace tolva::editor {

namespace {

// Leaves only the lowest set bit: 12 gives 4. The argument must be above 0, as 0 would keep the
// loops below from advancing.
int64_t lowBit(int64_t i) {
    return i & -i;
}

// Adds `delta` to the count of `line` in a Fenwick tree over `n` lines.
void addAt(std::vector<int64_t>& tree, int64_t n, int64_t line, int64_t delta) {
    for (int64_t i = line + 1; i <= n; i += lowBit(i))
        tree[static_cast<size_t>(i)] += delta;
}

// Makes the counts of lines [a, b) unmeasured, keeping a current tree
// current; returns how many were measured.
int64_t unmeasure(std::vector<uint32_t>& extra, std::vector<int64_t>& tree, bool stale, int64_t a,
                  int64_t b) {
    int64_t count = 0;
    for (int64_t i = a; i < b; i++) {
        uint32_t& slot = extra[static_cast<size_t>(i)];
        if (slot == WrapRows::kUnmeasured) continue;
        // The old count leaves the tree before the slot is overwritten; a stale tree needs
        // nothing, as it is rebuilt from the counts.
        if (!stale) addAt(tree, static_cast<int64_t>(extra.size()), i, -static_cast<int64_t>(slot));
        slot = WrapRows::kUnmeasured;
        count++;
    }
    return count;
}

}  // namespace

void WrapRows::reset(int64_t lines, bool on) {
    on_ = on;
    version_++;
    known_ = 0;
    stale_ = true;
    tree_.clear();
    if (!on) {
        extra_.clear();
        extra_.shrink_to_fit();
        tree_.shrink_to_fit();
        return;
    }
    extra_.assign(static_cast<size_t>(std::max<int64_t>(0, lines)), kUnmeasured);
    // Every sum is 0: counts measured from now on update the tree in place.
    tree_.assign(extra_.size() + 1, 0);
    stale_ = false;
}

bool WrapRows::measured(int64_t line) const {
    return line >= 0 && line < lines() && extra_[static_cast<size_t>(line)] != kUnmeasured;
}

int64_t WrapRows::extra(int64_t line) const {
    return measured(line) ? extra_[static_cast<size_t>(line)] : 0;
}

void WrapRows::set(int64_t line, int64_t rows) {
    if (!on_ || line < 0 || line >= lines()) return;
    // Three rows are stored as 2, and one row or fewer as 0.
    const auto value = static_cast<uint32_t>(std::clamp<int64_t>(rows - 1, 0, kMaxExtra));
    uint32_t& slot = extra_[static_cast<size_t>(line)];
    if (slot == value) return;
    int64_t old = slot;
    // An unmeasured line added nothing to the tree, so its marker value must not be subtracted as
    // an old count.
    if (slot == kUnmeasured) {
        known_++;
        old = 0;
    }
    slot = value;
    version_++;
    if (stale_) return;
    addAt(tree_, lines(), line, static_cast<int64_t>(value) - old);
}

void WrapRows::build() {
    const int64_t n = lines();
    tree_.assign(static_cast<size_t>(n + 1), 0);
    for (int64_t i = 0; i < n; i++)
        if (extra_[static_cast<size_t>(i)] != kUnmeasured)
            tree_[static_cast<size_t>(i + 1)] = extra_[static_cast<size_t>(i)];
    // Each slot hands its finished sum to the next slot that covers it, which fills the tree in
    // one pass. Counts of 1, 0, 2, 0 become slots of 1, 1, 2, 3.
    for (int64_t j = 1; j <= n; j++) {
        const int64_t up = j + lowBit(j);
        if (up <= n) tree_[static_cast<size_t>(up)] += tree_[static_cast<size_t>(j)];
    }
    stale_ = false;
}

int64_t WrapRows::before(int64_t line) {
    if (!on_ || line <= 0) return 0;
    if (stale_) build();
    int64_t sum = 0;
    // With those counts, before(3) adds slots 3 and 2, 2 + 1 = 3. A line past the end gives the
    // total.
    for (int64_t i = std::min(line, lines()); i > 0; i -= lowBit(i))
        sum += tree_[static_cast<size_t>(i)];
    return sum;
}

void WrapRows::splice(int64_t at, int64_t removed, int64_t inserted) {
    if (!on_) return;
    const int64_t n = lines();
    const int64_t a = std::clamp<int64_t>(at, 0, n);
    const int64_t b = std::clamp<int64_t>(a + std::max<int64_t>(0, removed), a, n);
    // An edit within lines keeps the line count: the sums stay current.
    if (b - a == inserted) {
        if (const int64_t count = unmeasure(extra_, tree_, stale_, a, b); count > 0) {
            known_ -= count;
            version_++;
        }
        return;
    }
    const auto first = extra_.begin() + a, last = extra_.begin() + b;
    // Counted before the erase, while the removed counts can still be read.
    known_ -= std::count_if(first, last, [](uint32_t e) { return e != kUnmeasured; });
    extra_.erase(first, last);
    extra_.insert(extra_.begin() + a, static_cast<size_t>(std::max<int64_t>(0, inserted)),
                  kUnmeasured);
    // The lines behind the change have new indexes, so the slots no longer cover the right ones.
    stale_ = true;
    version_++;
}

void WrapRows::forget(int64_t a, int64_t b) {
    if (!on_) return;
    // Here b is included, while unmeasure stops before its end, hence the + 1. With 10 lines, a b
    // of 50 becomes an end of 10.
    const int64_t count =
        unmeasure(extra_, tree_, stale_, std::max<int64_t>(a, 0), std::min(b, lines() - 1) + 1);
    if (count == 0) return;
    known_ -= count;
    version_++;
}

}  // namespace tolva::editor
