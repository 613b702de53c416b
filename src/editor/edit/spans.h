#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "editor/document/buffer.h"
#include "editor/document/selection.h"
#include "rope/text.h"

namespace tolva::editor {

// An inclusive range of lines.
struct LineSpan {
    int64_t from = 0;
    int64_t to = 0;

    bool operator==(const LineSpan&) const = default;
};

// A folded region: lines start + 1 to end are hidden.
struct FoldedRegion {
    int64_t start = 0;
    int64_t end = 0;

    bool operator==(const FoldedRegion&) const = default;
};

// The spans sorted by `from`, overlapping or adjacent ones joined.
std::vector<LineSpan> mergeSpans(std::vector<LineSpan> spans);
// Whether `mergeSpans` would give the spans back as they are.
bool isMerged(std::span<const LineSpan> spans);

// The lines the folds hide, sorted and merged.
std::vector<LineSpan> foldedSpans(std::span<const FoldedRegion> folds);

// First and last line of a selection; a range that ends at column 0 of a
// later line does not take that line.
LineSpan lineSpanOf(const rope::Text& text, const Sel& s);

// The line spans of the selections, overlapping or adjacent ones joined.
std::vector<LineSpan> selLines(const rope::Text& text, std::span<const Sel> sels);

// The batch sorted by start, with touching or overlapping pure deletions joined.
std::vector<Edit> mergeEdits(std::vector<Edit> batch);

}  // namespace tolva::editor
