/*
 * Keeps the inlay list sorted and limits what a change throws away. A caller copies the old list
 * to inlayScratch, edits the list, then calls finishInlays, which forgets widths only on changed
 * lines but drops all line layouts.
 */
#include "editor/view/decorations/inlays.h"

#include <algorithm>

#include "editor/editor.h"

namespace tolva::editor {

void sortInlays(std::vector<ShownInlay>& list) {
    std::ranges::stable_sort(list, {}, &ShownInlay::at);
}

void inlaysChanged(ViewState& v, std::span<const ShownInlay> previous) {
    const std::span<const ShownInlay> now = v.inlays;
    size_t i = 0, j = 0;
    // Each round takes the smallest offset left in either list and compares both runs there, order
    // included.
    while (i < previous.size() || j < now.size()) {
        int64_t at = 0;
        if (i == previous.size()) {
            at = now[j].at;
        } else if (j == now.size()) {
            at = previous[i].at;
        } else {
            at = std::min(previous[i].at, now[j].at);
        }
        size_t i2 = i, j2 = j;
        while (i2 < previous.size() && previous[i2].at == at)
            i2++;
        while (j2 < now.size() && now[j2].at == at)
            j2++;
        if (!std::ranges::equal(previous.subspan(i, i2 - i), now.subspan(j, j2 - j))) {
            // An old offset may lie past the end of the present text.
            const int64_t line = v.text.LineOf(std::clamp<int64_t>(at, 0, v.text.Len()));
            v.measured.forget(line, line);
        }
        i = i2;
        j = j2;
    }
}

void finishInlays(ViewState& v) {
    inlaysChanged(v, v.inlayScratch);
    dropLineCaches(v);
}

void markEnd(ViewState& v, bool show, const std::string& label) {
    const int64_t end = v.text.Len();
    const auto mark = std::ranges::find_if(
        v.inlays, [](const ShownInlay& i) { return i.kind == InlayKind::endMark; });
    const bool present = mark != v.inlays.end();
    // Leaving early when nothing differs keeps the layouts.
    if (show ? present && mark->at == end && mark->text == label : !present) return;
    v.inlayScratch = v.inlays;
    if (present) v.inlays.erase(mark);
    if (show) {
        // Pushed last before a stable sort, the mark follows other inlays at the end.
        v.inlays.push_back({end, label, InlayKind::endMark, {}});
        sortInlays(v.inlays);
    }
    finishInlays(v);
}

}  // namespace tolva::editor
