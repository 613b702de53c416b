/*
 * Opens and closes the host's popup as state on the editor, with its offset clamped into the text.
 */
#include <algorithm>

#include "editor/editor.h"

namespace tolva::editor {

void Editor::showPopup(int64_t offset,
                       std::function<void(platform::ui::Context&, platform::ui::El)> build) {
    popup.shown = true;
    popup.at = std::clamp<int64_t>(offset, 0, view.text.Len());
    popup.build = std::move(build);
    popup.version = view.version;
    popup.focused = false;
}

void Editor::closePopup() {
    if (!popup.shown) return;
    // Read before the reset below clears it.
    if (popup.focused) refocus = true;
    popup = {};
}

}  // namespace tolva::editor
