#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace tolva::platform::ui {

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
    // Ends a selection reaching a row at or past a new count.
    void clamp(std::size_t rows) {
        if (std::max(anchor_.row, head_.row) >= rows) active_ = false;
    }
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

}  // namespace tolva::platform::ui
