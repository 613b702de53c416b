/*
 * Turns selections into ranges of whole lines and tidies batches of edits. Both merging functions
 * compare an item only with the last one they put out, so they depend on order: selLines expects
 * its selections in text order, while mergeEdits sorts for itself.
 */
#include "editor/spans.h"

#include <algorithm>

namespace tolva::editor {

lineSpan lineSpanOf(const rope::Text& text, const sel& s) {
    const int64_t first = text.LineOf(s.start());
    int64_t last = text.LineOf(s.end());
    if (last > first && std::clamp<int64_t>(s.end(), 0, text.Len()) == text.LineStart(last)) last--;
    return {first, last};
}

std::vector<lineSpan> selLines(const rope::Text& text, std::span<const sel> sels) {
    std::vector<lineSpan> out;
    for (const sel& s : sels) {
        lineSpan span = lineSpanOf(text, s);
        if (!out.empty() && out.back().to + 1 >= span.from) {
            out.back().to = std::max(out.back().to, span.to);
        } else {
            out.push_back(span);
        }
    }
    return out;
}

std::vector<Edit> mergeEdits(std::vector<Edit> batch) {
    // Stable, so edits with the same start keep the order they came in.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Edit& a, const Edit& b) { return a.Start < b.Start; });
    std::vector<Edit> out;
    out.reserve(batch.size());
    for (Edit& e : batch) {
        // Only pure deletions are joined: 2 to 5 and 5 to 8 become 2 to 8. An edit that carries
        // text stays separate.
        if (!out.empty() && out.back().Text.empty() && e.Text.empty() &&
            out.back().End >= e.Start) {
            out.back().End = std::max(out.back().End, e.End);
        } else {
            out.push_back(std::move(e));
        }
    }
    return out;
}

}  // namespace tolva::editor
