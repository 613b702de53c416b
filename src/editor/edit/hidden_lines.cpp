#include "editor/editor.h"

namespace tolva::editor {

const std::vector<LineSpan>& Editor::hiddenSpans() {
    if (folds != foldSnapshot) {
        foldSnapshot = folds;
        foldHidden = foldedSpans(folds);
    }
    return foldHidden;
}

const std::vector<LineSpan>& Editor::hiddenLines() {
    hiddenScratch = hiddenSpans();
    const size_t folded = hiddenScratch.size();
    if (o.decor)
        hiddenScratch.insert(hiddenScratch.end(), o.decor->hide.begin(), o.decor->hide.end());
    const std::vector<LineSpan>& replacedSpans = replacedLines(view);
    hiddenScratch.insert(hiddenScratch.end(), replacedSpans.begin(), replacedSpans.end());
    if (hiddenScratch.size() != folded) hiddenScratch = mergeSpans(std::move(hiddenScratch));
    return hiddenScratch;
}

}  // namespace tolva::editor
