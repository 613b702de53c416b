#include "platform/ui/row_heights.h"

#include <algorithm>
#include <bit>

namespace tolva::platform::ui {

namespace {

std::size_t lowbit(std::size_t i) {
    return i & (~i + 1);
}

}  // namespace

void RowHeights::reset(std::size_t count, float height) {
    heights_.assign(count, height);
    tree_.assign(count + 1, 0);
    // Built in O(n): each node passes its sum to its parent.
    for (std::size_t i = 1; i <= count; ++i) {
        tree_[i] += double(height);
        std::size_t parent = i + lowbit(i);
        if (parent <= count) tree_[parent] += tree_[i];
    }
}

void RowHeights::resize(std::size_t count, float height) {
    std::size_t old = heights_.size();
    // A prefix of a Fenwick tree is the tree of the prefix.
    heights_.resize(count, height);
    tree_.resize(count + 1);
    for (std::size_t i = old + 1; i <= count; ++i)
        tree_[i] = double(height) + (top(i - 1) - top(i - lowbit(i)));
}

void RowHeights::set(std::size_t row, float height) {
    double delta = double(height) - double(heights_[row]);
    heights_[row] = height;
    if (delta == 0) return;
    for (std::size_t i = row + 1; i < tree_.size(); i += lowbit(i))
        tree_[i] += delta;
}

double RowHeights::top(std::size_t row) const {
    double sum = 0;
    for (std::size_t i = std::min(row, heights_.size()); i > 0; i -= lowbit(i))
        sum += tree_[i];
    return sum;
}

std::size_t RowHeights::rowAt(double y) const {
    std::size_t n = heights_.size();
    if (n == 0 || y <= 0) return 0;
    // The most rows whose heights sum to at most y.
    std::size_t pos = 0;
    double left = y;
    for (std::size_t step = std::bit_floor(n); step > 0; step >>= 1) {
        std::size_t next = pos + step;
        if (next <= n && tree_[next] <= left) {
            pos = next;
            left -= tree_[next];
        }
    }
    return std::min(pos, n - 1);
}

}  // namespace tolva::platform::ui
