#pragma once

#include <vector>

#include "editor/editor.h"

namespace tolva::editor::testing {

// Edits the buffer as another view would: the editor sees it at its next sync.
inline void editBuffer(Buffer& b, std::vector<Edit> batch) {
    Buffer::Locked l(b);
    b.editEnds(l, batch, {}, EditKind::none, nullptr, {});
}

}  // namespace tolva::editor::testing
