#pragma once

#include <cstdint>
#include <vector>

#include "editor/document/changelog.h"
#include "editor/document/selection.h"

namespace tolva::editor {

// Carries a selection through one sorted list of changes. A caret goes behind
// text inserted at it; a range keeps text inserted at either edge outside and
// its direction, or collapses to its mapped start when nothing is left.
Sel mapSel(const Sel& s, const std::vector<AppliedChange>& changes);

// Carries a line number through one sorted list of changes.
int64_t mapLine(int64_t line, const std::vector<AppliedChange>& changes);

}  // namespace tolva::editor
