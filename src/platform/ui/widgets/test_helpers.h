#pragma once

#include <algorithm>
#include <vector>

#include "platform/ui/element.h"

namespace tolva::platform::ui::widgets {

// Elements in reading order: top to bottom, then left to right.
inline std::vector<Node*> inOrder(std::vector<Node*> nodes) {
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
        return a->rect.y != b->rect.y ? a->rect.y < b->rect.y : a->rect.x < b->rect.x;
    });
    return nodes;
}

}  // namespace tolva::platform::ui::widgets
