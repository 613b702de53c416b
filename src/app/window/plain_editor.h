#pragma once

#include <memory>

#include "platform/ui/window.h"

// A bare code-editor element: the editor's own layout, painting and input in
// one focusable element. The window's editor slot starts with it until the
// full editor element (find bar, completion menu, hover card, its own
// overlays) takes its place.
namespace tolva::app {

struct Doc;

namespace window {

// The editor of `doc`, keyed by the document; its handlers hold the
// document weakly.
platform::ui::El plainEditor(platform::ui::Context& c, const std::shared_ptr<Doc>& doc);

}  // namespace window
}  // namespace tolva::app
