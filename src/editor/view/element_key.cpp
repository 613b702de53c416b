/*
 * Gives an editor its key number on first use, zero meaning none yet, and scopes other keys within
 * it.
 */
#include "editor/view/element_key.h"

#include "editor/editor.h"

namespace tolva::editor {

platform::ui::Key elementKey(Editor& e) {
    if (e.keyNumber == 0) e.keyNumber = platform::ui::nextKeyNumber();
    return platform::ui::Key(e.keyNumber);
}

platform::ui::Key scopedKey(Editor& e, platform::ui::Key name) {
    return platform::ui::Key::within(elementKey(e), name);
}

}  // namespace tolva::editor
