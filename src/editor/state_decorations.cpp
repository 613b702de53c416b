/*
 * Replaces the inlays and line styles a host has set and finds the top of a line. Both setters
 * first bring the host's list into the view's form and return early when nothing changed, so a
 * host may pass the same list every frame without causing a rebuild. Otherwise they update the
 * view and set needsBuild.
 */
#include <algorithm>

#include "editor/editor.h"

namespace tolva::editor {

namespace {

bool hostInlay(const ShownInlay& i) {
    return i.kind == InlayKind::host || i.kind == InlayKind::hostTrailing;
}

}  // namespace

double Editor::lineTop(int64_t line) {
    return layoutNow().lineHeights().top(line);
}

void Editor::setInlays(const std::vector<Inlay>& list) {
    const rope::Text& text = view.text;
    std::vector<ShownInlay> next;
    next.reserve(list.size());
    for (const Inlay& i : list) {
        next.push_back({std::clamp<int64_t>(i.Offset, 0, text.Len()), i.Text,
                        i.Trailing ? InlayKind::hostTrailing : InlayKind::host, i.Ellipsis});
    }
    // Only the host's own inlays are compared and later replaced; other kinds in the same list
    // stay. The comparison depends on order.
    std::vector<ShownInlay> before;
    std::ranges::copy_if(view.inlays, std::back_inserter(before), hostInlay);
    if (before == next) return;
    // The old list has to be copied before the erase below changes it.
    view.inlayScratch = view.inlays;
    std::erase_if(view.inlays, hostInlay);
    view.inlays.insert(view.inlays.end(), next.begin(), next.end());
    sortInlays(view.inlays);
    finishInlays(view);
    needsBuild = true;
}

void Editor::setLineStyles(std::vector<LineStyle> list) {
    std::vector<AppLineStyle> next = appLineStyles(view.text, std::move(list));
    const std::vector<AppLineStyle>& cur = view.lineStyles;
    if (next == cur) return;
    // Lines whose style came, went or changed are laid out again.
    auto forget = [this](int64_t line) {
        const int64_t at = view.text.LineStart(line);
        forgetLines(view, at, at);
    };
    size_t i = 0, j = 0;
    while (i < cur.size() || j < next.size()) {
        if (j == next.size() || (i < cur.size() && cur[i].style.Line < next[j].style.Line)) {
            forget(cur[i++].style.Line);
        } else if (i == cur.size() || next[j].style.Line < cur[i].style.Line) {
            forget(next[j++].style.Line);
        } else {
            if (!(cur[i].style == next[j].style)) forget(cur[i].style.Line);
            i++;
            j++;
        }
    }
    // `cur` refers to this same vector, so it is replaced only after the walk.
    view.lineStyles = std::move(next);
    view.stylesDirty = true;
    needsBuild = true;
}

}  // namespace tolva::editor
