/*
 * Works out which lines are hidden, recomputing the folded part only when the folds differ from
 * their snapshot.
 */
#include "editor/editor.h"

namespace tolva::editor {

const std::vector<lineSpan>& editor::hiddenSpans() {
    if (folds != foldSnapshot) {
        foldSnapshot = folds;
        foldHidden = foldedSpans(folds);
    }
    return foldHidden;
}

const std::vector<lineSpan>& editor::hiddenLines() {
    // Comparison sides add the lines they hide here.
    hiddenScratch = hiddenSpans();
    const std::vector<lineSpan>& replacedSpans = replacedLines(view);
    if (!replacedSpans.empty()) {
        hiddenScratch.insert(hiddenScratch.end(), replacedSpans.begin(), replacedSpans.end());
        // The appended spans may overlap the folded ones or come out of order, so they are merged.
        hiddenScratch = mergeSpans(std::move(hiddenScratch));
    }
    return hiddenScratch;
}

}  // namespace tolva::editor
