/*
 * Resets the hover card's state, and tests and moves the byte ranges of diagnostics.
 */
#include "editor/view/overlays/hover.h"

#include <algorithm>

#include "editor/document/changelog.h"

namespace tolva::editor {

// The range, over and the two rest fields keep their values.
void HoverState::close() {
    shown = false;
    pending = false;
    byPointer = false;
    build = nullptr;
    text.clear();
    diags.clear();
    hideAt = Clock::Duration{0};
    focused = false;
    asked = -1;
}

bool covers(const Diagnostic& d, int64_t offset) {
    // Written so that no end near the integer limits overflows.
    return d.Start <= offset && (offset <= d.End || offset - d.Start <= 1);
}

void moveDiagnostics(std::vector<Diagnostic>& diags, const std::vector<AppliedChange>& changes) {
    for (Diagnostic& d : diags) {
        d.Start = mapOffset(d.Start, changes, true);
        // Three bytes inserted at an empty range at 5 move its start to 8 but leave its end at 5;
        // max lifts the end to 8.
        d.End = std::max(d.Start, mapOffset(d.End, changes, false));
    }
}

}  // namespace tolva::editor
