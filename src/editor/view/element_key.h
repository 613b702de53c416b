#pragma once

#include "platform/ui/key.h"

namespace tolva::editor {

class Editor;

// The key of the editor's element: a number drawn once per record. Every
// fixed key the editor builds ("code caret", "code popup", its blocks) is
// scoped in it, so two editors in one window never share a keyed element.
platform::ui::Key elementKey(Editor& e);
platform::ui::Key scopedKey(Editor& e, platform::ui::Key name);

}  // namespace tolva::editor
