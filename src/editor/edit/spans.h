#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "editor/document/buffer.h"
#include "editor/document/selection.h"
#include "rope/text.h"

namespace tolva::editor {

// An inclusive range of lines.
struct lineSpan {
    int64_t from = 0;
    int64_t to = 0;

    bool operator==(const lineSpan&) const = default;
};

// A folded region: lines start + 1 to end are hidden.
struct fold {
    int64_t start = 0;
    int64_t end = 0;

    bool operator==(const fold&) const = default;
};

// The spans sorted by `from`, overlapping or adjacent ones joined.
std::vector<lineSpan> mergeSpans(std::vector<lineSpan> spans);

// The lines the folds hide, sorted and merged.
std::vector<lineSpan> foldedSpans(std::span<const fold> folds);

// First and last line of a selection; a range that ends at column 0 of a
// later line does not take that line.
lineSpan lineSpanOf(const rope::Text& text, const sel& s);

// The line spans of the selections, overlapping or adjacent ones joined.
std::vector<lineSpan> selLines(const rope::Text& text, std::span<const sel> sels);

// The batch sorted by start, with touching or overlapping pure deletions joined.
std::vector<Edit> mergeEdits(std::vector<Edit> batch);

}  // namespace tolva::editor
