/*
 * Lays lines out on demand and keeps the results by line number. A request returns the stored
 * layout, stamped with the current frame, or gathers tokens, display text, faces and rows for a
 * new one. endFrame advances the counter those stamps are compared with.
 */
#include "editor/view/measure/line_cache.h"

#include <algorithm>
#include <iterator>

#include "editor/editor.h"
#include "editor/view/measure/rows.h"

namespace tolva::editor {

LineLayout& LineCache::line(ViewState& v, int64_t i) {
    i = std::clamp<int64_t>(i, 0, v.text.LineCount() - 1);
    if (auto it = m_.find(i); it != m_.end()) {
        LineLayout& l = it->second;
        l.used = frame_;
        if (l.exact) return l;
        l.exact = tokensOf(v, i, l.text, l.toks);
        // New tokens only recolour a line, unless they move its faces.
        if (!v.styled) return l;
        facesOf(v, l, v.faceScratch);
        if (v.faceScratch == l.faces) return l;
        // Erasing leaves `l` and `it` dangling, so control has to fall through to the new layout
        // below, which also sets the measured width again.
        m_.erase(it);
        v.measured.forget(i, i);
    }
    LineLayout l{.n = i, .start = v.text.LineStart(i)};
    l.text = v.text.Slice(l.start, v.text.LineEnd(i));
    l.used = frame_;
    l.owner = &v;
    l.rowHeight = v.lineHeight;
    l.ascent = v.ascent;
    l.descent = v.descent;
    l.exact = tokensOf(v, i, l.text, l.toks);
    display(v, l);
    ellipsizeTrailing(v, l);
    if (v.styled || !l.reps.empty()) {
        facesOf(v, l, v.faceScratch);
        l.faces = v.faceScratch;
    }
    layoutRows(v, l);
    v.measured.set(i, l.width);
    return m_.insert_or_assign(i, std::move(l)).first->second;
}

const LineLayout* LineCache::find(int64_t i) const {
    const auto it = m_.find(i);
    return it == m_.end() ? nullptr : &it->second;
}

void LineCache::endFrame() {
    frame_++;
    if (m_.size() <= kKeep) return;
    // The frame has just advanced, so a line used in the frame now ending has age 1; age 3 goes.
    std::erase_if(m_, [this](const auto& entry) { return frame_ - entry.second.used > 2; });
}

void LineCache::forget(int64_t a, int64_t b) {
    // Short ranges are erased key by key, longer ones by one scan of the map.
    if (b - a < static_cast<int64_t>(m_.size())) {
        for (int64_t i = a; i <= b; i++)
            m_.erase(i);
        return;
    }
    std::erase_if(m_, [a, b](const auto& entry) { return entry.first >= a && entry.first <= b; });
}

}  // namespace tolva::editor
