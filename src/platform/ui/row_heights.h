#pragma once

#include <cstddef>
#include <vector>

namespace tolva::platform::ui {

// The heights of a list's rows and their running sums, in a Fenwick tree:
// a row's top, the row at a position, a changed height and rows added or
// dropped at the end each cost O(log n). Sums are doubles, so rows far down
// a long list still lie on whole pixels.
class RowHeights {
public:
    // `count` rows, each `height` high.
    void reset(std::size_t count, float height);
    // Rows added at the end, `height` high; or dropped from the end.
    void resize(std::size_t count, float height);
    void set(std::size_t row, float height);

    std::size_t count() const { return heights_.size(); }
    float height(std::size_t row) const { return heights_[row]; }
    // The sum of the heights of the rows above `row` (row <= count).
    double top(std::size_t row) const;
    double total() const { return top(count()); }
    // The row holding position `y`: the last row whose top is at most `y`,
    // skipping rows of no height; 0 for an empty list or a position above it.
    std::size_t rowAt(double y) const;

private:
    std::vector<float> heights_;
    std::vector<double> tree_;  // 1-based: tree_[i] sums rows (i - lowbit(i), i]
};

}  // namespace tolva::platform::ui
