#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/event.h"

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

// A point in the text of a list's rows: a row and a character in it.
struct RowPoint {
    std::size_t row = 0;
    std::size_t ch = 0;

    friend auto operator<=>(const RowPoint&, const RowPoint&) = default;
};

// Text selected across the rows of a list, from a press to the pointer.
class RowTextSelection {
public:
    void start(RowPoint at) { anchor_ = head_ = at, active_ = true; }
    void extend(RowPoint to) { head_ = to; }
    void clear() { active_ = false; }
    bool active() const { return active_ && anchor_ != head_; }

    // The characters [from, to) selected in a row `length` characters long.
    std::pair<std::size_t, std::size_t> inRow(std::size_t row, std::size_t length) const;
    // The selected text, rows joined with line breaks; `rowText` gives a
    // row's text. Characters are counted in code points.
    std::string text(const std::function<std::string_view(std::size_t)>& rowText) const;

private:
    RowPoint anchor_, head_;
    bool active_ = false;
};

}  // namespace tolva::platform::ui::widgets
