/*
 * Keeps a selection as an anchor and a head in either order, and sorts the two whenever a row's
 * share or the joined text is asked for. The text is built row by row: inRow gives a character
 * range, which is then walked into byte offsets of that row's UTF-8.
 */
#include "platform/ui/row_text_selection.h"

#include <algorithm>
#include <tuple>

#include "base/utf8.h"
#include "platform/ui/words.h"

namespace tolva::platform::ui {

void RowTextSelection::startWord(RowPoint from, RowPoint to) {
    anchor_ = wordFrom_ = from;
    head_ = wordTo_ = to;
    active_ = byWord_ = true;
}

void RowTextSelection::extendWord(RowPoint from, RowPoint to) {
    // Measured from the word first chosen, not from the current ends, so turning back past it
    // still leaves it whole.
    std::tie(anchor_, head_) = wordSelection(wordFrom_, wordTo_, from, to);
}

std::pair<std::size_t, std::size_t> RowTextSelection::inRow(std::size_t row,
                                                            std::size_t length) const {
    if (!active()) return {0, 0};
    RowPoint a = std::min(anchor_, head_), b = std::max(anchor_, head_);
    if (row < a.row || row > b.row) return {0, 0};
    // From (2, 3) to (4, 1), row 2 gives [3, length), row 3 [0, length) and row 4 [0, 1).
    std::size_t from = row == a.row ? std::min(a.ch, length) : 0;
    std::size_t to = row == b.row ? std::min(b.ch, length) : length;
    return {from, std::max(from, to)};
}

std::string RowTextSelection::text(
    const std::function<std::string_view(std::size_t)>& rowText) const {
    std::string out;
    if (!active()) return out;
    RowPoint a = std::min(anchor_, head_), b = std::max(anchor_, head_);
    for (std::size_t r = a.row; r <= b.row; ++r) {
        std::string_view s = rowText(r);
        auto [from, to] = inRow(r, std::size_t(utf8::count(s).runes));
        // Characters to bytes.
        std::size_t pos = 0, ch = 0, start = s.size(), end = s.size();
        // Runs once more at the end of the row, so that a bound equal to the length finds its
        // byte. In "héy", characters [1, 2) become bytes [1, 3).
        while (pos <= s.size()) {
            if (ch == from) start = pos;
            if (ch == to) {
                end = pos;
                break;
            }
            if (pos == s.size()) break;
            pos += std::size_t(utf8::decode(s.substr(pos)).size);
            ++ch;
        }
        if (r != a.row) out.push_back('\n');
        out.append(s.substr(start, end - start));
    }
    return out;
}

}  // namespace tolva::platform::ui
