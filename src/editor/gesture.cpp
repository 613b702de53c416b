/*
 * Passes one vertical offset to each editor in members, in order.
 */
#include "editor/gesture.h"

#include "editor/editor.h"

namespace tolva::editor {

void scrollLink::scroll(double y) {
    for (editor* e : members)
        e->setScroll(y);
}

}  // namespace tolva::editor
