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

// Text selected across the rows of a list, from a press to the pointer, by
// character or, after a double-click, by word.
class RowTextSelection {
public:
    void start(RowPoint at) { anchor_ = head_ = at, active_ = true, byWord_ = false; }
    // Selects the word [from, to); extending then takes whole words.
    void startWord(RowPoint from, RowPoint to);
    bool byWord() const { return byWord_; }
    void extend(RowPoint to) { head_ = to; }
    // Extends to cover the word [from, to) too, keeping the first word whole.
    void extendWord(RowPoint from, RowPoint to);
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
    RowPoint wordFrom_, wordTo_;  // the word a double-click chose
    bool active_ = false;
    bool byWord_ = false;
};

}  // namespace tolva::platform::ui
