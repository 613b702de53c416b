#include <algorithm>
#include <map>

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
    std::vector<ShownInlay> before;
    std::ranges::copy_if(view.inlays, std::back_inserter(before), hostInlay);
    if (before == next) return;
    // A line whose inlays changed is laid out again.
    for (const auto* l : {&before, &next}) {
        for (const ShownInlay& i : *l) {
            const int64_t line = text.LineOf(i.at);
            view.layout->forget(line, line);
        }
    }
    std::erase_if(view.inlays, hostInlay);
    view.inlays.insert(view.inlays.end(), next.begin(), next.end());
    std::ranges::stable_sort(view.inlays, {}, &ShownInlay::at);
    needsBuild = true;
}

void Editor::setLineStyles(std::vector<LineStyle> list) {
    // The last style given for a line holds.
    using StyleMap = std::map<int64_t, LineStyle>;
    auto byLine = [](const std::vector<LineStyle>& styles) {
        StyleMap out;
        for (const LineStyle& s : styles)
            out.insert_or_assign(s.Line, s);
        return out;
    };
    const StyleMap before = byLine(view.lineStyles);
    const StyleMap after = byLine(list);
    const int64_t lines = view.text.LineCount();
    auto forgetChanged = [&](const StyleMap& from, const StyleMap& to) {
        for (const auto& [line, style] : from) {
            const auto it = to.find(line);
            if (line >= 0 && line < lines && (it == to.end() || !(it->second == style))) {
                view.layout->forget(line, line);
            }
        }
    };
    forgetChanged(before, after);
    forgetChanged(after, before);
    view.lineStyles = std::move(list);
    needsBuild = true;
}

}  // namespace tolva::editor
