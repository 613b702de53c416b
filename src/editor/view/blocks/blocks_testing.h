#pragma once

#include <cstdint>

#include "editor/view/blocks/blocks.h"
#include "platform/ui/element.h"

namespace tolva::editor::testing {

// A host block whose element is left empty.
inline Block hostBlock(int64_t line, bool above, float height = 0) {
    Block b;
    b.Line = line;
    b.Above = above;
    b.Height = height;
    b.Content = [](platform::ui::Context&, platform::ui::El, const Block&) {};
    return b;
}

}  // namespace tolva::editor::testing
