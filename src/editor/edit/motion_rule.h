#pragma once

#include <cstdint>

#include "base/function_ref.h"

// What a caret motion is, to the deleting edits and to the steps over
// replaced ranges that both take one.
namespace tolva::editor {

// A caret motion: (anchor, head, selection id, goal x) -> new head.
using MotionRule = FunctionRef<int64_t(int64_t, int64_t, int64_t, float)>;

}  // namespace tolva::editor
