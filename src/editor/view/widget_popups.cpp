/*
 * Hands out one shared table of overlay parts, all left null.
 */
#include "editor/view/widget_popups.h"

namespace tolva::editor {

const OverlayParts& overlayParts() {
    static const OverlayParts parts{};
    return parts;
}

}  // namespace tolva::editor
