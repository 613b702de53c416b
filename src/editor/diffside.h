#pragma once

#include <cstdint>
#include <vector>

#include "editor/spans.h"

namespace tolva::editor {

// One side of a comparison shown in an editor, as far as editing reads it.
struct diffSide {
    bool old = false;  // this side shows the old text
    // The line spans the comparison collapses; `hideV` is raised whenever
    // `hide` changes.
    std::vector<lineSpan> hide;
    int64_t hideV = 0;
};

}  // namespace tolva::editor
