#pragma once

#include <span>

#include "platform/text/text_system.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"
#include "platform/ui/motion.h"
#include "platform/ui/text_selection.h"
#include "platform/ui/theme.h"

namespace tolva::platform::ui::detail {

struct PaintEnv {
    Window& window;
    text::TextSystem& text;
    const Theme& theme;
    std::uint64_t focused;
    Time now;
    float scale;
    std::span<MotionState* const> exits = {};     // elements drawn while they leave
    std::span<const SelectedText> selected = {};  // texts selected with the pointer
    Point shift = {};                             // of the element being painted, by transitions
    bool running = false;                         // set when a transition still moves
};

// Paints the main tree, then the overlays in order, into the painter.
// Elements still leaving are drawn inside their former parent.
void paintTree(Node* root, std::span<Node* const> overlays, Painter& p, PaintEnv& env);

}  // namespace tolva::platform::ui::detail
