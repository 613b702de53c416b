#pragma once

#include <memory>

#include "editor/document/changelog.h"

namespace tolva::editor {

struct Language;
class Highlighter;

// A buffer's highlighter cache: the highlighter made for `lang` and the
// snapshot it has caught up to. Touched on the UI thread only.
struct SyntaxState {
    const Language* lang = nullptr;
    std::shared_ptr<Highlighter> h;  // none until first made
    Snapshot text;
};

}  // namespace tolva::editor
