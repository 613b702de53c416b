/*
 * Keeps the number of rows each line takes beyond its first, and answers how many extra rows lie
 * before a line without adding up every line. A count fits one byte per line, with large ones in a
 * side list sorted by line, and an unmeasured line counts as the guess. Sums per block of lines
 * sit in a Fenwick tree. Single changes update the tree in place; a splice that changes the number
 * of lines marks it stale, and the next call of before rebuilds it.
 */
#include "editor/view/measure/wrap_rows.h"

#include <algorithm>

namespace tolva::editor {

namespace {

// The lowest set bit, 4 for 12. It is the number of blocks a tree node covers and the step to the
// next node.
int64_t lowBit(int64_t i) {
    return i & -i;
}

int64_t blocksOf(int64_t lines) {
    // Rounds up, so a partly filled last block gets a node as well.
    return (lines + WrapRows::kBlockLines - 1) / WrapRows::kBlockLines;
}

using Big = std::pair<int64_t, uint32_t>;

// The first entry of `big` at or after `line`.
std::vector<Big>::const_iterator bigFrom(const std::vector<Big>& big, int64_t line) {
    return std::ranges::lower_bound(big, line, {}, &Big::first);
}

std::vector<Big>::iterator bigFrom(std::vector<Big>& big, int64_t line) {
    return std::ranges::lower_bound(big, line, {}, &Big::first);
}

}  // namespace

void WrapRows::reset(int64_t lines, bool on, int64_t guess) {
    on_ = on;
    guess_ = on ? std::clamp<int64_t>(guess, 0, kMaxExtra) : 0;
    version_++;
    known_ = 0;
    stale_ = true;
    tree_.clear();
    big_.clear();
    if (!on) {
        extra_.clear();
        extra_.shrink_to_fit();
        tree_.shrink_to_fit();
        big_.shrink_to_fit();
        return;
    }
    extra_.assign(static_cast<size_t>(std::max<int64_t>(0, lines)), kUnmeasured);
    // Every block sums its lines' guesses: counts measured from now on update
    // the tree in place.
    const int64_t n = this->lines();
    // The last block may be short, so it counts only the lines it really has.
    buildFrom(
        [&](int64_t k) { return (std::min(n, (k + 1) * kBlockLines) - k * kBlockLines) * guess_; });
}

bool WrapRows::measured(int64_t line) const {
    return line >= 0 && line < lines() && extra_[static_cast<size_t>(line)] != kUnmeasured;
}

int64_t WrapRows::extra(int64_t line) const {
    if (line < 0 || line >= lines()) return 0;
    if (!measured(line)) return guess_;
    const uint8_t slot = extra_[static_cast<size_t>(line)];
    return slot == kBig ? bigFrom(big_, line)->second : slot;
}

// Replaces a line's count, a negative value meaning unmeasured, and returns the former one or -1.
// It leaves known_, version_ and the tree alone; the callers must adjust them.
int64_t WrapRows::store(int64_t line, int64_t value) {
    uint8_t& slot = extra_[static_cast<size_t>(line)];
    const int64_t old = slot == kUnmeasured ? -1 : extra(line);
    // The old side entry goes first, so a line never has two.
    if (slot == kBig) big_.erase(bigFrom(big_, line));
    if (value < 0) {
        slot = kUnmeasured;
    } else if (value < kBig) {
        slot = static_cast<uint8_t>(value);
    } else {
        slot = kBig;
        big_.insert(bigFrom(big_, line), {line, static_cast<uint32_t>(value)});
    }
    return old;
}

void WrapRows::set(int64_t line, int64_t rows) {
    if (!on_ || line < 0 || line >= lines()) return;
    const int64_t value = std::clamp<int64_t>(rows - 1, 0, kMaxExtra);
    // An unmeasured line goes on even when the value equals the guess, because it must still
    // become known.
    if (measured(line) && extra(line) == value) return;
    const int64_t old = store(line, value);
    if (old < 0) known_++;
    version_++;
    // The tree already holds the guess for an unmeasured line, so only the difference is added:
    // with a guess of 2 and a measured 5, that is 3.
    if (!stale_) addAt(line, value - (old < 0 ? guess_ : old));
}

int64_t WrapRows::sumOf(int64_t a, int64_t b) const {
    int64_t sum = 0;
    bool anyBig = false;
    for (int64_t i = a; i < b; i++) {
        const uint8_t slot = extra_[static_cast<size_t>(i)];
        // Large counts add 0 here and are summed from the side list below, which is searched only
        // when the range has one.
        sum += slot < kBig ? slot : slot == kUnmeasured ? guess_ : 0;
        anyBig |= slot == kBig;
    }
    if (!anyBig) return sum;
    for (auto it = bigFrom(big_, a); it != big_.end() && it->first < b; ++it)
        sum += it->second;
    return sum;
}

// Block k is node k + 1, as the tree counts from 1. With 8 blocks, a change in block 4 updates
// nodes 5, 6 and 8.
void WrapRows::addAt(int64_t line, int64_t delta) {
    const auto blocks = static_cast<int64_t>(tree_.size()) - 1;
    for (int64_t i = line / kBlockLines + 1; i <= blocks; i += lowBit(i))
        tree_[static_cast<size_t>(i)] += delta;
}

void WrapRows::build() {
    const int64_t n = lines();
    buildFrom(
        [&](int64_t k) { return sumOf(k * kBlockLines, std::min(n, (k + 1) * kBlockLines)); });
}

void WrapRows::buildFrom(FunctionRef<int64_t(int64_t block)> sum) {
    const int64_t blocks = blocksOf(lines());
    tree_.assign(static_cast<size_t>(blocks + 1), 0);
    for (int64_t k = 0; k < blocks; k++)
        tree_[static_cast<size_t>(k + 1)] = sum(k);
    // Hands each node's sum on to its parent, which builds the tree in one pass. Ascending order
    // matters: a node must be complete before it is passed on.
    for (int64_t j = 1; j <= blocks; j++) {
        const int64_t up = j + lowBit(j);
        if (up <= blocks) tree_[static_cast<size_t>(up)] += tree_[static_cast<size_t>(j)];
    }
    stale_ = false;
}

int64_t WrapRows::before(int64_t line) {
    if (!on_ || line <= 0) return 0;
    if (stale_) build();
    // Whole blocks come from the tree and the started one from its lines. For 6 whole blocks,
    // nodes 6 and 4 are added. A line past the end gives the total.
    const int64_t end = std::min(line, lines()), whole = end / kBlockLines;
    int64_t sum = sumOf(whole * kBlockLines, end);
    for (int64_t i = whole; i > 0; i -= lowBit(i))
        sum += tree_[static_cast<size_t>(i)];
    return sum;
}

// Works on the half-open range a to b and returns how many counts were lost, which the callers
// take off known_.
int64_t WrapRows::unmeasure(int64_t a, int64_t b) {
    int64_t count = 0;
    for (int64_t i = a; i < b; i++) {
        if (!measured(i)) continue;
        const int64_t old = store(i, -1);
        if (!stale_) addAt(i, guess_ - old);
        count++;
    }
    return count;
}

void WrapRows::splice(int64_t at, int64_t removed, int64_t inserted) {
    if (!on_) return;
    const int64_t n = lines();
    const int64_t a = std::clamp<int64_t>(at, 0, n);
    const int64_t b = std::clamp<int64_t>(a + std::max<int64_t>(0, removed), a, n);
    inserted = std::max<int64_t>(0, inserted);
    // An edit within lines keeps the line count: the sums stay current.
    if (b - a == inserted) {
        if (const int64_t count = unmeasure(a, b); count > 0) {
            known_ -= count;
            version_++;
        }
        return;
    }
    const auto first = extra_.begin() + a, last = extra_.begin() + b;
    // Has to be counted before the slots are erased.
    known_ -= std::count_if(first, last, [](uint8_t e) { return e != kUnmeasured; });
    extra_.erase(first, last);
    extra_.insert(extra_.begin() + a, static_cast<size_t>(inserted), kUnmeasured);
    const auto gone = bigFrom(big_, a), kept = bigFrom(big_, b);
    for (auto it = kept; it != big_.end(); ++it)
        it->first += inserted - (b - a);
    big_.erase(gone, kept);
    stale_ = true;
    version_++;
}

void WrapRows::forget(int64_t a, int64_t b) {
    if (!on_) return;
    // Here b is inclusive. Taking the minimum before adding 1 keeps the largest int64_t from
    // overflowing.
    const int64_t count = unmeasure(std::max<int64_t>(a, 0), std::min(b, lines() - 1) + 1);
    if (count == 0) return;
    known_ -= count;
    version_++;
}

}  // namespace tolva::editor
