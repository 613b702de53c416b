/*
 * Edits a selection held as sorted half-open runs with at least one unselected row between
 * neighbours. Clicks, keyboard moves and select-all change it through add and remove or by
 * emptying it first, and those two keep the order and the gaps, which lets lookups search by
 * halves. The anchor is the fixed end of a Shift range; the cursor follows the row last clicked or
 * moved to.
 */
#include "platform/ui/widgets/list_selection.h"

#include <algorithm>

namespace tolva::platform::ui::widgets {

namespace {

// The first run ending at or after `row`.
auto firstEndingFrom(std::vector<RowRange>& rs, std::size_t row) {
    return std::lower_bound(rs.begin(), rs.end(), row,
                            [](const RowRange& r, std::size_t x) { return r.to < x; });
}

}  // namespace

// Adds [from, to], merging the runs it overlaps or touches.
void ListSelection::add(std::size_t from, std::size_t to) {
    if (from > to) std::swap(from, to);
    RowRange merged{from, to + 1};
    auto lo = firstEndingFrom(ranges_, merged.from);
    auto hi = lo;
    // Touching counts as overlapping: with [2, 5) held, adding row 5 starts from [5, 6), finds
    // that run because it ends at 5, and leaves [2, 6).
    while (hi != ranges_.end() && hi->from <= merged.to) {
        merged.from = std::min(merged.from, hi->from);
        merged.to = std::max(merged.to, hi->to);
        ++hi;
    }
    lo = ranges_.erase(lo, hi);
    ranges_.insert(lo, merged);
}

void ListSelection::remove(std::size_t row) {
    auto it = firstEndingFrom(ranges_, row + 1);
    if (it == ranges_.end() || it->from > row) return;
    RowRange r = *it;
    it = ranges_.erase(it);
    // The right part goes in first and `it` then points at it, so the left part lands before it:
    // removing 4 from [2, 7) leaves [2, 4) and [5, 7).
    if (row + 1 < r.to) it = ranges_.insert(it, {row + 1, r.to});
    if (r.from < row) ranges_.insert(it, {r.from, row});
}

bool ListSelection::contains(std::size_t row) const {
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), row,
                               [](std::size_t x, const RowRange& r) { return x < r.to; });
    return it != ranges_.end() && it->from <= row;
}

std::size_t ListSelection::count() const {
    std::size_t n = 0;
    for (const RowRange& r : ranges_)
        n += r.to - r.from;
    return n;
}

std::set<std::size_t> ListSelection::rows() const {
    std::set<std::size_t> out;
    for (const RowRange& r : ranges_)
        for (std::size_t i = r.from; i < r.to; ++i)
            out.insert(i);
    return out;
}

void ListSelection::click(std::size_t row, Mods m) {
    bool ctrl = m & mods::Primary, shift = m & mods::Shift;
    if (shift) {
        if (!ctrl) ranges_.clear();
        // The anchor stays put, so further Shift clicks pivot on the same row.
        add(anchor_, row);
    } else if (ctrl) {
        if (contains(row))
            remove(row);
        else
            add(row, row);
        anchor_ = row;
    } else {
        ranges_.clear();
        add(row, row);
        anchor_ = row;
    }
    cursor_ = row;
}

void ListSelection::moveTo(std::size_t row, bool extend) {
    click(row, extend ? mods::Shift : mods::None);
}

void ListSelection::selectAll(std::size_t count) {
    ranges_.clear();
    if (count) add(0, count - 1);
}

void ListSelection::clear() {
    ranges_.clear();
    anchor_ = cursor_ = 0;
}

void ListSelection::clamp(std::size_t count) {
    // Finds the first run reaching past the new count; one ending exactly there stays whole. With
    // count 5, [3, 8) is cut to [3, 5) and later runs go.
    auto it = firstEndingFrom(ranges_, count + 1);
    if (it != ranges_.end() && it->from < count) (it++)->to = count;
    ranges_.erase(it, ranges_.end());
    if (anchor_ >= count) anchor_ = count ? count - 1 : 0;
    if (cursor_ >= count) cursor_ = count ? count - 1 : 0;
}

}  // namespace tolva::platform::ui::widgets
