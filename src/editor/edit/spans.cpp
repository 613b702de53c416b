/*
 * Turns selections and folds into merged line ranges, and batches of edits into sorted ones. Line
 * spans are inclusive, so two of them are adjacent when one ends on the line before the other
 * starts, while edits end before their `End` offset. `foldedSpans` finishes with `mergeSpans`, and
 * `isMerged` applies the same joining test without building a list.
 */
#include "editor/edit/spans.h"

#include <algorithm>

namespace tolva::editor {

LineSpan lineSpanOf(const rope::Text& text, const Sel& s) {
    const int64_t first = text.LineOf(s.start());
    int64_t last = text.LineOf(s.end());
    if (last > first && std::clamp<int64_t>(s.end(), 0, text.Len()) == text.LineStart(last)) last--;
    return {first, last};
}

std::vector<LineSpan> selLines(const rope::Text& text, std::span<const Sel> sels) {
    std::vector<LineSpan> out;
    for (const Sel& s : sels) {
        LineSpan span = lineSpanOf(text, s);
        // Only the last span is looked at, so the selections must come in text order.
        if (!out.empty() && out.back().to + 1 >= span.from) {
            out.back().to = std::max(out.back().to, span.to);
        } else {
            out.push_back(span);
        }
    }
    return out;
}

std::vector<LineSpan> mergeSpans(std::vector<LineSpan> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const LineSpan& a, const LineSpan& b) { return a.from < b.from; });
    std::vector<LineSpan> out;
    out.reserve(spans.size());
    for (const LineSpan& s : spans) {
        // Compared without adding to `to`, which may be the largest line.
        if (!out.empty() && s.from - 1 <= out.back().to) {
            // The larger end wins, so 1 to 10 followed by 3 to 4 still reaches 10.
            out.back().to = std::max(out.back().to, s.to);
        } else {
            out.push_back(s);
        }
    }
    return out;
}

bool isMerged(std::span<const LineSpan> spans) {
    // The same test as the merge's, so each span starts a run of its own.
    return std::ranges::adjacent_find(spans, [](const LineSpan& a, const LineSpan& b) {
               return b.from <= a.from || b.from - 1 <= a.to;
           }) == spans.end();
}

std::vector<LineSpan> foldedSpans(std::span<const FoldedRegion> folds) {
    std::vector<LineSpan> spans;
    spans.reserve(folds.size());
    for (const FoldedRegion& f : folds) {
        if (f.start < f.end) spans.push_back({f.start + 1, f.end});
    }
    return mergeSpans(std::move(spans));
}

std::vector<Edit> mergeEdits(std::vector<Edit> batch) {
    // Stable, so that edits with the same start keep their given order, such as an insertion at 5
    // before a deletion from 5.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Edit& a, const Edit& b) { return a.Start < b.Start; });
    std::vector<Edit> out;
    out.reserve(batch.size());
    for (Edit& e : batch) {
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
