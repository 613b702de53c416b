#pragma once

#include <cstddef>
#include <set>
#include <span>
#include <vector>

#include "platform/ui/event.h"
#include "platform/ui/row_text_selection.h"

namespace tolva::platform::ui::widgets {

// A run of selected rows: [from, to).
struct RowRange {
    std::size_t from = 0;
    std::size_t to = 0;

    friend bool operator==(const RowRange&, const RowRange&) = default;
};

// The selected rows of a list with several selectable rows: a click selects
// one row, Ctrl toggles one, Shift selects the range from the anchor (with
// Ctrl, adding it). Rows are indices below the list's count. Kept as sorted
// runs, so selecting every row of a long list is one run.
class ListSelection {
public:
    void click(std::size_t row, Mods m);
    // Keyboard motion to `row`; with Shift the range from the anchor.
    void moveTo(std::size_t row, bool extend);
    void selectAll(std::size_t count);
    void clear();
    // Drops rows at or past a new count.
    void clamp(std::size_t count);

    bool contains(std::size_t row) const;
    // The runs in order, neither overlapping nor touching.
    std::span<const RowRange> ranges() const { return ranges_; }
    // How many rows are selected.
    std::size_t count() const;
    // Every selected row; for small selections.
    std::set<std::size_t> rows() const;
    std::size_t anchor() const { return anchor_; }
    std::size_t cursor() const { return cursor_; }
    bool empty() const { return ranges_.empty(); }

private:
    void add(std::size_t from, std::size_t to);
    void remove(std::size_t row);

    std::vector<RowRange> ranges_;
    std::size_t anchor_ = 0;
    std::size_t cursor_ = 0;
};

}  // namespace tolva::platform::ui::widgets
