#pragma once

#include <cstdint>
#include <vector>

#include "editor/change.h"
#include "rope/text.h"

namespace tolva::editor {

// The syntax restart lines after a batch of changes from `old` to `now`:
// lines whose start was inside a replaced range, or past the old end, are
// dropped; the others move with the lines above them. Strictly increasing.
std::vector<int64_t> moveRestarts(const std::vector<int64_t>& restarts,
                                  const std::vector<Change>& changes, const rope::Text& old,
                                  const rope::Text& now);

}  // namespace tolva::editor
