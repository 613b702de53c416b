#include "platform/ui/widgets/list_selection.h"

#include <algorithm>

#include "base/utf8.h"

namespace tolva::platform::ui::widgets {

void ListSelection::range(std::size_t from, std::size_t to) {
    if (from > to) std::swap(from, to);
    for (std::size_t i = from; i <= to; ++i)
        rows_.insert(i);
}

void ListSelection::click(std::size_t row, Mods m) {
    bool ctrl = m & mods::Primary, shift = m & mods::Shift;
    if (shift) {
        if (!ctrl) rows_.clear();
        range(anchor_, row);
    } else if (ctrl) {
        if (!rows_.erase(row)) rows_.insert(row);
        anchor_ = row;
    } else {
        rows_ = {row};
        anchor_ = row;
    }
    cursor_ = row;
}

void ListSelection::moveTo(std::size_t row, bool extend) {
    click(row, extend ? mods::Shift : mods::None);
}

void ListSelection::selectAll(std::size_t count) {
    rows_.clear();
    if (count) range(0, count - 1);
}

void ListSelection::clear() {
    rows_.clear();
    anchor_ = cursor_ = 0;
}

void ListSelection::clamp(std::size_t count) {
    rows_.erase(rows_.lower_bound(count), rows_.end());
    if (anchor_ >= count) anchor_ = count ? count - 1 : 0;
    if (cursor_ >= count) cursor_ = count ? count - 1 : 0;
}

std::pair<std::size_t, std::size_t> RowTextSelection::inRow(std::size_t row,
                                                            std::size_t length) const {
    if (!active()) return {0, 0};
    RowPoint a = std::min(anchor_, head_), b = std::max(anchor_, head_);
    if (row < a.row || row > b.row) return {0, 0};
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

}  // namespace tolva::platform::ui::widgets
