#include <algorithm>

#include "editor/editor.h"

namespace tolva::editor {

namespace {}  // namespace

void Editor::setSuggestion(int64_t offset, std::string text) {
    auto ghost = [](const ShownInlay& i) { return i.kind == InlayKind::suggestion; };
    // Every selection change clears the suggestion: without one, nothing moves.
    if (text.empty() && suggestion.empty() && std::ranges::none_of(view.inlays, ghost)) return;
    view.inlayScratch = view.inlays;
    std::erase_if(view.inlays, ghost);
    suggestion = std::move(text);
    if (!suggestion.empty()) {
        // Only the first line shows; the mark says that more follows.
        const size_t nl = suggestion.find('\n');
        std::string shownText = suggestion.substr(0, nl);
        if (nl != std::string::npos) shownText += " \u2026";
        view.inlays.push_back({offset, std::move(shownText), InlayKind::suggestion, {}});
        sortInlays(view.inlays);
    }
    finishInlays(view);
}

bool Editor::acceptSuggestion() {
    if (sels.size() != 1 || !sels[0].empty()) return false;
    const int64_t caret = sels[0].head;
    const bool standing = std::ranges::any_of(view.inlays, [caret](const ShownInlay& i) {
        return i.kind == InlayKind::suggestion && i.at == caret;
    });
    if (!standing || suggestion.empty()) return false;
    const std::string text = suggestion;
    // The edit clears the suggestion; a stale view keeps it for the retry.
    return replaceEach(EditKind::none, false, [&text](size_t) { return text; });
}

}  // namespace tolva::editor
