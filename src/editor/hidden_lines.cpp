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
    // Replacements and comparison sides add the lines they hide here.
    hiddenScratch = hiddenSpans();
    return hiddenScratch;
}

}  // namespace tolva::editor
