#pragma once

#include <span>

#include "platform/text/text_system.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"
#include "platform/ui/theme.h"

namespace tolva::platform::ui::detail {

struct PaintEnv {
    text::TextSystem& text;
    const Theme& theme;
    std::uint64_t focused;
    Time now;
    float scale;
};

// Paints the main tree, then the overlays in order, into the painter.
void paintTree(Node* root, std::span<Node* const> overlays, Painter& p, PaintEnv& env);

}  // namespace tolva::platform::ui::detail
