/*
 * Keeps a short, unsorted list of the widest lines measured and moves it along with edits.
 */
#include "editor/view/measure/line_widths.h"

#include <algorithm>

namespace tolva::editor {

void LineWidths::set(int64_t line, float width) {
    auto it = std::ranges::find(e_, line, &LineWidth::line);
    if (it != e_.end()) {
        // A line that got narrower keeps its old width until its entry is dropped.
        it->width = std::max(it->width, width);
        return;
    }
    if (!(width > 0)) return;
    if (e_.size() < kMax) {
        e_.push_back({line, width});
        return;
    }
    auto narrowest = std::ranges::min_element(e_, {}, &LineWidth::width);
    if (width > narrowest->width) *narrowest = {line, width};
}

void LineWidths::forget(int64_t from, int64_t to) {
    std::erase_if(e_, [&](const LineWidth& w) { return w.line >= from && w.line <= to; });
}

void LineWidths::splice(int64_t at, int64_t removed, int64_t inserted) {
    if (removed > 0) forget(at, at + removed - 1);
    for (LineWidth& w : e_) {
        if (w.line >= at + removed) w.line += inserted - removed;
    }
}

float LineWidths::widest() const {
    float most = 0;
    for (const LineWidth& w : e_)
        most = std::max(most, w.width);
    return most;
}

}  // namespace tolva::editor
