/*
 * Answers a hover at a text offset from two sources: the diagnostics covering it, shown at once,
 * and the host's callback.
 */
#include "editor/editor.h"

namespace tolva::editor {

bool Editor::requestHover(int64_t offset) {
    hover.diags.clear();
    for (const Diagnostic& d : diags) {
        if (covers(d, offset)) hover.diags.push_back(d);
    }
    const bool host = static_cast<bool>(options.onHover);
    if (host && offset != hover.asked) {
        // Recorded before the call, so a callback requesting the same offset again is not asked
        // twice.
        hover.asked = offset;
        // A copy: the host may replace its callback while answering.
        const auto ask = options.onHover;
        ask(HoverRequest{offset, view.version});
    }
    if (!hover.diags.empty()) {
        hover.shown = true;
        hover.start = hover.diags.front().Start;
        hover.end = hover.diags.front().End;
        needsBuild = true;
    }
    return host || !hover.diags.empty();
}

}  // namespace tolva::editor
